// The rasterizer's integer rules on worked examples, for the plain reference form and for the
// fast rasterizer with every instruction set this processor runs; then the fast rasterizer
// against the reference, pixel for pixel, on triangles and spans of every kind.

#include "render/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "model/numeric.h"
#include "render/images.h"
#include "render/raster_reference.h"
#include "render/reciprocal.h"
#include "render/row_batch.h"
#include "tests/support/guarded_buffer.h"

namespace vumo {
namespace {

// ctest runs this binary a second time with VUMO_RASTER_ISA=avx2, which the program's entry
// would pass on; here it is passed before any test draws.
const bool kIsaLimited = [] {
    if (const char* name = std::getenv("VUMO_RASTER_ISA")) LimitRasterIsa(name);
    return true;
}();

using test::GuardedBuffer;
using test::Rgb;

constexpr int32_t kOne = 65536;  // 1.0 in 16.16

TEckpunkt V(int32_t x, int32_t y, int32_t r = 0, int32_t g = 0, int32_t b = 0) {
    return {x, y, ToFixed16(r), ToFixed16(g), ToFixed16(b)};
}

// The columns a row holds that differ from the background, as "first-last" (or "" for none).
std::string RowExtent(const GuardedBuffer& buf, int y, uint16_t background) {
    int first = -1, last = -1;
    for (int x = 0; x < kBufferWidth; ++x) {
        if (buf.At(x, y) != background) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? "" : std::to_string(first) + "-" + std::to_string(last);
}

// One way of drawing: the reference, or the fast rasterizer with one instruction set.
struct Rasterizer {
    std::string name;
    bool supported;
    std::function<void(ImageView, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t, int32_t, uint8_t)>
        span;
    std::function<void(ImageView, const TEckpunkt&, const TEckpunkt&, const TEckpunkt&, uint8_t)>
        triangle;
};

void PrintTo(const Rasterizer& r, std::ostream* os) {
    *os << r.name;
}

Rasterizer Fast(const std::string& name, RasterIsa isa) {
    return {name, RasterIsaSupported(isa),
            [isa](ImageView buffer, int32_t x0, int32_t x1, int32_t y, int32_t r0, int32_t r1,
                  int32_t g0, int32_t g1, int32_t b0, int32_t b1, uint8_t translucent) {
                DrawSpanWith(isa, buffer, x0, x1, y, r0, r1, g0, g1, b0, b1, translucent);
            },
            [isa](ImageView buffer, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent) { DrawTriangleWith(isa, buffer, a, b, c, translucent); }};
}

std::vector<Rasterizer> EveryInstructionSet() {
    return {Fast("Portable", RasterIsa::kPortable), Fast("Portable16", RasterIsa::kPortable16),
            Fast("Avx2", RasterIsa::kAvx2), Fast("Avx512", RasterIsa::kAvx512)};
}

// The reference, every instruction set, and the one DrawSpan and DrawTriangle choose.
std::vector<Rasterizer> EveryForm() {
    std::vector<Rasterizer> all = {
        {"Reference", true, reference::DrawSpan, reference::DrawTriangle}};
    for (const Rasterizer& r : EveryInstructionSet()) all.push_back(r);
    all.push_back({"Chosen", true, DrawSpan, DrawTriangle});
    return all;
}

// ---------------------------------------------------------------------------------------------
// Worked examples of the integer rules, which the reference and every fast form must meet.

class RasterRules : public ::testing::TestWithParam<Rasterizer> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) GTEST_SKIP() << "not supported by this processor";
    }
    void Span(GuardedBuffer& buf, int32_t x0, int32_t x1, int32_t y, int32_t r0, int32_t r1,
              int32_t g0, int32_t g1, int32_t b0, int32_t b1, uint8_t translucent) const {
        GetParam().span(buf.View(), x0, x1, y, r0, r1, g0, g1, b0, b1, translucent);
    }
    void Triangle(GuardedBuffer& buf, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent) const {
        GetParam().triangle(buf.View(), a, b, c, translucent);
    }
};

