#include "render/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "geometry/numeric.h"
#include "render/raster_variants.h"
#include "render/reciprocal.h"
#include "render/span_fill.h"
#include "test_buffer.h"

namespace vumo {
namespace {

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
        if (buf.at(x, y) != background) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? "" : std::to_string(first) + "-" + std::to_string(last);
}

// ---------------------------------------------------------------------------------------------
// A direct transcription of the stepping, row by row and pixel by pixel, for triangles of any
// size: every pixel it would write outside the buffer is dropped at the plot. The renderer must
// give the same pixels inside the buffer while skipping the work outside.
struct Reference {
    uint16_t* buffer;
    bool translucent;

    void Plot(int64_t x, int64_t y, uint32_t r, uint32_t g, uint32_t b) const {
        if (x < 0 || x >= kBufferWidth || y < 0 || y >= kBufferHeight) return;
        uint16_t& p = buffer[y * kBufferWidth + x];
        if (!translucent) {
            p = static_cast<uint16_t>((((r >> 16) & 31) << 11) | (((g >> 16) & 63) << 5) |
                                      ((b >> 16) & 31));
            return;
        }
        const uint32_t dr = p >> 11, dg = (p >> 5) & 63, db = p & 31;
        const uint32_t nr = (r + dr * 65536u) >> 17, ng = (g + dg * 65536u) >> 17,
                       nb = (b + db * 65536u) >> 17;
        p = static_cast<uint16_t>(((nr & 31) << 11) | ((ng & 63) << 5) | (nb & 31));
    }

    void Span(int32_t x0, int32_t x1, int64_t y, int32_t r0, int32_t r1, int32_t g0, int32_t g1,
              int32_t b0, int32_t b1) const {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(r0, r1);
            std::swap(g0, g1);
            std::swap(b0, b1);
        }
        const int32_t n = x1 - x0;
        if (n == 0) return;
        const uint32_t dr = DivTruncate(WrapSub(r1, r0), n);
        const uint32_t dg = DivTruncate(WrapSub(g1, g0), n);
        const uint32_t db = DivTruncate(WrapSub(b1, b0), n);
        uint32_t r = r0, g = g0, b = b0;
        for (int64_t x = x0; x <= x1; ++x) {
            Plot(x, y, r, g, b);
            r += dr;
            g += dg;
            b += db;
        }
    }

    struct E {
        uint32_t x, r, g, b;
        void Add(const E& s) {
            x += s.x;
            r += s.r;
            g += s.g;
            b += s.b;
        }
    };
    static E Step(const TEckpunkt& a, const TEckpunkt& c, int32_t h) {
        return {static_cast<uint32_t>(DivTruncate(ToFixed16(WrapSub(c.x, a.x)), h)),
                static_cast<uint32_t>(DivTruncate(WrapSub(c.red, a.red), h)),
                static_cast<uint32_t>(DivTruncate(WrapSub(c.green, a.green), h)),
                static_cast<uint32_t>(DivTruncate(WrapSub(c.blue, a.blue), h))};
    }
    void EdgeSpan(const E& a, const E& b, int64_t y) const {
        Span(FixedWhole(static_cast<int32_t>(a.x)), FixedWhole(static_cast<int32_t>(b.x)), y,
             static_cast<int32_t>(a.r), static_cast<int32_t>(b.r), static_cast<int32_t>(a.g),
             static_cast<int32_t>(b.g), static_cast<int32_t>(a.b), static_cast<int32_t>(b.b));
    }

