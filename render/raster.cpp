#include "render/raster.h"

#include <algorithm>
#include <utility>

#include "geometry/numeric.h"
#include "render/reciprocal.h"
#include "render/span_fill.h"

namespace vumo {
namespace {

// ---------------------------------------------------------------------------------------------
// Any triangle, clipped to the buffer. Positions and colours wrap modulo 2^32 as the integer
// rules say; rows and columns outside the buffer are jumped over, not walked.

// An edge's 16.16 column and colours on the current row.
struct Edge {
    uint32_t x = 0;
    Colour colour;
};

Colour ColourOf(const TEckpunkt& v) {
    return {static_cast<uint32_t>(v.red), static_cast<uint32_t>(v.green),
            static_cast<uint32_t>(v.blue)};
}

// start + k * step, modulo 2^32: the value k repeated additions of step reach. Lets a clipped
// triangle jump over rows it does not draw and land on exactly the unclipped position.
Edge Advanced(const Edge& start, const Edge& step, uint32_t k) {
    return {start.x + k * step.x,
            {start.colour.red + k * step.colour.red, start.colour.green + k * step.colour.green,
             start.colour.blue + k * step.colour.blue}};
}

// The per-row step of an edge from a to b over height rows (a 32-bit height, non-zero).
Edge EdgeStep(const TEckpunkt& a, const TEckpunkt& b, int32_t height) {
    const Divisor div = PrepareDivisor(height);
    auto step = [&](int32_t from, int32_t to) {
        return static_cast<uint32_t>(Divide(WrapSub(to, from), div));
    };
    return {static_cast<uint32_t>(Divide(ToFixed16(WrapSub(b.x, a.x)), div)),
            {step(a.red, b.red), step(a.green, b.green), step(a.blue, b.blue)}};
}

// The whole part of a 16.16 position, floored as an arithmetic shift floors it.
int32_t Column(uint32_t fixed) {
    return FixedWhole(static_cast<int32_t>(fixed));
}

bool RowInBuffer(int64_t y) {
    return y >= 0 && y < kBufferHeight;
}

uint16_t* RowAddress(uint16_t* buffer, int64_t y) {
    return buffer + y * kBufferWidth;
}

// One span on a row inside the buffer. Ends are columns of any size; only the part inside
// columns 0 .. kBufferWidth - 1 is written, each pixel with the colour the full span gives it.
template <bool kTranslucent, class Widths>
void SpanOnRow(uint16_t* row, int32_t x0, int32_t x1, Colour c0, Colour c1) {
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(c0, c1);
    }
    if (x0 == x1) return;
    const int32_t first = std::max(x0, 0);
    const int32_t last = std::min(x1, kBufferWidth - 1);
    if (first > last) return;
    // The span's length as the 32-bit subtraction gives it (it wraps past 2^31 columns).
    const Divisor div = PrepareDivisor(WrapSub(x1, x0));
    auto step = [&](uint32_t from, uint32_t to) {
        return static_cast<uint32_t>(Divide(static_cast<int32_t>(to - from), div));
    };
    const Colour d{step(c0.red, c1.red), step(c0.green, c1.green), step(c0.blue, c1.blue)};
    const uint32_t skip = static_cast<uint32_t>(first) - static_cast<uint32_t>(x0);
    const Colour start{c0.red + skip * d.red, c0.green + skip * d.green, c0.blue + skip * d.blue};
    span::FillSpan<kTranslucent, typename Widths::Wide, typename Widths::Narrow>(
        row + first, last - first + 1, kBufferWidth - first, start, d);
}

// Draws the rows y of (firstRow .. lastRow] that lie in the buffer, with both edges advanced
// (y - firstRow) times from their starts before the row is drawn.
template <bool kTranslucent, class Widths>
void ClippedRows(uint16_t* buffer, int64_t firstRow, int64_t lastRow, const Edge& leftStart,
                 const Edge& leftStep, const Edge& rightStart, const Edge& rightStep) {
    const int64_t from = std::max<int64_t>(firstRow + 1, 0);
    const int64_t to = std::min<int64_t>(lastRow, kBufferHeight - 1);
    if (from > to) return;
    const auto k = static_cast<uint32_t>(from - firstRow);
    Edge a = Advanced(leftStart, leftStep, k);
    Edge b = Advanced(rightStart, rightStep, k);
    for (int64_t y = from;; ++y) {
        SpanOnRow<kTranslucent, Widths>(RowAddress(buffer, y), Column(a.x), Column(b.x), a.colour,
                                        b.colour);
        if (y == to) break;
        a = Advanced(a, leftStep, 1);
        b = Advanced(b, rightStep, 1);
    }
}

// v1, v2, v3 sorted by row, not all on one row.
template <bool kTranslucent, class Widths>
void ClippedTriangle(uint16_t* buffer, const TEckpunkt& v1, const TEckpunkt& v2,
                     const TEckpunkt& v3) {
    // Heights as the 32-bit subtraction gives them (the divisors), while the row ranges use the
    // true rows, so a triangle with rows far outside the buffer still steps as written.
    const Edge longStep = EdgeStep(v1, v3, WrapSub(v3.y, v1.y));
    const Edge longStart{static_cast<uint32_t>(ToFixed16(v1.x)), ColourOf(v1)};

    Edge longAtV2;       // the long edge on row V2.y
    uint32_t shortAtV2;  // the short edge's 16.16 column on row V2.y
    if (v1.y == v2.y) {
        if (RowInBuffer(v1.y)) {
            SpanOnRow<kTranslucent, Widths>(RowAddress(buffer, v1.y), v1.x, v2.x, ColourOf(v1),
                                            ColourOf(v2));
        }
        longAtV2 = longStart;
        shortAtV2 = static_cast<uint32_t>(ToFixed16(v2.x));
    } else {
        const int32_t hUpper = WrapSub(v2.y, v1.y);
        const Edge upperStep = EdgeStep(v1, v2, hUpper);
        ClippedRows<kTranslucent, Widths>(buffer, v1.y, v2.y, longStart, longStep, longStart,
                                          upperStep);
        const auto rows = static_cast<uint32_t>(hUpper);
        longAtV2 = Advanced(longStart, longStep, rows);
        shortAtV2 = longStart.x + rows * upperStep.x;
    }

    if (v2.y == v3.y) {
        // Row V2.y was the upper half's last row; it is drawn again, so a translucent
        // triangle blends it twice.
        if (RowInBuffer(v2.y)) {
            SpanOnRow<kTranslucent, Widths>(RowAddress(buffer, v2.y), v2.x, v3.x, ColourOf(v2),
                                            ColourOf(v3));
        }
        return;
    }
    // The lower edge takes V2's colours but keeps the short edge's position, with its
    // truncation shortfall.
    const Edge lowerStep = EdgeStep(v2, v3, WrapSub(v3.y, v2.y));
    ClippedRows<kTranslucent, Widths>(buffer, v2.y, v3.y, longAtV2, longStep,
                                      {shortAtV2, ColourOf(v2)}, lowerStep);
}

// ---------------------------------------------------------------------------------------------
// Triangles wholly inside the buffer, the common case: every corner in columns 1..999 and rows
// 0..799, every colour channel in 0 .. 2^22 - 1. Then no edge leaves columns 0..999 (an edge
// trails its exact position by less than 800/65536 of a pixel, so it reaches at most one column
// left of the leftmost corner and never right of the rightmost), no span is longer than the
// row, and every division fits DivideSmall. Nothing wraps, so plain int32 arithmetic steps.

bool Lean(const TEckpunkt& v1, const TEckpunkt& v2, const TEckpunkt& v3) {
    auto inside = [](const TEckpunkt& v) {
        return static_cast<uint32_t>(v.x) - 1u < static_cast<uint32_t>(kBufferWidth - 1) &&
               static_cast<uint32_t>(v.y) < static_cast<uint32_t>(kBufferHeight);
    };
    // A negative channel sets bit 31 of the union.
    const auto channels = static_cast<uint32_t>(v1.red | v1.green | v1.blue | v2.red | v2.green |
                                                v2.blue | v3.red | v3.green | v3.blue);
    return inside(v1) && inside(v2) && inside(v3) && channels < (uint32_t{1} << 22);
}

// An edge of a lean triangle: its 16.16 column and colour, two values to a 64-bit word, so that
// both edges and their steps stay in registers through the row loop. The packing is exact:
// every value an edge takes lies in 0 .. 2^26 (columns 0..999 in 16.16, channels between the
// corners' values), so adding a packed step of either sign gives the packed sums, and the
// halves of a position read back as the values themselves.
struct LeanEdge {
    int64_t xBlue;     // x * 2^32 + blue
    int64_t redGreen;  // red * 2^32 + green
};

int64_t Pack(int32_t high, int32_t low) {
    return static_cast<int64_t>(high) * (int64_t{1} << 32) + low;
}
int32_t High(int64_t packed) {
    return static_cast<int32_t>(packed >> 32);
}
int32_t Low(int64_t packed) {
    return static_cast<int32_t>(static_cast<uint32_t>(packed));
}

LeanEdge LeanEdgeAt(int32_t x, const TEckpunkt& c) {
    return {Pack(ToFixed16(x), c.blue), Pack(c.red, c.green)};
}

LeanEdge LeanStep(const TEckpunkt& from, const TEckpunkt& to, int32_t height) {
    const uint64_t m = kSmallReciprocals[static_cast<size_t>(height)];
    return {Pack(DivideSmall(ToFixed16(to.x - from.x), m), DivideSmall(to.blue - from.blue, m)),
            Pack(DivideSmall(to.red - from.red, m), DivideSmall(to.green - from.green, m))};
}

void LeanAdvance(LeanEdge& e, const LeanEdge& step) {
    e.xBlue += step.xBlue;
    e.redGreen += step.redGreen;
}

// The span between two edges on one row, first end a, second end b. The left end is chosen
// by selects rather than a branch, as rows of small triangles are too few to learn it.
template <bool kTranslucent, class Widths>
void LeanSpan(uint16_t* row, const LeanEdge& a, const LeanEdge& b) {
    const int32_t xa = FixedWhole(High(a.xBlue)), xb = FixedWhole(High(b.xBlue));
    const bool swap = xa > xb;
    const LeanEdge left = swap ? b : a;
    const LeanEdge right = swap ? a : b;
    const int32_t x0 = swap ? xb : xa;
    const int32_t n = swap ? xa - xb : xb - xa;
    if (n == 0) return;
    const uint64_t m = kSmallReciprocals[static_cast<size_t>(n)];
    const int32_t red = High(left.redGreen), green = Low(left.redGreen), blue = Low(left.xBlue);
    const Colour start{static_cast<uint32_t>(red), static_cast<uint32_t>(green),
                       static_cast<uint32_t>(blue)};
    const Colour step{static_cast<uint32_t>(DivideSmall(High(right.redGreen) - red, m)),
                      static_cast<uint32_t>(DivideSmall(Low(right.redGreen) - green, m)),
                      static_cast<uint32_t>(DivideSmall(Low(right.xBlue) - blue, m))};
    span::FillSpan<kTranslucent, typename Widths::Wide, typename Widths::Narrow>(
        row + x0, n + 1, kBufferWidth - x0, start, step);
}

// rows rows from row on: both edges stepped, then the span from a to b drawn.
template <bool kTranslucent, class Widths>
void LeanRows(uint16_t* row, int32_t rows, LeanEdge& a, const LeanEdge& aStep, LeanEdge& b,
              const LeanEdge& bStep) {
    for (int32_t k = 0; k < rows; ++k) {
        LeanAdvance(a, aStep);
        LeanAdvance(b, bStep);
        LeanSpan<kTranslucent, Widths>(row, a, b);
        row += kBufferWidth;
    }
}

// v1, v2, v3 sorted by row, not all on one row.
template <bool kTranslucent, class Widths>
void LeanTriangle(uint16_t* buffer, const TEckpunkt& v1, const TEckpunkt& v2, const TEckpunkt& v3) {
    // Every row's leftmost pixel is fetched ahead, so that the rows' cache misses overlap.
    const int32_t left = std::min({v1.x, v2.x, v3.x}) - 1;
    for (int32_t y = v1.y; y <= v3.y; ++y) __builtin_prefetch(buffer + y * kBufferWidth + left, 1);
    const LeanEdge longStep = LeanStep(v1, v3, v3.y - v1.y);
    LeanEdge longEdge = LeanEdgeAt(v1.x, v1);
    int32_t shortX;  // the short edge's 16.16 column on row V2.y
    if (v1.y == v2.y) {
        LeanSpan<kTranslucent, Widths>(buffer + v1.y * kBufferWidth, longEdge,
                                       LeanEdgeAt(v2.x, v2));
        shortX = ToFixed16(v2.x);
    } else {
        const int32_t hUpper = v2.y - v1.y;
        LeanEdge upper = longEdge;
        LeanRows<kTranslucent, Widths>(buffer + (v1.y + 1) * kBufferWidth, hUpper, longEdge,
                                       longStep, upper, LeanStep(v1, v2, hUpper));
        shortX = High(upper.xBlue);
    }
    if (v2.y == v3.y) {
        // Drawn a second time: a translucent triangle blends its bottom row twice.
        LeanSpan<kTranslucent, Widths>(buffer + v2.y * kBufferWidth, LeanEdgeAt(v2.x, v2),
                                       LeanEdgeAt(v3.x, v3));
        return;
    }
    const int32_t hLower = v3.y - v2.y;
    LeanEdge lower = LeanEdgeAt(v2.x, v2);
    lower.xBlue = Pack(shortX, v2.blue);
    LeanRows<kTranslucent, Widths>(buffer + (v2.y + 1) * kBufferWidth, hLower, longEdge, longStep,
                                   lower, LeanStep(v2, v3, hLower));
}

// ---------------------------------------------------------------------------------------------
// Entry points, one per instruction set and blend mode. Each has everything below it inlined
// (flatten), so the whole triangle, down to the pixel loops, is compiled for that one set.

// The corners ordered by row; false when all three share a row (nothing to draw). Equal rows
// exchange too; the order of the three steps decides which corner is V1. The steps exchange
// pointers, so no corner is copied.
bool SortByRow(const TEckpunkt*& v1, const TEckpunkt*& v2, const TEckpunkt*& v3) {
    auto compareExchange = [](const TEckpunkt*& first, const TEckpunkt*& second) {
        const bool exchange = first->y >= second->y;
        const TEckpunkt* low = exchange ? second : first;
        second = exchange ? first : second;
        first = low;
    };
    compareExchange(v1, v2);
    compareExchange(v1, v3);
    compareExchange(v2, v3);
    return v1->y != v3->y;
}

template <bool kTranslucent, class Widths>
void Triangle(uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c) {
    const TEckpunkt *v1 = &a, *v2 = &b, *v3 = &c;
    if (!SortByRow(v1, v2, v3)) return;
    if (Lean(*v1, *v2, *v3)) return LeanTriangle<kTranslucent, Widths>(buffer, *v1, *v2, *v3);
    ClippedTriangle<kTranslucent, Widths>(buffer, *v1, *v2, *v3);
}

template <bool kTranslucent, class Widths>
void Span(uint16_t* buffer, int32_t x0, int32_t x1, int32_t y, Colour c0, Colour c1) {
    if (RowInBuffer(y)) SpanOnRow<kTranslucent, Widths>(RowAddress(buffer, y), x0, x1, c0, c1);
}

using TriangleEntry = void (*)(uint16_t*, const TEckpunkt&, const TEckpunkt&, const TEckpunkt&);
using SpanEntry = void (*)(uint16_t*, int32_t, int32_t, int32_t, Colour, Colour);

// Index 0 opaque, 1 translucent.
struct Entries {
    TriangleEntry triangle[2];
    SpanEntry span[2];
};

// The vector widths of an instruction set: long spans in blocks of 2 * Wide::kLanes pixels,
// short ones in one block of 2 * Narrow::kLanes.
template <class WideWidth, class NarrowWidth>
struct Widths {
    using Wide = WideWidth;
    using Narrow = NarrowWidth;
};
using EightLanes = Widths<span::Width8, span::Width4>;
using SixteenLanes = Widths<span::Width16, span::Width4>;

#define VUMO_RASTER_ENTRIES(Name, Attributes, W)                                              \
    template <bool kTranslucent>                                                              \
    [[gnu::flatten]] Attributes void Name##Triangle(uint16_t* buffer, const TEckpunkt& a,     \
                                                    const TEckpunkt& b, const TEckpunkt& c) { \
        Triangle<kTranslucent, W>(buffer, a, b, c);                                           \
    }                                                                                         \
    template <bool kTranslucent>                                                              \
    [[gnu::flatten]] Attributes void Name##Span(uint16_t* buffer, int32_t x0, int32_t x1,     \
                                                int32_t y, Colour c0, Colour c1) {            \
        Span<kTranslucent, W>(buffer, x0, x1, y, c0, c1);                                     \
    }                                                                                         \
    constexpr Entries k##Name{{Name##Triangle<false>, Name##Triangle<true>},                  \
                              {Name##Span<false>, Name##Span<true>}};

VUMO_RASTER_ENTRIES(Portable, , EightLanes)
#if defined(__x86_64__) || defined(__i386__)
#define VUMO_HAVE_X86_VECTORS 1
VUMO_RASTER_ENTRIES(Avx2, __attribute__((target("avx2"))), EightLanes)
VUMO_RASTER_ENTRIES(Avx512, __attribute__((target("avx2,avx512f,avx512bw,avx512vl"))), SixteenLanes)
#endif
#undef VUMO_RASTER_ENTRIES

const Entries& EntriesFor(RasterIsa isa) {
#ifdef VUMO_HAVE_X86_VECTORS
    if (RasterIsaSupported(isa)) {
        if (isa == RasterIsa::kAvx512) return kAvx512;
        if (isa == RasterIsa::kAvx2) return kAvx2;
    }
#endif
    return kPortable;
}

const Entries& Best() {
    static const Entries& best = EntriesFor(BestRasterIsa());
    return best;
}

Colour ColourOf(int32_t red, int32_t green, int32_t blue) {
    return ColourOf(TEckpunkt{0, 0, red, green, blue});
}

}  // namespace