TEST_P(RasterRules, OpaqueSpansTakeTheSteppedColours) {
    struct Case {
        int32_t x0, x1, red0, red1;
        std::vector<int> reds;  // reds of columns min(x0,x1) .. max(x0,x1); empty: nothing drawn
    };
    const Case cases[] = {
        {10, 10, 0, 3 * kOne, {}},           {10, 13, 0, 3 * kOne, {0, 1, 2, 3}},
        {0, 3, 0, kOne, {0, 0, 0, 0}},  // step 21845 truncated: the last value is 65535
        {13, 10, 3 * kOne, 0, {0, 1, 2, 3}}, {998, 999, 31 * kOne, 0, {31, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + ".." + std::to_string(c.x1));
        GuardedBuffer buf(0xFFFF);
        Span(buf, c.x0, c.x1, 5, c.red0, c.red1, 0, 0, 0, 0, 0);
        const int lo = std::min(c.x0, c.x1);
        for (int x = 0; x < kBufferWidth; ++x) {
            const int i = x - lo;
            if (i >= 0 && i < static_cast<int>(c.reds.size())) {
                EXPECT_EQ(buf.At(x, 5), Rgb(c.reds[i], 0, 0)) << "column " << x;
            } else {
                EXPECT_EQ(buf.At(x, 5), 0xFFFF) << "column " << x;
            }
        }
        EXPECT_EQ(RowExtent(buf, 4, 0xFFFF), "");
        EXPECT_EQ(RowExtent(buf, 6, 0xFFFF), "");
    }
}

TEST_P(RasterRules, ReversedSpanMatchesForwardSpanWithColoursExchanged) {
    GuardedBuffer a, b;
    Span(a, 20, 517, 9, 3 * kOne + 77, 29 * kOne, 60 * kOne, 1, 0, 31 * kOne, 0);
    Span(b, 517, 20, 9, 29 * kOne, 3 * kOne + 77, 1, 60 * kOne, 31 * kOne, 0, 0);
    EXPECT_NE(RowExtent(a, 9, 0), "");
    EXPECT_TRUE(a == b);
}

TEST_P(RasterRules, TranslucentSpansAverageWithTheBuffer) {
    struct Case {
        uint16_t before;
        int level;  // source red, green, blue: level, 2*level+1, level  (white for 31)
        uint16_t after;
    };
    const Case cases[] = {
        {0x0000, 31, 0x7BEF},  // white over black
        {0xFFFF, 0, 0x7BEF},   // black over white
        {0x7BEF, 31, 0xBDF7},  // white again over the first blend
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.before);
        const int32_t r = ToFixed16(c.level), g = ToFixed16(c.level ? 63 : 0);
        Span(buf, 100, 101, 50, r, r, g, g, r, r, 1);
        EXPECT_EQ(buf.At(100, 50), c.after);
        EXPECT_EQ(buf.At(101, 50), c.after);
        EXPECT_EQ(buf.At(102, 50), c.before);
    }
}

TEST_P(RasterRules, SpansOutsideTheBufferAreClippedWithTheirUnclippedColours) {
    GuardedBuffer buf(0);
    const int32_t w = ToFixed16(31);
    Span(buf, -5, 3, -1, w, w, 0, 0, 0, 0, 0);
    Span(buf, -5, 3, kBufferHeight, w, w, 0, 0, 0, 0, 0);
    EXPECT_TRUE(buf == GuardedBuffer(0));
    // Columns -5..1003 with red 0..31 stepping: inside, each pixel has its unclipped colour.
    Span(buf, -5, 1003, 7, 0, ToFixed16(31), 0, 0, 0, 0, 0);
    const int32_t step = ToFixed16(31) / 1008;
    EXPECT_EQ(RowExtent(buf, 6, 0), "");
    EXPECT_EQ(RowExtent(buf, 8, 0), "");
    for (int x : {0, 1, 500, 999}) {
        EXPECT_EQ(buf.At(x, 7), Rgb(((x + 5) * step) >> 16, 0, 0)) << x;
    }
    EXPECT_TRUE(buf.GuardsIntact());
}