    void Triangle(TEckpunkt v1, TEckpunkt v2, TEckpunkt v3) const {
        if (v1.y >= v2.y) std::swap(v1, v2);
        if (v1.y >= v3.y) std::swap(v1, v3);
        if (v2.y >= v3.y) std::swap(v2, v3);
        if (v1.y == v2.y && v2.y == v3.y) return;
        const int32_t hLong = WrapSub(v3.y, v1.y);
        const E ls = Step(v1, v3, hLong);
        E lng{static_cast<uint32_t>(ToFixed16(v1.x)), static_cast<uint32_t>(v1.red),
              static_cast<uint32_t>(v1.green), static_cast<uint32_t>(v1.blue)};
        E shrt = lng;
        if (v1.y == v2.y) {
            Span(v1.x, v2.x, v1.y, v1.red, v2.red, v1.green, v2.green, v1.blue, v2.blue);
            shrt.x = static_cast<uint32_t>(ToFixed16(v2.x));
        } else {
            const E us = Step(v1, v2, WrapSub(v2.y, v1.y));
            for (int64_t y = int64_t{v1.y} + 1; y <= v2.y; ++y) {
                lng.Add(ls);
                shrt.Add(us);
                EdgeSpan(lng, shrt, y);
            }
        }
        if (v2.y == v3.y) {
            Span(v2.x, v3.x, v2.y, v2.red, v3.red, v2.green, v3.green, v2.blue, v3.blue);
            return;
        }
        const E ws = Step(v2, v3, WrapSub(v3.y, v2.y));
        E low{shrt.x, static_cast<uint32_t>(v2.red), static_cast<uint32_t>(v2.green),
              static_cast<uint32_t>(v2.blue)};
        for (int64_t y = int64_t{v2.y} + 1; y <= v3.y; ++y) {
            lng.Add(ls);
            low.Add(ws);
            EdgeSpan(lng, low, y);
        }
    }
};

// ---------------------------------------------------------------------------------------------

TEST(DrawSpan, OpaqueSpansTakeTheSteppedColours) {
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
        DrawSpan(buf.pixels(), c.x0, c.x1, 5, c.red0, c.red1, 0, 0, 0, 0, 0);
        const int lo = std::min(c.x0, c.x1);
        for (int x = 0; x < kBufferWidth; ++x) {
            const int i = x - lo;
            if (i >= 0 && i < static_cast<int>(c.reds.size())) {
                EXPECT_EQ(buf.at(x, 5), Rgb(c.reds[i], 0, 0)) << "column " << x;
            } else {
                EXPECT_EQ(buf.at(x, 5), 0xFFFF) << "column " << x;
            }
        }
        EXPECT_EQ(RowExtent(buf, 4, 0xFFFF), "");
        EXPECT_EQ(RowExtent(buf, 6, 0xFFFF), "");
    }
}

TEST(DrawSpan, ReversedSpanMatchesForwardSpanWithColoursExchanged) {
    GuardedBuffer a, b;
    DrawSpan(a.pixels(), 20, 517, 9, 3 * kOne + 77, 29 * kOne, 60 * kOne, 1, 0, 31 * kOne, 0);
    DrawSpan(b.pixels(), 517, 20, 9, 29 * kOne, 3 * kOne + 77, 1, 60 * kOne, 31 * kOne, 0, 0);
    EXPECT_EQ(a.storage, b.storage);
}

TEST(DrawSpan, TranslucentBlendsAverageWithTheBuffer) {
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
        DrawSpan(buf.pixels(), 100, 101, 50, r, r, g, g, r, r, 1);
        EXPECT_EQ(buf.at(100, 50), c.after);
        EXPECT_EQ(buf.at(101, 50), c.after);
        EXPECT_EQ(buf.at(102, 50), c.before);
    }
}

TEST(DrawSpan, RowsAndColumnsOutsideTheBufferAreNotWritten) {
    GuardedBuffer buf(0);
    const int32_t w = ToFixed16(31);
    DrawSpan(buf.pixels(), -5, 3, -1, w, w, 0, 0, 0, 0, 0);
    DrawSpan(buf.pixels(), -5, 3, kBufferHeight, w, w, 0, 0, 0, 0, 0);
    EXPECT_TRUE(buf.GuardsIntact());
    EXPECT_EQ(RowExtent(buf, 0, 0), "");
    // Columns -5..1003 with red 0..31 stepping: inside, each pixel has its unclipped colour.
    DrawSpan(buf.pixels(), -5, 1003, 7, 0, ToFixed16(31), 0, 0, 0, 0, 0);
    const int32_t step = ToFixed16(31) / 1008;
    EXPECT_EQ(RowExtent(buf, 6, 0), "");
    EXPECT_EQ(RowExtent(buf, 8, 0), "");
    for (int x : {0, 1, 500, 999}) {
        EXPECT_EQ(buf.at(x, 7), Rgb(((x + 5) * step) >> 16, 0, 0)) << x;
    }
}

