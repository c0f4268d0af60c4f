/*
 * Checks the steps of drawing a face: projecting corners to columns and rows, testing facing and
 * window, then shading and filling. The first two tests call the helper functions directly on
 * tables of expected values. The others draw a triangle from FlatFace into a fresh GuardedBuffer,
 * then look at pixel (603, 502) or compare the whole buffer.
 */
#include "render/shade.h"

#include <gtest/gtest.h>

#include <string>

#include "model/errors.h"
#include "tests/support/guarded_buffer.h"

namespace vumo {
namespace {

using test::GuardedBuffer;
using test::Rgb;

// The expected values fit 600 + x * 1500 / (1500 - z) and 500 - y * 1500 / (1500 - z). For x =
// -10, z = -1 the offset -9.99 is cut to -9, giving column 591; rounding down would give 590.
TEST(ProjectPoint, TruncatesTowardTheCentre) {
    struct Case {
        double x, y, z;
        int32_t column, row;
    };
    const Case cases[] = {
        {0, 0, 0, 600, 500},    {300, 150, -1500, 750, 425}, {100, 100, 750, 800, 300},
        {10, 10, -1, 609, 491}, {-10, -10, -1, 591, 509},
    };
    for (const Case& c : cases) {
        int32_t column = 0, row = 0;
        ProjectPoint(column, row, kEyeDivisor, c.x, c.y, c.z);
        EXPECT_EQ(column, c.column) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y << "," << c.z;
    }
    int32_t column = 0, row = 0;
    // At z = 1400 the scale is 15, so x becomes 3e10, which no int32_t can hold.
    EXPECT_THROW(ProjectPoint(column, row, kEyeDivisor, 2e9, 0, 1400), ArithmeticError);
}

TEST(DrawFace, FacingTestAndWindowRejection) {
    struct Case {
        std::string what;
        TEckpunkt a, b, c;
        bool facesAway, outside;
    };
    // Rows grow downwards, so right then down is clockwise and faces the viewer. Columns 299 and
    // 901 and rows 99 and 701 are outside, while column 900 and row 700 still count as inside.
    const Case cases[] = {
        {"clockwise", {600, 500}, {610, 500}, {600, 510}, false, false},
        {"anticlockwise", {600, 500}, {600, 510}, {610, 500}, true, false},
        {"collinear", {600, 500}, {610, 510}, {620, 520}, false, false},
        {"left of the window", {299, 400}, {250, 410}, {10, 420}, false, true},
        {"right of the window", {901, 400}, {950, 410}, {910, 400}, true, true},
        {"columns on the right line", {900, 400}, {900, 410}, {900, 420}, false, false},
        {"rows on the bottom line", {400, 700}, {410, 700}, {405, 700}, false, false},
        {"rows above the top line", {400, 99}, {410, 99}, {405, 99}, false, true},
        {"rows below the bottom line", {400, 701}, {410, 705}, {405, 799}, false, true},
        {"straddling the left line", {200, 400}, {400, 400}, {200, 500}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FacesAway(c.a, c.b, c.c), c.facesAway) << c.what;
        EXPECT_EQ(OutsideWindow(c.a, c.b, c.c), c.outside) << c.what;
    }
}

// A face of three corners at depth z with one normal: every corner gets the same colour, so
// the whole triangle is filled with it. At any depth used here it covers pixel (603, 502).
TDrawEntry FlatFace(int32_t z, TVektor normal, uint8_t translucent = 0) {
    TDrawEntry e;
    e.p1 = {0, 0, z};
    e.p2 = {40, 0, z};
    // A negative y lands lower on the screen: at z = 400 the corners are (600, 500), (654, 500)
    // and (600, 554), clockwise and so facing the viewer.
    e.p3 = {0, -40, z};
    e.normal1 = e.normal2 = e.normal3 = normal;
    e.red = 31;
    e.green = 63;
    e.blue = 31;
    e.translucent = translucent;
    return e;
}

TEST(DrawFace, CornerColoursFromLightAndDepth) {
    struct Case {
        TVektor normal;
        int32_t z;
        int red, green, blue;
    };
    // Normals of length 1 and 35 in one direction must shade alike. 46341 is the smallest whole
    // number whose square, 2147488281, exceeds INT32_MAX.
    const Case cases[] = {
        {{0, 0, 1}, 400, 25, 51, 25},   {{0, 0, 35}, 400, 25, 51, 25},
        {{0, 0, -1}, 400, 3, 6, 3},     {{1, 1, 2}, 400, 31, 63, 31},
        {{0, 0, 1}, 0, 13, 26, 13},     {{0, 0, 1}, -400, 0, 0, 0},
        {{0, 0, 1}, -1200, 25, 51, 25}, {{0, 0, 1}, 800, 25, 51, 25},
        {{0, 0, 0}, 400, 3, 6, 3},      // zero-length normal: the ambient floor
        {{65536, 0, 0}, 400, 3, 6, 3},  // squared length wraps to zero: the floor as well
        {{46341, 0, 0}, 400, 3, 6, 3},  // squared length wraps negative (NaN root): the floor
    };
    for (const Case& c : cases) {
        // On a white background the black expected at z = -400 differs from an untouched pixel.
        GuardedBuffer buf(0xFFFF);
        DrawFace(buf.View(), FlatFace(c.z, c.normal));
        EXPECT_EQ(buf.At(603, 502), Rgb(c.red, c.green, c.blue))
            << "normal " << c.normal.x << "," << c.normal.y << "," << c.normal.z << " z " << c.z;
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

TEST(DrawFace, TranslucencyFlagReachesTheRasterizer) {
    GuardedBuffer buf(0);
    DrawFace(buf.View(), FlatFace(400, {0, 0, 1}, 1));
    EXPECT_EQ(buf.At(603, 502), Rgb(12, 25, 12));  // (25, 51, 25) averaged with black
}

TEST(DrawFace, CornersAtOrBehindTheEyePlaneSkipTheTriangle) {
    for (int32_t z : {1500, 1501, 40000, INT32_MAX}) {
        GuardedBuffer buf(0);
        TDrawEntry e = FlatFace(0, {0, 0, 1});
        // Only one corner moves; the other two stay at depth 0, so a single bad corner must drop
        // the whole triangle.
        e.p2.z = z;
        DrawFace(buf.View(), e);
        EXPECT_TRUE(buf == GuardedBuffer(0)) << z;
    }
    GuardedBuffer buf(0);
    TDrawEntry e = FlatFace(0, {0, 0, 1});
    e.p2.z = 1490;  // just in front of the eye: projected far off (column 6600), still drawn
    DrawFace(buf.View(), e);
    EXPECT_NE(buf.At(603, 502), 0);
    EXPECT_TRUE(buf.GuardsIntact());
}

}  // namespace
}  // namespace vumo