TEST_P(RasterRules, WorkedTrianglesFillTheirRows) {
    GuardedBuffer buf;
    const uint16_t white = Rgb(31, 63, 31);
    Triangle(buf, V(6, 3, 31, 63, 31), V(11, 6, 31, 63, 31), V(5, 10, 31, 63, 31), 0);
    const std::array<std::string, 9> rows = {"",    "5-7", "5-9", "5-10", "5-9",
                                             "5-7", "5-6", "4-5", ""};
    for (int y = 3; y <= 11; ++y) {
        EXPECT_EQ(RowExtent(buf, y, 0), rows[y - 3]) << "row " << y;
    }
    for (int x = 5; x <= 10; ++x) EXPECT_EQ(buf.At(x, 6), white);

    GuardedBuffer b2;
    Triangle(b2, V(100, 0), V(0, 10), V(100, 20, 20), 0);
    EXPECT_EQ(b2.At(90, 19), Rgb(18, 0, 0));
    EXPECT_EQ(b2.At(100, 19), Rgb(18, 0, 0));
    // Row 20 is untouched: red 0 leaves pixels black, so mark them with a white background.
    GuardedBuffer b3(0xFFFF);
    Triangle(b3, V(100, 0), V(0, 10), V(100, 20, 20), 0);
    EXPECT_EQ(RowExtent(b3, 20, 0xFFFF), "");
    EXPECT_EQ(RowExtent(b3, 0, 0xFFFF), "");
    EXPECT_EQ(RowExtent(b3, 19, 0xFFFF), "90-100");
}

TEST_P(RasterRules, DegenerateFlatTopAndFlatBottomRows) {
    const int32_t w = 31;
    {  // three corners on one row
        GuardedBuffer buf;
        Triangle(buf, V(10, 5, w), V(20, 5, w), V(30, 5, w), 0);
        EXPECT_TRUE(buf == GuardedBuffer());
    }
    {  // flat top: the top row runs from one top corner to the other
        GuardedBuffer buf;
        Triangle(buf, V(10, 5, w), V(20, 5, w), V(15, 9, w), 0);
        EXPECT_EQ(RowExtent(buf, 5, 0), "10-20");
        EXPECT_EQ(RowExtent(buf, 4, 0), "");
    }
    {  // flat bottom, translucent: the bottom row is blended twice, the others once
        GuardedBuffer buf;
        Triangle(buf, V(15, 5, 31, 63, 31), V(10, 9, 31, 63, 31), V(20, 9, 31, 63, 31), 1);
        EXPECT_EQ(buf.At(15, 8), 0x7BEF);
        EXPECT_EQ(buf.At(15, 9), 0xBDF7);
        EXPECT_EQ(RowExtent(buf, 9, 0), "10-20");
    }
}

TEST_P(RasterRules, VertexOrderDoesNotChangeThePixels) {
    const std::array<std::array<TEckpunkt, 3>, 4> triangles = {{
        {V(6, 3, 31), V(11, 6, 0, 63), V(5, 10, 0, 0, 31)},
        {V(100, 0), V(0, 10), V(100, 20, 20)},
        {V(10, 5, 3, 9, 1), V(20, 5, 30, 2, 7), V(15, 40, 11, 50, 29)},           // flat top
        {V(300, 100, 31, 63, 31), V(200, 180, 1, 2, 3), V(420, 180, 8, 40, 19)},  // flat bottom
    }};
    for (const auto& t : triangles) {
        for (uint8_t translucent : {0, 1}) {
            GuardedBuffer first(0x1234);
            Triangle(first, t[0], t[1], t[2], translucent);
            std::array<int, 3> p = {0, 1, 2};
            while (std::next_permutation(p.begin(), p.end())) {
                GuardedBuffer other(0x1234);
                Triangle(other, t[p[0]], t[p[1]], t[p[2]], translucent);
                EXPECT_TRUE(first == other)
                    << "corner order " << p[0] << p[1] << p[2] << " at " << t[0].x;
            }
        }
    }
}

