#include "render/raster.h"

#include <algorithm>
#include <utility>

#include "geometry/numeric.h"
#include "render/raster_variants.h"
#include "render/reciprocal.h"
#include "render/span_fill.h"
#include "render/span_kernel_sets.h"

namespace vumo {
namespace {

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

void Advance(Edge& e, const Edge& step) {
    e.x += step.x;
    e.colour.red += step.colour.red;
    e.colour.green += step.colour.green;
    e.colour.blue += step.colour.blue;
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

// One span on an already validated row. Ends are columns of any size; only the part inside
// columns 0 .. kBufferWidth - 1 is written, each pixel with the colour the full span gives it.
template <bool kTranslucent>
[[gnu::always_inline]] inline void SpanOnRow(uint16_t* row, int32_t x0, int32_t x1, Colour c0,
                                             Colour c1, bool wideLoops) {
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(c0, c1);
    }
    if (x0 == x1) return;
    const int32_t first = std::max(x0, 0);
    const int32_t last = std::min(x1, kBufferWidth - 1);
    if (first > last) return;

    // The span length in 32-bit arithmetic: it wraps only for spans longer than 2^31, which
    // no triangle produces (its span ends are 16.16 whole parts).
    const Divisor div =
        PrepareDivisor(static_cast<int32_t>(static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0)));
    auto step = [&](uint32_t from, uint32_t to) {
        return static_cast<uint32_t>(Divide(static_cast<int32_t>(to - from), div));
    };
    const Colour d{step(c0.red, c1.red), step(c0.green, c1.green), step(c0.blue, c1.blue)};