bool RasterIsaSupported(RasterIsa isa) {
    switch (isa) {
        case RasterIsa::kPortable:
            return true;
#ifdef VUMO_HAVE_X86_VECTORS
        case RasterIsa::kAvx2:
            return __builtin_cpu_supports("avx2");
        case RasterIsa::kAvx512:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#endif
        default:
            return false;
    }
}

RasterIsa BestRasterIsa() {
    static const RasterIsa best = [] {
        RasterIsa chosen = RasterIsa::kPortable;
        for (const RasterIsa isa : kRasterIsas) {
            if (RasterIsaSupported(isa)) chosen = isa;
        }
        return chosen;
    }();
    return best;
}

void DrawSpan(uint16_t* buffer, int32_t x0, int32_t x1, int32_t y, int32_t red0, int32_t red1,
              int32_t green0, int32_t green1, int32_t blue0, int32_t blue1, uint8_t translucent) {
    Best().span[translucent != 0](buffer, x0, x1, y, ColourOf(red0, green0, blue0),
                                  ColourOf(red1, green1, blue1));
}

void DrawTriangle(uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent) {
    Best().triangle[translucent != 0](buffer, a, b, c);
}

void DrawSpanWith(RasterIsa isa, uint16_t* buffer, int32_t x0, int32_t x1, int32_t y, int32_t red0,
                  int32_t red1, int32_t green0, int32_t green1, int32_t blue0, int32_t blue1,
                  uint8_t translucent) {
    EntriesFor(isa).span[translucent != 0](buffer, x0, x1, y, ColourOf(red0, green0, blue0),
                                           ColourOf(red1, green1, blue1));
}

void DrawTriangleWith(RasterIsa isa, uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b,
                      const TEckpunkt& c, uint8_t translucent) {
    EntriesFor(isa).triangle[translucent != 0](buffer, a, b, c);
}

}  // namespace vumo