// A rectangle of a larger picture, its rows further apart than its width: triangles and spans
// are clipped to the rectangle, land there as they land in a picture of the rectangle's size on
// its own, and leave every pixel around it as it was. The rectangle's right edge is where the
// vector fills would reach past a row that ends earlier than the buffer's.
TEST_P(RasterRules, ARectangleOfALargerPictureIsAPictureOfItsOwn) {
    constexpr int32_t kLeft = 203, kTop = 151, kWidth = 301, kHeight = 207;
    constexpr uint16_t kBackground = 0x5A5A;
    std::mt19937 rng(77);
    const auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    const Rasterizer reference = EveryForm().front();
    GuardedBuffer ours(kBackground), expected(kBackground);
    std::vector<uint16_t> alone(static_cast<size_t>(kWidth) * kHeight);
    const auto check = [&](const auto& draw, const std::string& what) {
        ours.Reset(kBackground);
        expected.Reset(kBackground);
        std::fill(alone.begin(), alone.end(), kBackground);
        draw(GetParam(), ours.View().Sub(kLeft, kTop, kWidth, kHeight));
        draw(reference, ImageView(alone, kWidth, kHeight));
        CopyImage(ConstImageView(alone, kWidth, kHeight),
                  expected.View().Sub(kLeft, kTop, kWidth, kHeight));
        if (ours == expected) return;
        for (int y = 0; y < kBufferHeight; ++y) {
            for (int x = 0; x < kBufferWidth; ++x) {
                ASSERT_EQ(ours.At(x, y), expected.At(x, y)) << what << ": pixel " << x << ", " << y;
            }
        }
    };
    for (int n = 0; n < 90; ++n) {
        std::array<TEckpunkt, 3> v;
        for (TEckpunkt& p : v) {
            switch (n % 3) {
                case 0:  // inside, anywhere
                    p = V(pick(1, kWidth - 1), pick(0, kHeight - 1));
                    break;
                case 1:  // inside, by the right edge
                    p = V(pick(kWidth - 24, kWidth - 1), pick(0, kHeight - 1));
                    break;
                default:  // past the sides
                    p = V(pick(-80, kWidth + 80), pick(-80, kHeight + 80));
            }
            p.red = ToFixed16(pick(0, 31));
            p.green = ToFixed16(pick(0, 63));
            p.blue = ToFixed16(pick(0, 31));
        }
        const auto translucent = static_cast<uint8_t>(n % 2);
        check([&](const Rasterizer& r,
                  ImageView target) { r.triangle(target, v[0], v[1], v[2], translucent); },
              "triangle " + std::to_string(n));
    }
    for (const int32_t y : {-1, 0, kHeight / 2, kHeight - 1, kHeight}) {
        for (const auto& [x0, x1] :
             {std::array{-5, kWidth + 5}, std::array{kWidth - 3, kWidth - 40},
              std::array{kWidth - 1, kWidth + 400}}) {
            check(
                [&](const Rasterizer& r, ImageView target) {
                    r.span(target, x0, x1, y, 0, 31 * kOne, 63 * kOne, 0, kOne, 30 * kOne, 0);
                },
                "span on row " + std::to_string(y) + " from " + std::to_string(x0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, RasterRules, ::testing::ValuesIn(EveryForm()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Every fast form against the reference, pixel for pixel and guard word for guard word.

class MatchesReference : public ::testing::TestWithParam<Rasterizer> {
  protected:
    static constexpr uint16_t kBackground = 0x5A5A;

    void SetUp() override {
        if (!GetParam().supported) GTEST_SKIP() << "not supported by this processor";
    }
    // Draws the triangle both ways on the background and compares the whole buffers.
    void CheckTriangle(const std::array<TEckpunkt, 3>& v, uint8_t translucent,
                       const std::string& what) {
        ours_.Reset(kBackground);
        ref_.Reset(kBackground);
        GetParam().triangle(ours_.View(), v[0], v[1], v[2], translucent);
        reference::DrawTriangle(ref_.View(), v[0], v[1], v[2], translucent);
        Compare(what);
    }
    void CheckSpan(int32_t x0, int32_t x1, int32_t y, const std::array<int32_t, 6>& colours,
                   uint8_t translucent, const std::string& what) {
        ours_.Reset(kBackground);
        ref_.Reset(kBackground);
        const auto& [r0, r1, g0, g1, b0, b1] = colours;
        GetParam().span(ours_.View(), x0, x1, y, r0, r1, g0, g1, b0, b1, translucent);
        reference::DrawSpan(ref_.View(), x0, x1, y, r0, r1, g0, g1, b0, b1, translucent);
        Compare(what + " columns " + std::to_string(x0) + ".." + std::to_string(x1) + " row " +
                std::to_string(y) + " translucent " + std::to_string(translucent));
    }

  private:
    void Compare(const std::string& what) const {
        ASSERT_TRUE(ours_.GuardsIntact()) << what;
        if (ours_ == ref_) return;
        for (int y = 0; y < kBufferHeight; ++y) {
            for (int x = 0; x < kBufferWidth; ++x) {
                ASSERT_EQ(ours_.At(x, y), ref_.At(x, y)) << what << ": pixel " << x << ", " << y;
            }
        }
    }

    GuardedBuffer ours_, ref_;
};

// Triangles reaching past every side of the buffer, and some inside.
TEST_P(MatchesReference, ClippedTriangles) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int32_t> col(-700, 1700), row(-600, 1400), channel(0, 63);
    for (int n = 0; n < 120; ++n) {
        std::array<TEckpunkt, 3> v;
        for (auto& p : v) {
            p = {col(rng), row(rng), ToFixed16(channel(rng) / 2), ToFixed16(channel(rng)),
                 ToFixed16(channel(rng) / 2)};
        }
        if (n % 4 == 0) v[1].y = v[0].y;  // flat tops and bottoms
        if (n % 7 == 0) v[2].x = 0;       // a corner in column 0
        CheckTriangle(v, n % 3 == 0, "triangle " + std::to_string(n));
    }
}

// Triangles wholly inside the buffer (the fast rasterizer's common case): corners on the
// outermost columns and rows, spans of every length around the eight-pixel blocks and ending
// at the row's end, colours with fractions up to the largest that case accepts, and one corner
// just outside (column 0, 1000 or row 800) or one channel too large, which must fall back.
TEST_P(MatchesReference, TrianglesInsideTheBuffer) {
    std::mt19937 rng(77);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    const int32_t sizes[] = {3, 6, 12, 40, 60, 200, 998};
    for (int n = 0; n < 350; ++n) {
        const int32_t size = sizes[n % 7];
        const int32_t cx = pick(1, 999), cy = pick(0, 799);
        std::array<TEckpunkt, 3> v;
        for (auto& p : v) {
            p.x = std::clamp(cx + pick(-size, size), 1, kBufferWidth - 1);
            p.y = std::clamp(cy + pick(-size, size), 0, kBufferHeight - 1);
            const int32_t top = n % 2 ? (1 << 21) - 1 : ToFixed16(31);
            p.red = pick(0, top);
            p.green = pick(0, 2 * top + 1);
            p.blue = pick(0, top);
        }
        // A channel just past what the pixel loops take must be drawn without them.
        if (n % 25 == 9) v[pick(0, 2)].red = 1 << 21;
        if (n % 25 == 10) v[pick(0, 2)].green = 1 << 22;
        // Flat, wide triangles: neighbouring rows of very different lengths.
        if (n % 11 == 7) {
            for (auto& p : v) p.y = std::clamp(cy + pick(-4, 4), 0, kBufferHeight - 1);
        }
        if (n % 6 == 1) v[1].y = v[0].y;  // flat tops and bottoms
        if (n % 6 == 2) v[2].y = v[1].y;
        if (n % 10 == 3) v[pick(0, 2)].x = kBufferWidth - 1;
        if (n % 10 == 4) v[pick(0, 2)].x = 1;
        if (n % 13 == 8) v[pick(0, 2)].y = kBufferHeight - 1;
        if (n % 25 == 5) v[pick(0, 2)].x = n % 2 ? 0 : kBufferWidth;
        if (n % 25 == 6) v[pick(0, 2)].y = kBufferHeight;
        CheckTriangle(v, n % 3 == 0, "triangle " + std::to_string(n));
    }
}

// Narrow triangles fill each row with one block, or two rows to a vector (AVX2 and AVX-512
// forms), set up a batch of rows at a time: heights around the batches and the row pairs,
// widths around the half blocks and blocks, and right ends where a half block or a block just
// fits before the row's end and where it does not.
TEST_P(MatchesReference, NarrowTrianglesAtBlockAndBatchBoundaries) {
    for (const int32_t height : {1, 2, 15, 16, 17, 33}) {
        for (const int32_t width : {1, 6, 7, 14, 15, 16, 31, 32}) {
            for (const int32_t right : {kBufferWidth - 1, kBufferWidth - 8, kBufferWidth - 7,
                                        kBufferWidth - 16, kBufferWidth - 15}) {
                const int32_t top = height % 2 ? 3 : kBufferHeight - 1 - height;
                const std::array<TEckpunkt, 3> v{V(right - width, top, 31, 0, 9),
                                                 V(right, top + height / 2, 0, 63, 31),
                                                 V(right - width / 2, top + height, 17, 5, 0)};
                CheckTriangle(v, height % 3 == 0,
                              "height " + std::to_string(height) + " width " +
                                  std::to_string(width) + " right " + std::to_string(right));
            }
        }
    }
}

// Rows and columns in the billions and corners at the ends of the int32 range: the steps wrap
// as 32-bit arithmetic does, and only the visible rows are drawn.
TEST_P(MatchesReference, HugeTriangles) {
    CheckTriangle({V(-20000, -1000000000, 31), V(20000, -1000000000, 31), V(0, 1000000000, 31)}, 0,
                  "a triangle covering the buffer");
    const int32_t extremes[] = {INT32_MIN, -2000000000, -1, 0, 999, 2000000000, INT32_MAX};
    for (int32_t y1 : extremes) {
        for (int32_t y3 : extremes) {
            CheckTriangle({V(-40000, y1, 31), V(500, 400, 0, 63), V(30000, y3, 9)}, 1,
                          "rows " + std::to_string(y1) + " " + std::to_string(y3));
            CheckTriangle({V(y1, 300), V(500, 200, 7, 7, 7), V(y3, 400, 31, 63, 31)}, 0,
                          "columns " + std::to_string(y1) + " " + std::to_string(y3));
        }
    }
}

// Spans of every length around the eight-pixel blocks, at the start of a row, in its middle
// and ending on its last column (on the last row flush against the end of the allocation),
// with colours whose stepping carries, wraps past 2^32 and runs backwards.
TEST_P(MatchesReference, Spans) {
    std::mt19937 gen(5);
    auto any = [&] { return static_cast<int32_t>(gen()); };
    const int32_t ends[] = {0, 0xFFFF, 0x1FFFF, -0x10000, -1, INT32_MAX, INT32_MIN, 31 << 16};
    for (int32_t length = 1; length <= 40; ++length) {
        for (int round = 0; round < 6; ++round) {
            // Rows 799 (odd rounds) and others; spans from column 0, from 333 and to 999.
            const int32_t y = round % 2 ? kBufferHeight - 1 : 1 + round * 100;
            const int32_t x0 = std::array<int32_t, 3>{0, 333, kBufferWidth - length}[round % 3];
            const int32_t x1 = x0 + length - 1;
            const bool wild = round >= 3;
            const std::array<int32_t, 6> colours = {wild ? any() : ends[(length + round) % 8],
                                                    wild ? any() : ends[(length * 3) % 8],
                                                    any(),
                                                    any(),
                                                    any() >> (round * 4),
                                                    any() >> 8};
            const bool reversed = round % 2 == 0;
            for (uint8_t translucent : {0, 1}) {
                CheckSpan(reversed ? x1 : x0, reversed ? x0 : x1, y, colours, translucent, "");
            }
        }
    }
    // Long spans, whole rows and more, whose ends lie far outside.
    for (int round = 0; round < 40; ++round) {
        const int32_t x0 = round % 4 == 0 ? any() : static_cast<int32_t>(gen() % 3000) - 1000;
        const int32_t x1 = round % 5 == 0 ? any() : static_cast<int32_t>(gen() % 3000) - 1000;
        const auto y = static_cast<int32_t>(gen() % kBufferHeight);
        CheckSpan(x0, x1, y, {any(), any(), any(), any(), any(), any()}, round % 2, "long");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, MatchesReference,
                         ::testing::ValuesIn(EveryInstructionSet()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The choice of instruction set. ctest runs these tests a second time with VUMO_RASTER_ISA=avx2,
// which must then really be what DrawSpan and DrawTriangle use, with AVX-512 denied.

bool ProcessorHas(RasterIsa isa) {
#if defined(__x86_64__) || defined(__i386__)
    if (isa == RasterIsa::kAvx2) return __builtin_cpu_supports("avx2");
    if (isa == RasterIsa::kAvx512) {
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    }
#endif
    return isa == RasterIsa::kPortable || isa == RasterIsa::kPortable16;
}

TEST(RasterDispatch, ChoosesTheBestSetTheEnvironmentAllows) {
    const char* forced = std::getenv("VUMO_RASTER_ISA");
    RasterIsa ceiling = RasterIsa::kAvx512;
    for (const RasterIsa isa : kRasterIsas) {
        if (forced != nullptr && std::string(forced) == RasterIsaName(isa)) ceiling = isa;
    }
    // The two portable forms run everywhere; only the named one of them is ever chosen.
    RasterIsa want = ceiling == RasterIsa::kPortable16 ? ceiling : RasterIsa::kPortable;
    for (const RasterIsa isa : {RasterIsa::kAvx2, RasterIsa::kAvx512}) {
        const bool allowed = isa <= ceiling && ProcessorHas(isa);
        EXPECT_EQ(RasterIsaSupported(isa), allowed) << RasterIsaName(isa);
        if (allowed) want = isa;
    }
    EXPECT_TRUE(RasterIsaSupported(RasterIsa::kPortable));
    EXPECT_TRUE(RasterIsaSupported(RasterIsa::kPortable16));
    EXPECT_EQ(BestRasterIsa(), want) << "VUMO_RASTER_ISA=" << (forced ? forced : "(unset)");
}

// ---------------------------------------------------------------------------------------------
// The division tables behind the fast rasterizer.

// The rows' division through doubles: the quotient's error grows with the numerator, so the
// numerators next to whole multiples of the divisor, up to the ends of the 32-bit range, are
// where a reciprocal too coarse or not nudged far enough would show.
TEST(Reciprocal, DoubleDivisionEqualsPlainDivision) {
    using Lanes = int32_t __attribute__((vector_size(16)));
    using Doubles = double __attribute__((vector_size(32)));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    auto check = [](int64_t wide, int32_t d) {
        if (wide < INT32_MIN || wide > INT32_MAX) return;  // past the ends of the range
        const auto a = static_cast<int32_t>(wide);
        const int32_t b = a == INT32_MIN ? INT32_MAX : -a;
        const Lanes n{a, b, a / d * d, a % 7};
        Lanes q;
        rows::DivideTruncated(n, Doubles{} + rows::kNudgedOne / d, q);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_EQ(q[lane], n[lane] / d) << n[lane] << " / " << d;
        }
    };
    std::vector<int32_t> divisors;
    for (int32_t d = 1; d < 1100; ++d) divisors.push_back(d);
    for (const int32_t d : {65535, 65536, 999999, 1 << 30, INT32_MAX}) divisors.push_back(d);
    for (const int32_t d : divisors) {
        const int64_t top = INT32_MAX / d * d;  // the largest multiple of d
        for (int64_t k = -1; k <= 1; ++k) {
            check(top + k, d);
            check(top - d + k, d);
            check(int64_t{INT32_MIN} + d + k, d);
            check(int64_t{d} + k, d);
            check((1 << 22) / d * d + k, d);
        }
        check(INT32_MAX, d);
        check(INT32_MIN, d);
        check(0, d);
        for (int i = 0; i < 16; ++i) check(any(rng), d);
    }
}

TEST(Reciprocal, TableDivisionEqualsPlainDivision) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int32_t d = 1; d < kReciprocalLimit; ++d) {
        const Divisor div = PrepareDivisor(d);
        std::vector<int32_t> numerators = {0,
                                           1,
                                           -1,
                                           d - 1,
                                           d,
                                           d + 1,
                                           -d + 1,
                                           -d,
                                           -d - 1,
                                           INT32_MAX,
                                           INT32_MIN,
                                           INT32_MIN + 1,
                                           INT32_MAX - 1};
        // Neighbours of the largest multiples, where a reciprocal that is too small or too
        // large first shows.
        const int32_t top = INT32_MAX / d * d;
        for (int32_t k : {-1, 0, 1}) {
            numerators.push_back(WrapAdd(top, k));
            numerators.push_back(WrapSub(WrapSub(0, top), k));
        }
        for (int i = 0; i < 64; ++i) numerators.push_back(any(rng));
        for (int32_t a : numerators) {
            ASSERT_EQ(Divide(a, div), DivTruncate(a, d)) << a << " / " << d;
        }
    }
    for (int32_t d : {-1, -7, 1024, 65535, INT32_MAX, INT32_MIN}) {
        for (int32_t a : {INT32_MIN, -65536, 7, INT32_MAX}) {
            EXPECT_EQ(Divide(a, PrepareDivisor(d)), DivTruncate(a, d)) << a << " / " << d;
        }
    }
}

}  // namespace
}  // namespace vumo
