#pragma once
// The spans of a triangle wholly inside the buffer, set up a vector's lanes of rows at a time side
// by side: where each row's span starts, how many pixels it has, its first colour and its colour
// step. Small triangles spend most of their time here rather than in the pixel loops, and every
// row's set-up is independent of the others' once an edge's position on row t is taken as
// start + t * step (what t repeated additions give). Written with the compiler's generic vector
// types, like span_fill.h, and always inlined, so raster.cpp lowers it to each instruction set.

#include <cstdint>

#include "render/span_fill.h"

#define VUMO_ROWS_INLINE [[gnu::always_inline]] inline

namespace vumo::rows {

// A triangle edge's 16.16 column and colour channels, or their per-row steps.
struct EdgeValues {
    int32_t x = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// The edges of a triangle for its rows t = 1 .. height below its top corner: the long edge
// from the top corner, and on the other side the upper edge for rows t <= split and the lower
// edge, stepped t - split times from its start, below.
struct TriangleEdges {
    EdgeValues longStart, longStep;
    EdgeValues upperStart, upperStep;
    EdgeValues lowerStart, lowerStep;
    int32_t split = 0;
};

// The spans of one batch of W::kLanes rows, lane i for row t = first + i, with the channels
// raised. A span with no pixels has count 0.
template <class W>
struct RowSpans {
    typename W::S32 x0, count;
    typename W::S32 red, green, blue;
    typename W::S32 redStep, greenStep, blueStep;
};

// Division truncating toward zero, lane by lane, through doubles: exact for every 32-bit
// numerator n and divisor d >= 1. The reciprocal is taken a little high, r = (1 + 2^-40) / d,
// so that after the two roundings (each at most 2^-53 relative) the product p = n * r lies
// beyond n / d, away from zero, by less than |n / d| * 2^-39 <= 2^-8 / d. A quotient that is a
// whole number k therefore truncates to k; any other lies at least 1 / d short of the next
// whole number, which the excess cannot reach. So truncating p gives the exact quotient.
inline constexpr double kNudgedOne = 1.0 + 0x1p-40;

// Ints and Doubles are vector types of the same number of lanes.
template <class Ints, class Doubles>
VUMO_ROWS_INLINE void DivideTruncated(const Ints& numerator, const Doubles& reciprocal,
                                      Ints& quotient) {
    quotient =
        __builtin_convertvector(__builtin_convertvector(numerator, Doubles) * reciprocal, Ints);
}

// The per-row step of an edge from a to b over height rows (height >= 1): each value's
// difference divided by the height, truncated toward zero, with reciprocal = kNudgedOne / height.
VUMO_ROWS_INLINE EdgeValues EdgeStep(const EdgeValues& a, const EdgeValues& b, double reciprocal) {
    using Quad = int32_t __attribute__((vector_size(16)));
    using QuadDoubles = double __attribute__((vector_size(32)));
    Quad from, to, step;
    __builtin_memcpy(&from, &a, sizeof from);
    __builtin_memcpy(&to, &b, sizeof to);
    DivideTruncated(to - from, QuadDoubles{} + reciprocal, step);
    EdgeValues out;
    __builtin_memcpy(static_cast<void*>(&out), &step, sizeof out);
    return out;
}

// The spans of rows first .. first + W::kLanes - 1 (first >= 1) of a triangle whose edge
// values lie in 0 .. 2^26 on its rows, as they do when its corners are inside the buffer with
// channels in 0 .. 2^22 - 1. Lanes past its last row hold the edges carried on, at most 15
// steps (each at most 2^26) further, so nothing overflows there either; they are not drawn.
template <class W>
VUMO_ROWS_INLINE void SetUpRows(const TriangleEdges& e, int32_t first, RowSpans<W>& out) {
    using Lanes = typename W::S32;
    Lanes t;
    span::LoadTable(t, span::kLaneIndex);
    t += first;
    // The long edge is end a, the upper or lower edge end b.
    const Lanes upper = t <= e.split;
    const Lanes k = upper ? t : t - e.split;
#define VUMO_ALONG(field) (e.longStart.field + t * e.longStep.field)
#define VUMO_OTHER(field)                                                    \
    ((upper ? Lanes{} + e.upperStart.field : Lanes{} + e.lowerStart.field) + \
     k * (upper ? Lanes{} + e.upperStep.field : Lanes{} + e.lowerStep.field))
    const Lanes xa = VUMO_ALONG(x) >> 16, xb = VUMO_OTHER(x) >> 16;
    const Lanes redA = VUMO_ALONG(red), greenA = VUMO_ALONG(green), blueA = VUMO_ALONG(blue);
    const Lanes redB = VUMO_OTHER(red), greenB = VUMO_OTHER(green), blueB = VUMO_OTHER(blue);
#undef VUMO_ALONG
#undef VUMO_OTHER

    // The span runs from the left end to the right one; equal ends draw nothing.
    const Lanes swap = xa > xb;
    const Lanes n = swap ? xa - xb : xb - xa;
    out.x0 = swap ? xb : xa;
    out.count = n == 0 ? 0 : n + 1;
    const Lanes red = swap ? redB : redA, green = swap ? greenB : greenA;
    out.blue = swap ? blueB : blueA;
    const typename W::F64 reciprocal =
        kNudgedOne / __builtin_convertvector(n == 0 ? 1 : n, typename W::F64);
    DivideTruncated((swap ? redA : redB) - red, reciprocal, out.redStep);
    DivideTruncated((swap ? greenA : greenB) - green, reciprocal, out.greenStep);
    DivideTruncated((swap ? blueA : blueB) - out.blue, reciprocal, out.blueStep);
    // Raised as the pixel loops take them (span::Raised).
    out.red = red << 11;
    out.redStep <<= 11;
    out.green = green << 5;
    out.greenStep <<= 5;
}

// Lanes i and i + 1 of v across the low and the high half: one permutation with GCC (pick holds
// i in the low half and i + 1 in the high one); clang, which has no variable shuffle for these
// types, broadcasts and blends.
template <class W>
VUMO_ROWS_INLINE void PickPair(const typename W::S32& v, [[maybe_unused]] int32_t i,
                               const typename W::S32& pick, typename W::U32& out) {
#if defined(__clang__)
    using Lanes = typename W::S32;
    out = (typename W::U32)(pick == i ? Lanes{} + v[i] : Lanes{} + v[i + 1]);
#else
    out = (typename W::U32)__builtin_shuffle(v, pick);
#endif
}

// The rows of a batch whose spans each fit half a block of W (W::kLanes pixels), two rows to a
// vector: row i in the low half, row i + 1 in the high half, their values taken from the
// batch's lanes. count is the number of rows (1 .. W::kLanes), the first at row, the next
// rowStride pixels further on. An odd last row is paired with the lane after it, whose pixels
// go to the last row's own block before that row's own are written over them.
template <bool kTranslucent, class W>
VUMO_ROWS_INLINE void FillRowPairs(uint16_t* row, int32_t rowStride, int32_t count,
                                   const RowSpans<W>& spans) {
    using Lanes = typename W::S32;
    Lanes lane;
    span::LoadTable(lane, span::kLaneIndex);
    const Lanes lowHalf = (lane - W::kLanes / 2) >> 31;
    // The even pixel of each lane, counted from its half's first.
    const auto index = (typename W::U32)((lane + lane) & (W::kLanes - 1));
    // Each 16-bit half of a lane holds the count, for the comparison with the pixel index.
    const Lanes countWords = spans.count | (spans.count << 16);
    Lanes pick = lowHalf + 1;  // 0 in the low half, 1 in the high half
    for (int32_t i = 0; i < count; i += 2, pick += 2, row += 2 * rowStride) {
        uint16_t* a = row + spans.x0[i];
        uint16_t* b = i + 1 < count ? row + rowStride + spans.x0[i + 1] : a;
        span::EvenLanes<W> step, even;
        PickPair<W>(spans.redStep, i, pick, step.red);
        PickPair<W>(spans.greenStep, i, pick, step.green);
        PickPair<W>(spans.blueStep, i, pick, step.blue);
        PickPair<W>(spans.red, i, pick, even.red);
        PickPair<W>(spans.green, i, pick, even.green);
        PickPair<W>(spans.blue, i, pick, even.blue);
        even.red += index * step.red;
        even.green += index * step.green;
        even.blue += index * step.blue;
        typename W::U32 counts;
        PickPair<W>(countWords, i, pick, counts);
        span::FillTwoBlocks<kTranslucent, W>(a, b, even, step, (typename W::S16)counts);
    }
}

}  // namespace vumo::rows

#undef VUMO_ROWS_INLINE