TEST(DrawTriangle, WorkedExamplesFillTheirRows) {
    GuardedBuffer buf;
    const uint16_t white = Rgb(31, 63, 31);
    DrawTriangle(buf.pixels(), V(6, 3, 31, 63, 31), V(11, 6, 31, 63, 31), V(5, 10, 31, 63, 31), 0);
    const std::array<std::string, 9> rows = {"",    "5-7", "5-9", "5-10", "5-9",
                                             "5-7", "5-6", "4-5", ""};
    for (int y = 3; y <= 11; ++y) {
        EXPECT_EQ(RowExtent(buf, y, 0), rows[y - 3]) << "row " << y;
    }
    for (int x = 5; x <= 10; ++x) EXPECT_EQ(buf.at(x, 6), white);

    GuardedBuffer b2;
    DrawTriangle(b2.pixels(), V(100, 0), V(0, 10), V(100, 20, 20), 0);
    EXPECT_EQ(b2.at(90, 19), Rgb(18, 0, 0));
    EXPECT_EQ(b2.at(100, 19), Rgb(18, 0, 0));
    // Row 20 is untouched: red 0 leaves pixels black, so mark them with a white background.
    GuardedBuffer b3(0xFFFF);
    DrawTriangle(b3.pixels(), V(100, 0), V(0, 10), V(100, 20, 20), 0);
    EXPECT_EQ(RowExtent(b3, 20, 0xFFFF), "");
    EXPECT_EQ(RowExtent(b3, 0, 0xFFFF), "");
    EXPECT_EQ(RowExtent(b3, 19, 0xFFFF), "90-100");
}

TEST(DrawTriangle, DegenerateFlatTopAndFlatBottomRows) {
    const int32_t w = 31;
    {  // three corners on one row
        GuardedBuffer buf;
        DrawTriangle(buf.pixels(), V(10, 5, w), V(20, 5, w), V(30, 5, w), 0);
        EXPECT_EQ(buf.storage, GuardedBuffer().storage);
    }
    {  // flat top: the top row runs from one top corner to the other
        GuardedBuffer buf;
        DrawTriangle(buf.pixels(), V(10, 5, w), V(20, 5, w), V(15, 9, w), 0);
        EXPECT_EQ(RowExtent(buf, 5, 0), "10-20");
        EXPECT_EQ(RowExtent(buf, 4, 0), "");
    }
    {  // flat bottom, translucent: the bottom row is blended twice, the others once
        GuardedBuffer buf;
        DrawTriangle(buf.pixels(), V(15, 5, 31, 63, 31), V(10, 9, 31, 63, 31), V(20, 9, 31, 63, 31),
                     1);
        EXPECT_EQ(buf.at(15, 8), 0x7BEF);
        EXPECT_EQ(buf.at(15, 9), 0xBDF7);
        EXPECT_EQ(RowExtent(buf, 9, 0), "10-20");
    }
}

TEST(DrawTriangle, VertexOrderDoesNotChangeThePixels) {
    const std::array<std::array<TEckpunkt, 3>, 4> triangles = {{
        {V(6, 3, 31), V(11, 6, 0, 63), V(5, 10, 0, 0, 31)},
        {V(100, 0), V(0, 10), V(100, 20, 20)},
        {V(10, 5, 3, 9, 1), V(20, 5, 30, 2, 7), V(15, 40, 11, 50, 29)},           // flat top
        {V(300, 100, 31, 63, 31), V(200, 180, 1, 2, 3), V(420, 180, 8, 40, 19)},  // flat bottom
    }};
    for (const auto& t : triangles) {
        for (uint8_t translucent : {0, 1}) {
            GuardedBuffer first(0x1234);
            DrawTriangle(first.pixels(), t[0], t[1], t[2], translucent);
            std::array<int, 3> p = {0, 1, 2};
            while (std::next_permutation(p.begin(), p.end())) {
                GuardedBuffer other(0x1234);
                DrawTriangle(other.pixels(), t[p[0]], t[p[1]], t[p[2]], translucent);
                EXPECT_EQ(first.storage, other.storage)
                    << "corner order " << p[0] << p[1] << p[2] << " at " << t[0].x;
            }
        }
    }
}

