#pragma once
// The pixel loop of a span: opaque writes and 50% blends of a Gouraud-stepped colour, a block
// of pixels at a time. With row_batch.h (the rows' set-up), this is the rasterizer's vector
// code. It is written once, with the compiler's generic vector types, and lowered by the
// compiler to the instruction set of the function it is inlined into: raster.cpp inlines it
// into one entry point per instruction set (RasterIsa), so the same lines become SSE2, AVX2 or
// AVX-512 code. Everything here is always inlined.
//
// Pixel i of a span takes the colour start + i * step (16.16 per channel, modulo 2^32), exactly
// what i repeated additions give, so that the pixels of a block can be computed side by side.
// Every channel value of a span's pixels must lie in 0 .. 2^21 - 1 (red, blue) or 0 .. 2^22 - 1
// (green), as the shader makes them; raster.cpp draws spans with others pixel by pixel.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#define VUMO_SPAN_INLINE [[gnu::always_inline]] inline

namespace vumo {

// Colour channels in 16.16 fixed point; all arithmetic on them wraps modulo 2^32.
struct Colour {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

namespace span {

// Vector types of one width: kLanes 32-bit lanes, each holding two neighbouring pixels (the
// even one in its low half, the odd one in its high half, as memory holds them), so that a
// block of 2 * kLanes pixels is computed without any narrowing. Half has half the lanes.
struct Width4 {
    using U32 = uint32_t __attribute__((vector_size(16)));
    using S16 = int16_t __attribute__((vector_size(16)));
    using S32 = int32_t __attribute__((vector_size(16)));
    using F64 = double __attribute__((vector_size(32)));
    static constexpr int32_t kLanes = 4;
};
struct Width8 {
    using Half = Width4;
    using U32 = uint32_t __attribute__((vector_size(32)));
    using S16 = int16_t __attribute__((vector_size(32)));
    using S32 = int32_t __attribute__((vector_size(32)));
    using F64 = double __attribute__((vector_size(64)));
    static constexpr int32_t kLanes = 8;
};
struct Width16 {
    using Half = Width8;
    using U32 = uint32_t __attribute__((vector_size(64)));
    using S16 = int16_t __attribute__((vector_size(64)));
    using S32 = int32_t __attribute__((vector_size(64)));
    using F64 = double __attribute__((vector_size(128)));
    static constexpr int32_t kLanes = 16;
};

// A vector from the first entries of a table.
template <class Vector, class T>
VUMO_SPAN_INLINE void LoadTable(Vector& v, const T* table) {
    std::memcpy(&v, table, sizeof v);
}

inline constexpr int32_t kLaneIndex[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr int16_t kWordIndex[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                           11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The channels of the even pixels 0, 2, 4, ... of a block, one per lane.
template <class W>
struct EvenLanes {
    typename W::U32 red, green, blue;
};

// out from the lanes of a and b that I names, b's numbered on from a's.
template <class V, class Out, std::size_t... I>
VUMO_SPAN_INLINE void Shuffle(const V& a, const V& b, Out& out, std::index_sequence<I...>) {
    out = __builtin_shufflevector(a, b, I...);
}

// The upper 16 bits of a channel of each lane's even pixel, in the lane's low half, and of its
// odd pixel, in the high half; I numbers the words of a vector.
template <class W, std::size_t... I>
VUMO_SPAN_INLINE void UpperHalves(const typename W::U32& even, const typename W::U32& odd,
                                  typename W::U32& pairs, std::index_sequence<I...>) {
    using S16 = typename W::S16;
    pairs = (typename W::U32)__builtin_shufflevector((S16)(even >> 16), (S16)odd,
                                                     (I % 2 ? I + sizeof...(I) : I)...);
}

// The pixel pairs of one block: opaque, or blended over the pairs in pairs. The channels come
// raised (see Raised), so that the upper 16 bits of each hold its whole part in its field's
// place in a pixel, with the fraction below it and nothing above. A blend takes the floor of
// the mean of each field of the opaque pixel and of the pixel below (the rules' mean of the
// fractional source and the pixel floors to the same): their common bits plus half the bits in
// which they differ, each field's lowest dropped so that none moves into the field below.
template <bool kTranslucent, class W, class Step>
VUMO_SPAN_INLINE void Pairs(const EvenLanes<W>& even, const Step& step, typename W::U32& pairs) {
    using U32 = typename W::U32;
    constexpr auto kWords = std::make_index_sequence<2 * W::kLanes>{};
    U32 red, green, blue;
    UpperHalves<W>(even.red, even.red + step.red, red, kWords);
    UpperHalves<W>(even.green, even.green + step.green, green, kWords);
    UpperHalves<W>(even.blue, even.blue + step.blue, blue, kWords);
    const U32 opaque = (red & 0xF800F800u) | (green & 0x07E007E0u) | blue;
    if constexpr (kTranslucent) {
        pairs = (opaque & pairs) + (((opaque ^ pairs) & 0xF7DEF7DEu) >> 1);
    } else {
        pairs = opaque;
    }
}

// The pixel pairs of a block computed over old, with those at word positions from count on
// put back as they were.
template <bool kTranslucent, class W, class Step>
VUMO_SPAN_INLINE void Masked(const EvenLanes<W>& even, const Step& step,
                             const typename W::S16& words, const typename W::S16& count,
                             const typename W::U32& old, typename W::U32& pairs) {
    pairs = old;
    Pairs<kTranslucent, W>(even, step, pairs);
    const auto inside = (typename W::U32)(words < count);
    pairs = (pairs & inside) | (old & ~inside);
}

// One block of 2 * W::kLanes pixels from out, of which the first count (0 .. 2 * W::kLanes)
// are the span's, starting with colour c and advancing by step; the others are put back as
// they were. The row must have room for the whole block.
template <bool kTranslucent, class W>
VUMO_SPAN_INLINE void FillOneBlock(uint16_t* out, int32_t count, const EvenLanes<W>& even,
                                   Colour step) {
    typename W::U32 old, pairs;
    typename W::S16 words;
    std::memcpy(&old, out, sizeof old);
    LoadTable(words, kWordIndex);
    Masked<kTranslucent, W>(even, step, words, typename W::S16{} + static_cast<int16_t>(count), old,
                            pairs);
    std::memcpy(out, &pairs, sizeof pairs);
}

template <class W>
VUMO_SPAN_INLINE EvenLanes<W> EvenLanesOf(Colour c, Colour step) {
    typename W::U32 index;
    LoadTable(index, kLaneIndex);
    index += index;
    return {c.red + index * step.red, c.green + index * step.green, c.blue + index * step.blue};
}

// count pixels from out (count >= 0) in blocks of 2 * W::kLanes, starting with colour c and
// advancing by step. room is the number of pixels from out to the end of its row (room >=
// count). The last, partial block is computed whole and written with the pixels beyond the
// span put back as they were, when the row has room for the whole block.
template <bool kTranslucent, class W>
VUMO_SPAN_INLINE void FillBlocks(uint16_t* out, int32_t count, int32_t room, Colour c,
                                 Colour step) {
    using U32 = typename W::U32;
    constexpr int32_t kPixels = 2 * W::kLanes;
    EvenLanes<W> even = EvenLanesOf<W>(c, step);
    for (; count > kPixels; count -= kPixels, room -= kPixels, out += kPixels) {
        U32 pairs{};
        if constexpr (kTranslucent) std::memcpy(&pairs, out, sizeof pairs);
        Pairs<kTranslucent, W>(even, step, pairs);
        std::memcpy(out, &pairs, sizeof pairs);
        even.red += step.red * kPixels;
        even.green += step.green * kPixels;
        even.blue += step.blue * kPixels;
    }
    if (room >= kPixels) return FillOneBlock<kTranslucent, W>(out, count, even, step);
    // Too near the row's end for a whole block: only the span's own pixels are read and written.
    const auto bytes = static_cast<size_t>(count) * sizeof(uint16_t);
    U32 pairs{};
    std::memcpy(&pairs, out, bytes);
    Pairs<kTranslucent, W>(even, step, pairs);
    std::memcpy(out, &pairs, bytes);
}

// Spans take their channels raised: red by 11 bits, green by 5, so that the whole parts sit at
// bits 27-31, 21-26 and 16-20, their fields in the upper pixel of a pair. A left shift commutes
// with addition modulo 2^32, so raised channels step exactly as the channels do.
VUMO_SPAN_INLINE Colour Raised(Colour c) {
    return {c.red << 11, c.green << 5, c.blue};
}

// The pixel loop of a span, with vectors of Wide::kLanes lanes for long spans and of
// Narrow::kLanes for short ones. The channels come raised.
template <bool kTranslucent, class Wide, class Narrow>
VUMO_SPAN_INLINE void FillSpan(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
    if (count <= 2 * Narrow::kLanes)
        return FillBlocks<kTranslucent, Narrow>(out, count, room, c, step);
    FillBlocks<kTranslucent, Wide>(out, count, room, c, step);
}

// Two rows' blocks of W::kLanes pixels in one vector of W: row a in the low half, row b in the
// high half, each with its own colour, step and count (0 .. W::kLanes, in every word of its
// half). a and b may be the same block: b is written first, and a over it.
template <bool kTranslucent, class W>
VUMO_SPAN_INLINE void FillTwoBlocks(uint16_t* a, uint16_t* b, const EvenLanes<W>& even,
                                    const EvenLanes<W>& step, const typename W::S16& count) {
    constexpr auto kHalf = static_cast<std::size_t>(W::kLanes / 2);
    typename W::Half::U32 oldA, oldB, low, high;
    typename W::U32 old, pairs;
    typename W::S16 words;
    std::memcpy(&oldA, a, sizeof oldA);
    std::memcpy(&oldB, b, sizeof oldB);
    Shuffle(oldA, oldB, old, std::make_index_sequence<2 * kHalf>{});
    LoadTable(words, kWordIndex);
    words &= W::kLanes - 1;  // each half counts from 0
    Masked<kTranslucent, W>(even, step, words, count, old, pairs);
    Shuffle(pairs, pairs, low, std::make_index_sequence<kHalf>{});
    Shuffle(
        pairs, pairs, high, []<std::size_t... I>(std::index_sequence<I...>) {
            return std::index_sequence<I + kHalf...>{};
        }(std::make_index_sequence<kHalf>{}));
    std::memcpy(b, &high, sizeof high);
    std::memcpy(a, &low, sizeof low);
}

}  // namespace span
}  // namespace vumo

#undef VUMO_SPAN_INLINE