    const uint32_t skip = static_cast<uint32_t>(first) - static_cast<uint32_t>(x0);
    const Colour start{c0.red + skip * d.red, c0.green + skip * d.green, c0.blue + skip * d.blue};
    const int32_t count = last - first + 1;
    uint16_t* out = row + first;
    const int32_t room = kBufferWidth - first;
    // Vector loops pay off for every span when a whole block fits in the row; the plain loop
    // is kept for short spans on processors without them.
    const bool wide = count >= kWideBlock || wideLoops;
    if constexpr (kTranslucent) {
        if (wide) return FillTranslucentWide(out, count, room, start, d);
        FillTranslucentShort(out, count, start, d);
    } else {
        if (wide) return FillOpaqueWide(out, count, room, start, d);
        FillOpaqueShort(out, count, start, d);
    }
}

bool RowInBuffer(int64_t y) {
    return y >= 0 && y < kBufferHeight;
}

uint16_t* RowAddress(uint16_t* buffer, int64_t y) {
    return buffer + y * kBufferWidth;
}

// Draws the rows y of (firstRow .. lastRow] that lie in the buffer, with both edges advanced
// (y - firstRow) times from their starts before the row is drawn.
template <bool kTranslucent>
void DrawRows(uint16_t* buffer, int64_t firstRow, int64_t lastRow, const Edge& leftStart,
              const Edge& leftStep, const Edge& rightStart, const Edge& rightStep, bool wideLoops) {
    const int64_t from = std::max<int64_t>(firstRow + 1, 0);
    const int64_t to = std::min<int64_t>(lastRow, kBufferHeight - 1);
    if (from > to) return;
    const uint32_t k = static_cast<uint32_t>(from - firstRow);
    Edge a = Advanced(leftStart, leftStep, k);
    Edge b = Advanced(rightStart, rightStep, k);
    for (int64_t y = from;; ++y) {
        SpanOnRow<kTranslucent>(RowAddress(buffer, y), Column(a.x), Column(b.x), a.colour, b.colour,
                                wideLoops);
        if (y == to) break;
        Advance(a, leftStep);
        Advance(b, rightStep);
    }
}

// Any triangle, clipped to the buffer row by row; v1, v2, v3 sorted by row, not all on one row.
template <bool kTranslucent>
void ClippedTriangle(uint16_t* buffer, const TEckpunkt& v1, const TEckpunkt& v2,
                     const TEckpunkt& v3, bool wideLoops) {
    // Heights as the 32-bit subtraction gives them (the divisors), while the row ranges use the
    // true rows, so a triangle with rows far outside the buffer still steps as written.
    const int32_t hLong = WrapSub(v3.y, v1.y);
    const Edge longStep = EdgeStep(v1, v3, hLong);
    const Edge longStart{static_cast<uint32_t>(ToFixed16(v1.x)), ColourOf(v1)};

    Edge longAtV2;       // the long edge on row V2.y
    uint32_t shortAtV2;  // the short edge's 16.16 column on row V2.y
    if (v1.y == v2.y) {
        if (RowInBuffer(v1.y)) {
            SpanOnRow<kTranslucent>(RowAddress(buffer, v1.y), v1.x, v2.x, ColourOf(v1),
                                    ColourOf(v2), wideLoops);
        }
        longAtV2 = longStart;
        shortAtV2 = static_cast<uint32_t>(ToFixed16(v2.x));
    } else {
        const int32_t hUpper = WrapSub(v2.y, v1.y);
        const Edge upperStep = EdgeStep(v1, v2, hUpper);
        DrawRows<kTranslucent>(buffer, v1.y, v2.y, longStart, longStep, longStart, upperStep,
                               wideLoops);
        const uint32_t rows = static_cast<uint32_t>(hUpper);
        longAtV2 = Advanced(longStart, longStep, rows);
        shortAtV2 = longStart.x + rows * upperStep.x;
    }

    if (v2.y == v3.y) {
        // Row V2.y was the upper half's last row; it is drawn again, so a translucent
        // triangle blends it twice.
        if (RowInBuffer(v2.y)) {
            SpanOnRow<kTranslucent>(RowAddress(buffer, v2.y), v2.x, v3.x, ColourOf(v2),
                                    ColourOf(v3), wideLoops);
        }
        return;
    }
    // The lower edge takes V2's colours but keeps the short edge's position, with its
    // truncation shortfall.
    const int32_t hLower = WrapSub(v3.y, v2.y);
    const Edge lowerStep = EdgeStep(v2, v3, hLower);
    const Edge lowerStart{shortAtV2, ColourOf(v2)};
    DrawRows<kTranslucent>(buffer, v2.y, v3.y, longAtV2, longStep, lowerStart, lowerStep,
                           wideLoops);
}

// The conditions of the lean row loop (see span_kernels.h): corners in columns 1..999 and rows
// 0..799, colour channels in 0 .. 2^22 - 1 (a negative channel sets bit 31 of the union).
bool Lean(const TEckpunkt& v1, const TEckpunkt& v2, const TEckpunkt& v3) {
    auto inside = [](const TEckpunkt& v) {
        return static_cast<uint32_t>(v.x) - 1u < static_cast<uint32_t>(kBufferWidth - 1) &&
               static_cast<uint32_t>(v.y) < static_cast<uint32_t>(kBufferHeight);
    };
    const auto channels = static_cast<uint32_t>(v1.red | v1.green | v1.blue | v2.red | v2.green |
                                                v2.blue | v3.red | v3.green | v3.blue);
    return inside(v1) && inside(v2) && inside(v3) && channels < (uint32_t{1} << 22);
}

// The corners ordered by row into v1, v2, v3; false when all three share a row (nothing to
// draw). Equal rows exchange too; the order of the three steps decides which corner is V1. The
// steps exchange pointers, so no corner is copied. (A branch-free form with masks measured
// slower: it puts the compares ahead of every load of the corners.)
[[gnu::always_inline]] inline bool SortByRow(const TEckpunkt& a, const TEckpunkt& b,
                                             const TEckpunkt& c, const TEckpunkt*& v1,
                                             const TEckpunkt*& v2, const TEckpunkt*& v3) {
    v1 = &a;
    v2 = &b;
    v3 = &c;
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

// One whole triangle per instruction set, with its lean loop inlined: sorted, then drawn by
// the lean loop when it allows, by the general loop otherwise.
template <bool kTranslucent>
void BaselineTriangle(uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b,
                      const TEckpunkt& c) {
    const TEckpunkt *v1, *v2, *v3;
    if (!SortByRow(a, b, c, v1, v2, v3)) return;
    if (!Lean(*v1, *v2, *v3)) return ClippedTriangle<kTranslucent>(buffer, *v1, *v2, *v3, false);
    baseline::LeanTriangle<kTranslucent>(buffer, *v1, *v2, *v3);
}

#ifdef VUMO_HAVE_VECTOR_KERNELS
template <bool kTranslucent>
VUMO_AVX2_TARGET void Avx2Triangle(uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b,
                                   const TEckpunkt& c) {
    const TEckpunkt *v1, *v2, *v3;
    if (!SortByRow(a, b, c, v1, v2, v3)) return;
    if (!Lean(*v1, *v2, *v3)) return ClippedTriangle<kTranslucent>(buffer, *v1, *v2, *v3, true);
    avx2::LeanTriangle<kTranslucent>(buffer, *v1, *v2, *v3);
}

template <bool kTranslucent>
VUMO_AVX512_TARGET void Avx512Triangle(uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b,
                                       const TEckpunkt& c) {
    const TEckpunkt *v1, *v2, *v3;
    if (!SortByRow(a, b, c, v1, v2, v3)) return;
    if (!Lean(*v1, *v2, *v3)) return ClippedTriangle<kTranslucent>(buffer, *v1, *v2, *v3, true);
    avx512::LeanTriangle<kTranslucent>(buffer, *v1, *v2, *v3);
}
#endif

using TriangleFunction = void (*)(uint16_t*, const TEckpunkt&, const TEckpunkt&, const TEckpunkt&);

struct TriangleFunctions {
    TriangleFunction opaque;
    TriangleFunction translucent;
};

TriangleFunctions TriangleFunctionsFor(VectorIsa isa) {
    switch (isa) {
#ifdef VUMO_HAVE_VECTOR_KERNELS
        case VectorIsa::kAvx512:
            return {Avx512Triangle<false>, Avx512Triangle<true>};
        case VectorIsa::kAvx2:
            return {Avx2Triangle<false>, Avx2Triangle<true>};
#endif
        default:
            return {BaselineTriangle<false>, BaselineTriangle<true>};
    }
}

}  // namespace

void DrawSpan(uint16_t* buffer, int32_t x0, int32_t x1, int32_t y, int32_t red0, int32_t red1,
              int32_t green0, int32_t green1, int32_t blue0, int32_t blue1, uint8_t translucent) {
    if (!RowInBuffer(y)) return;
    const Colour c0 = ColourOf({0, 0, red0, green0, blue0});
    const Colour c1 = ColourOf({0, 0, red1, green1, blue1});
    if (translucent != 0) {
        SpanOnRow<true>(RowAddress(buffer, y), x0, x1, c0, c1, WideLoopsPreferred());
    } else {
        SpanOnRow<false>(RowAddress(buffer, y), x0, x1, c0, c1, WideLoopsPreferred());
    }
}

void DrawTriangleWith(VectorIsa isa, uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b,
                      const TEckpunkt& c, uint8_t translucent) {
    const TriangleFunctions functions = TriangleFunctionsFor(isa);
    (translucent != 0 ? functions.translucent : functions.opaque)(buffer, a, b, c);
}

void DrawTriangle(uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent) {
    static const TriangleFunctions best = TriangleFunctionsFor(BestVectorIsa());
    (translucent != 0 ? best.translucent : best.opaque)(buffer, a, b, c);
}

}  // namespace vumo