// Triangles reaching past every side of the buffer, and some inside, against the plain
// transcription: the same pixels inside, nothing written outside.
TEST(DrawTriangle, ClippedTrianglesMatchTheUnclippedStepping) {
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
        const uint8_t translucent = n % 3 == 0;
        GuardedBuffer ours(0x5A5A), ref(0x5A5A);
        DrawTriangle(ours.pixels(), v[0], v[1], v[2], translucent);
        Reference{ref.pixels(), translucent != 0}.Triangle(v[0], v[1], v[2]);
        ASSERT_TRUE(ours.GuardsIntact()) << "triangle " << n;
        ASSERT_EQ(ours.storage, ref.storage) << "triangle " << n;
    }
}

std::vector<VectorIsa> SupportedIsas() {
    std::vector<VectorIsa> out;
    for (VectorIsa isa : {VectorIsa::kBaseline, VectorIsa::kAvx2, VectorIsa::kAvx512}) {
        if (VectorIsaSupported(isa)) out.push_back(isa);
    }
    return out;
}

// Triangles wholly inside the buffer take the lean row loop of each instruction set; corners
// on the outermost columns and rows, spans ending at the row's end (where a whole vector block
// would not fit), colours with fractions up to the largest the lean loop accepts, and one
// corner just outside (column 0, 1000 or row 800), which must fall back to clipping.
TEST(DrawTriangle, EveryInstructionSetMatchesTheSteppingInsideTheBuffer) {
    std::mt19937 rng(77);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    // Spans around the row loops' thresholds: two short rows drawn together (up to 8 pixels),
    // blocks of 16 and 32, long rows paired in one loop.
    const int32_t spans[] = {3, 6, 12, 40, 60, 200, 998};
    for (int n = 0; n < 350; ++n) {
        const int32_t size = spans[n % 7];
        const int32_t cx = pick(1, 999), cy = pick(0, 799);
        std::array<TEckpunkt, 3> v;
        for (auto& p : v) {
            p.x = std::clamp(cx + pick(-size, size), 1, kBufferWidth - 1);
            p.y = std::clamp(cy + pick(-size, size), 0, kBufferHeight - 1);
            const int32_t top = n % 2 ? (1 << 22) - 1 : ToFixed16(63);
            p.red = pick(0, top);
            p.green = pick(0, top);
            p.blue = pick(0, top);
        }
        // Flat, wide triangles: neighbouring rows of very different lengths.
        if (n % 11 == 7) {
            for (auto& p : v) p.y = std::clamp(cy + pick(-4, 4), 0, kBufferHeight - 1);
        }
        if (n % 6 == 1) v[1].y = v[0].y;  // flat tops and bottoms
        if (n % 6 == 2) v[2].y = v[1].y;
        if (n % 10 == 3) v[pick(0, 2)].x = kBufferWidth - 1;
        if (n % 10 == 4) v[pick(0, 2)].x = 1;
        if (n % 25 == 5) v[pick(0, 2)].x = n % 2 ? 0 : kBufferWidth;
        if (n % 25 == 6) v[pick(0, 2)].y = kBufferHeight;
        const uint8_t translucent = n % 3 == 0;
        GuardedBuffer ref(0x5A5A);
        Reference{ref.pixels(), translucent != 0}.Triangle(v[0], v[1], v[2]);
        for (VectorIsa isa : SupportedIsas()) {
            GuardedBuffer ours(0x5A5A);
            DrawTriangleWith(isa, ours.pixels(), v[0], v[1], v[2], translucent);
            ASSERT_TRUE(ours.GuardsIntact()) << "triangle " << n << " isa " << int(isa);
            ASSERT_EQ(ours.storage, ref.storage) << "triangle " << n << " isa " << int(isa);
        }
    }
}

