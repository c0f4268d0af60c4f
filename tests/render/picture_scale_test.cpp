#include "render/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vumo {
namespace {

constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kWhite = 0xFFFF;

std::vector<uint16_t> Scaled(const std::vector<uint16_t>& source, int32_t width, int32_t height,
                             int32_t targetWidth, int32_t targetHeight) {
    std::vector<uint16_t> target(static_cast<size_t>(targetWidth) * targetHeight, 0);
    ScaleNearestReference(ConstImageView(source, width, height),
                          ImageView(target, targetWidth, targetHeight));
    return target;
}

// The rule on pictures small enough to follow by hand.
TEST(PictureScale, EachTargetPixelShowsTheSourcePixelItsPositionRoundsDownTo) {
    const std::vector<uint16_t> square = {kRed, kGreen,  //
                                          kBlue, kWhite};
    struct Case {
        const char* what;
        int32_t width, height;
        std::vector<uint16_t> want;
    };
    const Case cases[] = {
        {"the same size", 2, 2, square},
        {"twice: every pixel two by two",
         4,
         4,
         {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen,  //
          kBlue, kBlue, kWhite, kWhite, kBlue, kBlue, kWhite, kWhite}},
        {"one and a half: the first column twice, the second once",
         3,
         2,
         {kRed, kRed, kGreen, kBlue, kBlue, kWhite}},
        {"one pixel: the top left", 1, 1, {kRed}},
        {"one row: the top row", 2, 1, {kRed, kGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Scaled(square, 2, 2, c.width, c.height), c.want);
    }
    // Smaller: three columns into two take columns 0 and 1 (1 * 3 / 2 rounds down to 1).
    EXPECT_EQ(Scaled({kRed, kGreen, kBlue}, 3, 1, 2, 1), (std::vector<uint16_t>{kRed, kGreen}));
}

TEST(PictureScale, ThirtyTwoBitPixelsWidenEachChannelToItsFullRange) {
    const Rgb32Layout xrgb;                         // 0x00RRGGBB
    const Rgb32Layout abgr{0, 8, 16, 0xFF000000u};  // 0xAABBGGRR, opaque
    struct Case {
        uint16_t pixel;
        Rgb32Layout layout;
        uint32_t want;
    };
    const Case cases[] = {
        {0x0000, xrgb, 0x000000}, {kWhite, xrgb, 0xFFFFFF},
        {kRed, xrgb, 0xFF0000},   {kGreen, xrgb, 0x00FF00},
        {kBlue, xrgb, 0x0000FF},  {0x8410, xrgb, 0x848284},  // the middle of each channel
        {0x0821, xrgb, 0x080408},                            // the lowest step of each
        {kRed, abgr, 0xFF0000FF}, {0x0000, abgr, 0xFF000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToRgb32(c.pixel, c.layout), c.want) << std::hex << c.pixel;
    }
}

// The fast scaler against the reference on a picture of random pixels, to targets of every kind:
// larger and smaller than the source, odd sizes, one pixel, the full screens the game meets, one
// scaler for all of them (its tables follow each change of size and layout), and a target inside
// a larger picture whose pixels around it must stay as they were.
TEST(PictureScale, TheFastScalerGivesTheReferencesPixels) {
    struct Size {
        int32_t width, height;
    };
    const Size sources[] = {{800, 600}, {1, 1}, {7, 5}};
    const Size targets[] = {{800, 600},   {1600, 1200}, {1440, 1080}, {2880, 2160},
                            {1920, 1080}, {3840, 2160}, {1024, 768},  {799, 599},
                            {801, 601},   {1, 1},       {1, 600},     {800, 1},
                            {400, 300},   {13, 7},      {2, 1201},    {1367, 1025}};
    const Rgb32Layout layouts[] = {Rgb32Layout{}, Rgb32Layout{0, 8, 16, 0xFF000000u}};
    constexpr int32_t kMargin = 3;  // target pixels on each side that are not the target's
    constexpr uint16_t kAround16 = 0x1234;
    constexpr uint32_t kAround32 = 0xDEADBEEF;

    std::mt19937 random(7);
    PictureScaler fast;
    for (const Size& s : sources) {
        std::vector<uint16_t> pixels(static_cast<size_t>(s.width) * s.height);
        for (uint16_t& p : pixels) p = static_cast<uint16_t>(random());
        const ConstImageView source(pixels, s.width, s.height);
        for (const Size& t : targets) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " to " +
                         std::to_string(t.width) + "x" + std::to_string(t.height));
            const int32_t outerWidth = t.width + 2 * kMargin;
            const size_t outerPixels = static_cast<size_t>(outerWidth) * (t.height + 2 * kMargin);

            std::vector<uint16_t> want16(outerPixels, kAround16);
            std::vector<uint16_t> got16(outerPixels, kAround16);
            const auto inside16 = [&](std::vector<uint16_t>& p) {
                return ImageView(p, outerWidth, t.height + 2 * kMargin)
                    .Sub(kMargin, kMargin, t.width, t.height);
            };
            ScaleNearestReference(source, inside16(want16));
            fast.Scale(source, inside16(got16));
            EXPECT_EQ(got16, want16);
            EXPECT_EQ(got16.front(), kAround16);
            EXPECT_EQ(got16.back(), kAround16);

            {
                // The layouts take turns, which is as good for the tables' changes.
                const Rgb32Layout& layout = layouts[static_cast<size_t>(&t - targets) % 2];
                std::vector<uint32_t> want32(outerPixels, kAround32);
                std::vector<uint32_t> got32(outerPixels, kAround32);
                const auto inside32 = [&](std::vector<uint32_t>& p) {
                    return ImageView32(p, outerWidth, t.height + 2 * kMargin)
                        .Sub(kMargin, kMargin, t.width, t.height);
                };
                ScaleNearestReference(source, inside32(want32), layout);
                fast.Scale(source, inside32(got32), layout);
                EXPECT_EQ(got32, want32) << "layout with red at bit " << layout.redShift;
                EXPECT_EQ(got32.front(), kAround32);
            }
        }
    }
}

TEST(PictureScale, AnEmptySourceOrTargetLeavesTheTargetAsItWas) {
    std::vector<uint16_t> source(4, kRed);
    std::vector<uint16_t> target(4, kBlue);
    PictureScaler fast;
    fast.Scale(ConstImageView(source, 0, 2), ImageView(target, 2, 2));
    fast.Scale(ConstImageView(source, 2, 0), ImageView(target, 2, 2));
    ScaleNearestReference(ConstImageView(source, 0, 0), ImageView(target, 2, 2));
    EXPECT_EQ(target, std::vector<uint16_t>(4, kBlue));
    fast.Scale(ConstImageView(source, 2, 2), ImageView(target, 0, 2));  // nothing to write
    ScaleNearestReference(ConstImageView(source, 2, 2), ImageView(target, 2, 0));
    EXPECT_EQ(target, std::vector<uint16_t>(4, kBlue));
}

}  // namespace
}  // namespace vumo