// Rows in the billions: the steps wrap as 32-bit arithmetic does, only the visible rows cost.
TEST(DrawTriangle, HugeTrianglesCostOnlyTheirVisibleRows) {
    const auto start = std::chrono::steady_clock::now();
    {
        GuardedBuffer buf(0);
        DrawTriangle(buf.pixels(), V(-20000, -1000000000, 31), V(20000, -1000000000, 31),
                     V(0, 1000000000, 31), 0);
        EXPECT_TRUE(buf.GuardsIntact());
        EXPECT_TRUE(std::all_of(buf.pixels(), buf.pixels() + test::kBufferPixels,
                                [](uint16_t p) { return p == Rgb(31, 0, 0); }));
    }
    const int32_t extremes[] = {INT32_MIN, -2000000000, -1, 0, 999, 2000000000, INT32_MAX};
    for (int32_t y1 : extremes) {
        for (int32_t y3 : extremes) {
            GuardedBuffer buf(0);
            DrawTriangle(buf.pixels(), V(-40000, y1, 31), V(500, 400, 0, 63), V(30000, y3, 9), 1);
            EXPECT_TRUE(buf.GuardsIntact()) << y1 << " " << y3;
        }
    }
    // Not a timing test: a row-by-row walk over 2^32 rows would not finish at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// The small table is exact below 2^26; the quotient's error grows with the numerator, so the
// largest numerators of every remainder class are where a reciprocal too coarse would show.
TEST(Reciprocal, SmallTableDivisionEqualsPlainDivisionBelowItsLimit) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> any(-kSmallNumeratorLimit + 1, kSmallNumeratorLimit - 1);
    for (int32_t d = 1; d < kReciprocalLimit; ++d) {
        const uint64_t m = kSmallReciprocals[static_cast<size_t>(d)];
        for (int32_t a = kSmallNumeratorLimit - 2 * d; a < kSmallNumeratorLimit; ++a) {
            ASSERT_EQ(DivideSmall(a, m), a / d) << a << " / " << d;
            ASSERT_EQ(DivideSmall(-a, m), -a / d) << -a << " / " << d;
        }
        for (int32_t a = -2 * d; a <= 2 * d; ++a) ASSERT_EQ(DivideSmall(a, m), a / d);
        for (int i = 0; i < 64; ++i) {
            const int32_t a = any(rng);
            ASSERT_EQ(DivideSmall(a, m), a / d) << a << " / " << d;
        }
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

namespace vumo {
namespace {

// Every span loop against the plain one-pixel-at-a-time loop, on colours of any value (the
// stepping wraps) and lengths around the 16-pixel blocks.
TEST(SpanFill, VectorLoopsMatchThePlainLoop) {
    using Fill = void (*)(uint16_t*, int32_t, int32_t, Colour, Colour);
    using Plain = void (*)(uint16_t*, int32_t, Colour, Colour);
    struct Kernel {
        const char* name;
        Fill fill;
        Plain plain;
    };
    std::vector<Kernel> kernels = {
        {"opaque wide", FillOpaqueWide, FillOpaqueShort},
        {"opaque portable",
         [](uint16_t* o, int32_t n, int32_t, Colour c, Colour s) {
             FillOpaquePortable(o, n, c, s);
         },
         FillOpaqueShort},
        {"translucent wide", FillTranslucentWide, FillTranslucentShort},
        {"translucent portable",
         [](uint16_t* o, int32_t n, int32_t, Colour c, Colour s) {
             FillTranslucentPortable(o, n, c, s);
         },
         FillTranslucentShort},
    };
    // Every instruction set this processor runs, not only the best.
    using Isa = VectorIsa;
    const std::pair<Isa, Kernel> variants[] = {
        {Isa::kBaseline,
         {"opaque baseline",
          [](uint16_t* o, int32_t n, int32_t r, Colour c, Colour s) {
              FillSpanWith(Isa::kBaseline, false, o, n, r, c, s);
          },
          FillOpaqueShort}},
        {Isa::kAvx2,
         {"opaque avx2",
          [](uint16_t* o, int32_t n, int32_t r, Colour c, Colour s) {
              FillSpanWith(Isa::kAvx2, false, o, n, r, c, s);
          },
          FillOpaqueShort}},
        {Isa::kAvx2,
         {"translucent avx2",
          [](uint16_t* o, int32_t n, int32_t r, Colour c, Colour s) {
              FillSpanWith(Isa::kAvx2, true, o, n, r, c, s);
          },
          FillTranslucentShort}},
        {Isa::kAvx512,
         {"opaque avx512",
          [](uint16_t* o, int32_t n, int32_t r, Colour c, Colour s) {
              FillSpanWith(Isa::kAvx512, false, o, n, r, c, s);
          },
          FillOpaqueShort}},
        {Isa::kAvx512,
         {"translucent avx512",
          [](uint16_t* o, int32_t n, int32_t r, Colour c, Colour s) {
              FillSpanWith(Isa::kAvx512, true, o, n, r, c, s);
          },
          FillTranslucentShort}},
    };
    for (const auto& [isa, kernel] : variants) {
        if (VectorIsaSupported(isa)) kernels.push_back(kernel);
    }
    std::mt19937 gen(5);
    auto rng = [&] { return static_cast<uint32_t>(gen()); };
    for (const Kernel& k : kernels) {
        // Spans ending well inside the row (partial blocks written whole), a few pixels before
        // its end (room for a block of eight but not sixteen) and at its very end.
        for (int32_t count :
             {1, 2, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 48, 49, 64, 65, 100, 999, 1000}) {
            for (int round = 0; round < 60; ++round) {
                const int32_t room = count + std::array<int32_t, 3>{0, 20, 5}[round % 3];
                const Colour c{rng(), rng(), rng()};
                const Colour step{rng() >> (round % 32), rng() >> 8, 0u - (rng() >> 12)};
                // Guard words after the room must never change.
                std::vector<uint16_t> a(static_cast<size_t>(3 + room + 8)), b;
                for (auto& p : a) p = static_cast<uint16_t>(rng());
                b = a;
                k.fill(a.data() + 3, count, room, c, step);
                k.plain(b.data() + 3, count, c, step);
                ASSERT_EQ(a, b) << k.name << " count " << count << " round " << round;
            }
        }
    }
}

// Long opaque spans go through the 32-pixel pair blocks: starts and steps chosen where the
// fraction carries into the whole part, the whole parts wrap past 2^32, and steps are negative,
// checked against pixel i = Pack565(c + i * step) computed directly.
TEST(SpanFill, LongOpaqueSpansWrapAndCarryAsThePlainStepping) {
    const uint32_t starts[] = {0u, 0xFFFFu, 0x0001FFFFu, 0xFFFF0000u, 0xFFFFFFFFu, 0x7FFFFFFFu};
    const uint32_t steps[] = {1u,           0xFFFFu,     0x10000u,
                              0x8001u,      0u - 1u,     0u - 0x10000u,
                              0u - 0x8001u, 0x01234567u, 0x80000000u};
    std::mt19937 gen(11);
    auto rng = [&] { return static_cast<uint32_t>(gen()); };
    for (VectorIsa isa : SupportedIsas()) {
        for (int round = 0; round < 200; ++round) {
            const bool table = round < 54;
            const uint32_t c0 = table ? starts[round % 6] : rng();
            const uint32_t step =
                table ? steps[round / 6] : (round % 2 ? rng() : 0u - (rng() >> (round % 24)));
            const Colour c{c0, c0 + 0x9E3779B9u, rng()};
            const Colour s{step, 0u - step, step * 3u};
            const int32_t count = 49 + static_cast<int32_t>(rng() % 300);
            std::vector<uint16_t> out(static_cast<size_t>(count) + 8, 0xA5A5);
            FillSpanWith(isa, false, out.data() + 4, count, count + 4, c, s);
            for (int32_t i = -4; i < count + 4; ++i) {
                const auto k = static_cast<uint32_t>(i);
                const uint16_t want =
                    i < 0 || i >= count
                        ? uint16_t{0xA5A5}
                        : static_cast<uint16_t>(Pack565(c.red + k * s.red, c.green + k * s.green,
                                                        c.blue + k * s.blue));
                ASSERT_EQ(out[static_cast<size_t>(i + 4)], want)
                    << "isa " << int(isa) << " round " << round << " pixel " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vumo
