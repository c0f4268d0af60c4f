// The span loops and the row loop of triangles that lie wholly inside the buffer, written once
// and compiled once per instruction set. There is deliberately no include guard: a source file
// includes this header once per instruction set, each time with these macros defined:
//   VUMO_ISA_NS      the namespace the functions go into
//   VUMO_ISA_LEVEL   0 (the baseline instruction set), 2 (AVX2) or 512 (AVX-512 F, BW, VL, DQ)
//   VUMO_ISA_TARGET  the function attribute that enables that instruction set (empty for 0)
// Everything here is inlined into the one entry point per triangle, so the per-row work (edge
// stepping, the span's colour steps, the pixel loop) runs without calls or dispatch.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "geometry/numeric.h"
#include "render/raster.h"
#include "render/reciprocal.h"
#include "render/span_fill.h"

#if VUMO_ISA_LEVEL != 0
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics fill their unused merge operand from a deliberately
// uninitialised variable, which its own warnings then report wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#endif

#define VUMO_KERNEL VUMO_ISA_TARGET __attribute__((always_inline)) inline

namespace vumo {
namespace VUMO_ISA_NS {
namespace {

#if VUMO_ISA_LEVEL == 512

// Sixteen pixels per vector, one 32-bit lane per pixel and channel.
struct Lanes {
    __m512i red, green, blue;
};

// A colour and its step as one vector: lane 0 is free (the rasterizer keeps the edge's column
// there), lanes 1, 2, 3 hold red, green, blue.
VUMO_KERNEL __m128i ColourVector(Colour c) {
    return _mm_setr_epi32(0, static_cast<int32_t>(c.red), static_cast<int32_t>(c.green),
                          static_cast<int32_t>(c.blue));
}

// Lane k of v in all sixteen lanes.
VUMO_KERNEL __m512i Spread(__m128i v, int k) {
    return _mm512_permutexvar_epi32(_mm512_set1_epi32(k), _mm512_castsi128_si512(v));
}

// Channel k of start + (0..15) * step.
VUMO_KERNEL __m512i StartLane(__m128i start, __m128i step, int k) {
    const __m512i index = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm512_add_epi32(Spread(start, k), _mm512_mullo_epi32(index, Spread(step, k)));
}

VUMO_KERNEL void Advance16(Lanes& l, const Lanes& step16) {
    l.red = _mm512_add_epi32(l.red, step16.red);
    l.green = _mm512_add_epi32(l.green, step16.green);
    l.blue = _mm512_add_epi32(l.blue, step16.blue);
}

// Bit by bit, mask ? a : b. The instruction overwrites its first operand, so the mask, nearly
// always a constant, goes last: otherwise each use would first copy the constant.
VUMO_KERNEL __m512i Select(__m512i mask, __m512i a, __m512i b) {
    return _mm512_ternarylogic_epi32(a, b, mask, 0xE4);
}

// Bits 11-15 from a, bits 5-10 from b, bits 0-4 from c; the bits above 15 are dropped when the
// lanes are narrowed to 16 bits.
VUMO_KERNEL __m256i Merge565(__m512i a, __m512i b, __m512i c) {
    const __m512i ab = Select(_mm512_set1_epi32(0xF800), a, b);
    return _mm512_cvtepi32_epi16(Select(_mm512_set1_epi32(0xFFE0), ab, c));
}

// Left alone, the compiler folds a narrowing followed by a masked store into one masked
// narrowing store, which some processors (AMD's among them) run as a slow microcoded sequence;
// narrowing in a register and storing the words under the mask avoids it.
VUMO_KERNEL __m256i KeepInRegister(__m256i v) {
    asm("" : "+v"(v));
    return v;
}

// Channels moved up so that each one's field bits (16..20 of red and blue, 16..21 of green) sit
// where a pixel in bits 16..31 wants them: red at 27..31, green at 21..26, blue at 16..20. A
// left shift commutes with addition modulo 2^32, so raised values step exactly as the channels
// do, and the pixel needs no shift of its own. The column lane (0) is left as it is.
VUMO_KERNEL __m128i Raise(__m128i colour) {
    return _mm_sllv_epi32(colour, _mm_setr_epi32(0, 11, 5, 0));
}

// Pack565 of raised channels into bits 16..31; bits 0..15 hold junk.
VUMO_KERNEL __m512i HighPixel(const Lanes& raised) {
    return Select(
        _mm512_set1_epi32(static_cast<int32_t>(0xFFE00000u)),
        Select(_mm512_set1_epi32(static_cast<int32_t>(0xF8000000u)), raised.red, raised.green),
        raised.blue);
}

// Raise on two colours side by side.
VUMO_KERNEL __m256i RaiseTwo(__m256i colours) {
    return _mm256_sllv_epi32(colours, _mm256_setr_epi32(0, 11, 5, 0, 0, 11, 5, 0));
}

// Pack565 of sixteen raised lanes.
VUMO_KERNEL __m256i OpaqueRaised16(const Lanes& raised) {
    return _mm512_cvtepi32_epi16(_mm512_srli_epi32(HighPixel(raised), 16));
}

// Blend565 on sixteen destination pixels: each destination channel is moved to bits 16 and up
// and added; the sum's bits 17 and up are the mean, shifted straight to their field.
VUMO_KERNEL __m256i Blend16(const Lanes& l, __m256i dest) {
    const __m512i d = _mm512_cvtepu16_epi32(dest);
    const __m512i sr = _mm512_add_epi32(
        l.red, _mm512_and_si512(_mm512_slli_epi32(d, 5), _mm512_set1_epi32(0x1F0000)));
    const __m512i sg = _mm512_add_epi32(
        l.green, _mm512_and_si512(_mm512_slli_epi32(d, 11), _mm512_set1_epi32(0x3F0000)));
    const __m512i sb = _mm512_add_epi32(
        l.blue, _mm512_and_si512(_mm512_slli_epi32(d, 16), _mm512_set1_epi32(0x1F0000)));
    return Merge565(_mm512_srli_epi32(sr, 6), _mm512_srli_epi32(sg, 12), _mm512_srli_epi32(sb, 17));
}

// Opaque spans, thirty-two pixels per block: lane j of the even lanes holds pixel 2j and of the
// odd lanes pixel 2j + 1, so that the two packed pixels of lane j are adjacent in memory and a
// shift and a select put them side by side in one 32-bit lane, in order, with no narrowing
// permute. Every lane still holds c + k * step modulo 2^32 for its own pixel k.
struct PairLanes {
    Lanes even, odd;
};

// Pixels 2j (bits 0..15) and 2j + 1 (bits 16..31) of raised even and odd lanes, in the order
// memory holds them.
VUMO_KERNEL __m512i RaisedPair(const PairLanes& l) {
    return Select(_mm512_set1_epi32(static_cast<int32_t>(0xFFFF0000u)), HighPixel(l.odd),
                  _mm512_srli_epi32(HighPixel(l.even), 16));
}

// Channel k of start + (0, 2, 4, ..., 30) * step.
VUMO_KERNEL __m512i EvenLane(__m128i start, __m128i step, int k) {
    const __m512i index =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    return _mm512_add_epi32(Spread(start, k), _mm512_mullo_epi32(index, Spread(step, k)));
}

// Whole blocks of thirty-two, then the last 1..32 pixels under a lane mask: masked-off pixels
// are neither read nor written.
// Opaque spans of more pixels than this are filled thirty-two pixels at a time.
inline constexpr int32_t kLongSpan = 48;

// The lanes of a long opaque span and their step over one block of thirty-two pixels.
struct LongRun {
    PairLanes lanes;
    Lanes block;
};

VUMO_KERNEL LongRun StartLongRun(__m128i colour, __m128i colourStep) {
    const __m128i start = Raise(colour), step = Raise(colourStep);
    LongRun run;
    run.lanes.even = {EvenLane(start, step, 1), EvenLane(start, step, 2), EvenLane(start, step, 3)};
    const Lanes one{Spread(step, 1), Spread(step, 2), Spread(step, 3)};
    run.lanes.odd = run.lanes.even;
    Advance16(run.lanes.odd, one);
    const __m128i blockStep = _mm_slli_epi32(step, 5);  // 32 steps, modulo 2^32
    run.block = {Spread(blockStep, 1), Spread(blockStep, 2), Spread(blockStep, 3)};
    return run;
}

VUMO_KERNEL void NextBlock(LongRun& run) {
    Advance16(run.lanes.even, run.block);
    Advance16(run.lanes.odd, run.block);
}

// The lanes of the first count of the next thirty-two pixels (none for count <= 0).
VUMO_KERNEL __mmask32 BlockMask(int32_t count) {
    const auto c = static_cast<uint32_t>(std::clamp(count, 0, 32));
    return _cvtu32_mask32(static_cast<uint32_t>((uint64_t{1} << c) - 1u));
}

VUMO_KERNEL void FillOpaquePairs(uint16_t* out, int32_t count, __m128i colour, __m128i colourStep) {
    LongRun run = StartLongRun(colour, colourStep);
    for (; count > 32; count -= 32) {
        _mm512_storeu_si512(out, RaisedPair(run.lanes));
        NextBlock(run);
        out += 32;
    }
    _mm512_mask_storeu_epi16(out, BlockMask(count), RaisedPair(run.lanes));
}

// Two long spans of neighbouring rows in one loop: a loop's exit is hard to predict, as the
// number of blocks changes from row to row, and here two rows share one. Each block is
// stored under its row's mask; a row that has ended keeps its last address with an empty mask.
VUMO_KERNEL void FillOpaquePairsTwo(uint16_t* outA, int32_t countA, __m128i colourA, __m128i stepA,
                                    uint16_t* outB, int32_t countB, __m128i colourB,
                                    __m128i stepB) {
    LongRun a = StartLongRun(colourA, stepA), b = StartLongRun(colourB, stepB);
    // Blocks that both rows fill whole, then the rest under masks.
    for (int32_t whole = std::min(countA, countB) / 32; whole > 0; --whole) {
        _mm512_storeu_si512(outA, RaisedPair(a.lanes));
        _mm512_storeu_si512(outB, RaisedPair(b.lanes));
        NextBlock(a);
        NextBlock(b);
        outA += 32;
        outB += 32;
        countA -= 32;
        countB -= 32;
    }
    for (int32_t blocks = (std::max(countA, countB) + 31) / 32; blocks > 0; --blocks) {
        _mm512_mask_storeu_epi16(outA, BlockMask(countA), RaisedPair(a.lanes));
        _mm512_mask_storeu_epi16(outB, BlockMask(countB), RaisedPair(b.lanes));
        NextBlock(a);
        NextBlock(b);
        outA += countA > 32 ? 32 : 0;
        outB += countB > 32 ? 32 : 0;
        countA -= 32;
        countB -= 32;
    }
}

// Whole blocks of sixteen, then the last 1..16 pixels under a lane mask: masked-off lanes are
// neither read nor written. A translucent block that has room in its row is read whole and
// merged instead, which measured faster than a masked read and write.
template <bool kTranslucent>
VUMO_KERNEL void FillVector(uint16_t* out, int32_t count, int32_t room, __m128i start,
                            __m128i step) {
    // The pairs' longer set-up pays for itself only on longer spans.
    if (!kTranslucent && count > kLongSpan) return FillOpaquePairs(out, count, start, step);
    if constexpr (!kTranslucent) {
        start = Raise(start);
        step = Raise(step);
    }
    Lanes l{StartLane(start, step, 1), StartLane(start, step, 2), StartLane(start, step, 3)};
    if (count > 16) {
        const __m128i sixteenSteps = _mm_slli_epi32(step, 4);
        const Lanes step16{Spread(sixteenSteps, 1), Spread(sixteenSteps, 2),
                           Spread(sixteenSteps, 3)};
        do {
            auto* p = reinterpret_cast<__m256i*>(out);
            if constexpr (kTranslucent) {
                _mm256_storeu_si256(p, Blend16(l, _mm256_loadu_si256(p)));
            } else {
                _mm256_storeu_si256(p, OpaqueRaised16(l));
            }
            Advance16(l, step16);
            out += 16;
            count -= 16;
            room -= 16;
        } while (count > 16);
    }
    const auto mask = static_cast<__mmask16>((1u << count) - 1u);
    if (kTranslucent && room >= 16) {
        auto* p = reinterpret_cast<__m256i*>(out);
        const __m256i old = _mm256_loadu_si256(p);
        _mm256_storeu_si256(p, _mm256_mask_blend_epi16(mask, old, Blend16(l, old)));
        return;
    }
    if constexpr (kTranslucent) {
        _mm256_mask_storeu_epi16(out, mask, Blend16(l, _mm256_maskz_loadu_epi16(mask, out)));
    } else {
        _mm256_mask_storeu_epi16(out, mask, KeepInRegister(OpaqueRaised16(l)));
    }
}

template <bool kTranslucent>
VUMO_KERNEL void FillSpan(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
    FillVector<kTranslucent>(out, count, room, ColourVector(c), ColourVector(step));
}

#elif VUMO_ISA_LEVEL == 2

// Eight lanes of one channel: start + (0..7) * step, and the step of eight pixels.
struct Lanes {
    __m256i value;
    __m256i step8;
};

VUMO_KERNEL Lanes MakeLanes(uint32_t start, uint32_t step) {
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return {
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(start)),
                         _mm256_mullo_epi32(index, _mm256_set1_epi32(static_cast<int32_t>(step)))),
        _mm256_set1_epi32(static_cast<int32_t>(step * 8u))};
}

VUMO_KERNEL __m256i NextEight(Lanes& l) {
    const __m256i v = l.value;
    l.value = _mm256_add_epi32(l.value, l.step8);
    return v;
}

// Pack565 on eight pixels; every result fits 16 bits.
VUMO_KERNEL __m256i Pack8(__m256i r, __m256i g, __m256i b) {
    const __m256i red = _mm256_and_si256(_mm256_srli_epi32(r, 5), _mm256_set1_epi32(0xF800));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(g, 11), _mm256_set1_epi32(0x07E0));
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(b, 16), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(red, green), blue);
}

// Blend565 on eight pixels whose destination values d are zero-extended to 32 bits. Each
// destination channel is moved to bits 16 and up, added, and the mean's bits are moved to
// their field: (sum >> 17) << 11 is (sum >> 6) & 0xF800, and likewise for green and blue.
VUMO_KERNEL __m256i Blend8(__m256i r, __m256i g, __m256i b, __m256i d) {
    const __m256i sr =
        _mm256_add_epi32(r, _mm256_and_si256(_mm256_slli_epi32(d, 5), _mm256_set1_epi32(0x1F0000)));
    const __m256i sg = _mm256_add_epi32(
        g, _mm256_and_si256(_mm256_slli_epi32(d, 11), _mm256_set1_epi32(0x3F0000)));
    const __m256i sb = _mm256_add_epi32(
        b, _mm256_and_si256(_mm256_slli_epi32(d, 16), _mm256_set1_epi32(0x1F0000)));
    const __m256i red = _mm256_and_si256(_mm256_srli_epi32(sr, 6), _mm256_set1_epi32(0xF800));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(sg, 12), _mm256_set1_epi32(0x07E0));
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(sb, 17), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(red, green), blue);
}

// Eight 32-bit pixels to eight 16-bit pixels in order.
VUMO_KERNEL __m128i Narrow8(__m256i v) {
    return _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// Two vectors of eight 32-bit pixels to sixteen 16-bit pixels in order. The pack works per
// 128-bit half, so the quarters are put back in order afterwards.
VUMO_KERNEL __m256i Narrow16(__m256i lo, __m256i hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
}

// Sixteen 0xFFFF words then sixteen zeros: loaded from offset 16 - n, the first n lanes are set.
alignas(32) constexpr uint16_t kLaneMask[32] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Eight or sixteen pixels computed for one block: opaque, or blended over the block's pixels.
template <bool kTranslucent>
VUMO_KERNEL __m256i Block16(Lanes& r, Lanes& g, Lanes& b, __m256i old) {
    if constexpr (kTranslucent) {
        const __m256i lo = Blend8(NextEight(r), NextEight(g), NextEight(b),
                                  _mm256_cvtepu16_epi32(_mm256_castsi256_si128(old)));
        const __m256i hi = Blend8(NextEight(r), NextEight(g), NextEight(b),
                                  _mm256_cvtepu16_epi32(_mm256_extracti128_si256(old, 1)));
        return Narrow16(lo, hi);
    } else {
        (void)old;
        const __m256i lo = Pack8(NextEight(r), NextEight(g), NextEight(b));
        return Narrow16(lo, Pack8(NextEight(r), NextEight(g), NextEight(b)));
    }
}

template <bool kTranslucent>
VUMO_KERNEL __m128i Block8(Lanes& r, Lanes& g, Lanes& b, __m128i old) {
    if constexpr (kTranslucent) {
        return Narrow8(Blend8(r.value, g.value, b.value, _mm256_cvtepu16_epi32(old)));
    } else {
        (void)old;
        return Narrow8(Pack8(r.value, g.value, b.value));
    }
}

template <bool kTranslucent>
VUMO_KERNEL void FillShort(uint16_t* out, int32_t count, Colour c, Colour step) {
    if constexpr (kTranslucent) {
        FillTranslucentShort(out, count, c, step);
    } else {
        FillOpaqueShort(out, count, c, step);
    }
}

// Whole blocks of sixteen, then the last pixels as one block of eight or sixteen written whole
// with the pixels beyond the span put back as they were, when room (the pixels from out to the
// end of its row) allows; otherwise one pixel at a time.
template <bool kTranslucent>
VUMO_KERNEL void FillSpan(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
    Lanes r = MakeLanes(c.red, step.red), g = MakeLanes(c.green, step.green),
          b = MakeLanes(c.blue, step.blue);
    int32_t i = 0;
    for (; count - i >= 16; i += 16) {
        auto* p = reinterpret_cast<__m256i*>(out + i);
        const __m256i old = kTranslucent ? _mm256_loadu_si256(p) : _mm256_setzero_si256();
        _mm256_storeu_si256(p, Block16<kTranslucent>(r, g, b, old));
    }
    const int32_t left = count - i;
    if (left == 0) return;
    if (left <= 8 && i + 8 <= room) {
        auto* p = reinterpret_cast<__m128i*>(out + i);
        const __m128i old = _mm_loadu_si128(p);
        const __m128i mask =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMask + 16 - left));
        _mm_storeu_si128(p, _mm_blendv_epi8(old, Block8<kTranslucent>(r, g, b, old), mask));
        return;
    }
    if (i + 16 <= room) {
        auto* p = reinterpret_cast<__m256i*>(out + i);
        const __m256i old = _mm256_loadu_si256(p);
        const __m256i mask =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMask + 16 - left));
        _mm256_storeu_si256(p, _mm256_blendv_epi8(old, Block16<kTranslucent>(r, g, b, old), mask));
        return;
    }
    const auto k = static_cast<uint32_t>(i);
    FillShort<kTranslucent>(
        out + i, left, {c.red + k * step.red, c.green + k * step.green, c.blue + k * step.blue},
        step);
}

#else

// The baseline: pixel i computed from i directly, which the compiler may vectorize.
template <bool kTranslucent>
VUMO_KERNEL void FillSpan(uint16_t* __restrict out, int32_t count, int32_t /*room*/, Colour c,
                          Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        const auto k = static_cast<uint32_t>(i);
        const uint32_t r = c.red + k * step.red, g = c.green + k * step.green,
                       b = c.blue + k * step.blue;
        if constexpr (kTranslucent) {
            out[i] = static_cast<uint16_t>(Blend565(r, g, b, out[i]));
        } else {
            out[i] = static_cast<uint16_t>(Pack565(r, g, b));
        }
    }
}

#endif

// ---------------------------------------------------------------------------------------------
// Triangles wholly inside the buffer: every corner in columns 1..999 and rows 0..799, every
// colour channel in 0 .. 2^22 - 1. Then no edge leaves columns 0..999 (an edge trails its exact
// position by less than 800/65536 of a pixel, so it reaches at most one column left of the
// leftmost corner and never right of the rightmost), no span is longer than the row, and every
// division fits DivideSmall. Nothing wraps, so plain int32 arithmetic gives the stepping.

#if VUMO_ISA_LEVEL == 512

// An edge as one vector: its 16.16 column in lane 0, its colour in lanes 1 to 3, so that a step
// is one addition and the four divisions of a step are done side by side.
struct LeanEdge {
    __m128i v;
};

// A corner's row and colours, y, red, green, blue, which lie side by side in TEckpunkt, in one
// load.
VUMO_KERNEL __m128i RowAndColours(const TEckpunkt& c) {
    static_assert(offsetof(TEckpunkt, red) == offsetof(TEckpunkt, y) + 4 &&
                  offsetof(TEckpunkt, blue) == offsetof(TEckpunkt, y) + 12);
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c.y));
}

VUMO_KERNEL LeanEdge LeanEdgeAt(int32_t x, const TEckpunkt& c) {
    return {_mm_insert_epi32(RowAndColours(c), x, 0)};
}

VUMO_KERNEL int32_t LeanX(const LeanEdge& e) {
    return _mm_cvtsi128_si32(e.v);
}

// DivideSmall on four lanes: the magnitudes times the reciprocal in 64 bits, shifted, and the
// signs put back (a zero numerator gives zero either way).
VUMO_KERNEL __m128i DivideSmall4(__m128i a, uint64_t reciprocal) {
    const __m256i product =
        _mm256_mullo_epi64(_mm256_cvtepu32_epi64(_mm_abs_epi32(a)),
                           _mm256_set1_epi64x(static_cast<int64_t>(reciprocal)));
    return _mm_sign_epi32(_mm256_cvtepi64_epi32(_mm256_srli_epi64(product, kSmallReciprocalShift)),
                          a);
}

VUMO_KERNEL LeanEdge LeanStep(const TEckpunkt& from, const TEckpunkt& to, int32_t height) {
    const __m128i diff = _mm_insert_epi32(_mm_sub_epi32(RowAndColours(to), RowAndColours(from)),
                                          ToFixed16(to.x - from.x), 0);
    return {DivideSmall4(diff, kSmallReciprocals[static_cast<size_t>(height)])};
}

VUMO_KERNEL void LeanAdvance(LeanEdge& e, const LeanEdge& step) {
    e.v = _mm_add_epi32(e.v, step.v);
}

// The span between two edges on one row, first end a, second end b.
// Its first column, its length less one, its first colour and its colour step.
struct LeanSpanParts {
    int32_t x0, n;
    __m128i left, step;
};

VUMO_KERNEL LeanSpanParts SpanParts(const LeanEdge& a, const LeanEdge& b) {
    int32_t x0 = FixedWhole(LeanX(a)), x1 = FixedWhole(LeanX(b));
    __m128i left = a.v, right = b.v;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(left, right);
    }
    const int32_t n = x1 - x0;
    // Table entry 0 is zero: an empty span gets a zero step.
    return {x0, n, left,
            DivideSmall4(_mm_sub_epi32(right, left), kSmallReciprocals[static_cast<size_t>(n)])};
}

template <bool kTranslucent>
VUMO_KERNEL void LeanSpan(uint16_t* row, const LeanEdge& a, const LeanEdge& b) {
    const LeanSpanParts p = SpanParts(a, b);
    if (p.n == 0) return;
    FillVector<kTranslucent>(row + p.x0, p.n + 1, kBufferWidth - p.x0, p.left, p.step);
}

// Rows are drawn two at a time: the first row's edges in lanes 0..3 and the second row's in
// lanes 4..7 of each 256-bit edge vector, so that one division serves both rows, and when both
// spans are at most kPairSpan pixels long one set of lanes and one packing too. Most spans of
// small triangles are this short, and for them the per-row set-up, not the pixels, is the cost.
inline constexpr int32_t kPairSpan = 8;

// Lane k of each row's edge (lanes 0..3 and 4..7 of v) spread over that row's eight lanes.
VUMO_KERNEL __m512i SpreadPair(__m256i v, int k) {
    const __m512i index = _mm512_setr_epi32(k, k, k, k, k, k, k, k, k + 4, k + 4, k + 4, k + 4,
                                            k + 4, k + 4, k + 4, k + 4);
    return _mm512_permutexvar_epi32(index, _mm512_castsi256_si512(v));
}

// Channel k of each row's start + (0..7) * step.
VUMO_KERNEL __m512i PairLane(__m256i start, __m256i step, int k) {
    const __m512i index = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    return _mm512_add_epi32(SpreadPair(start, k), _mm512_mullo_epi32(index, SpreadPair(step, k)));
}

// DivideSmall on the eight lanes of two rows, each row with its own divisor's reciprocal.
VUMO_KERNEL __m256i DividePair(__m256i a, uint64_t first, uint64_t second) {
    const __m512i reciprocal =
        _mm512_inserti64x4(_mm512_set1_epi64(static_cast<int64_t>(first)),
                           _mm256_set1_epi64x(static_cast<int64_t>(second)), 1);
    const __m512i product =
        _mm512_mullo_epi64(_mm512_cvtepu32_epi64(_mm256_abs_epi32(a)), reciprocal);
    return _mm256_sign_epi32(
        _mm512_cvtepi64_epi32(_mm512_srli_epi64(product, kSmallReciprocalShift)), a);
}

// The lane mask of a span from column x0 to x0 + n, 0 <= n < kPairSpan: n + 1 pixels, none
// when n is 0. A table, as the arithmetic takes several instructions a row.
alignas(8) constexpr uint8_t kPairMasks[kPairSpan] = {0x00, 0x03, 0x07, 0x0F,
                                                      0x1F, 0x3F, 0x7F, 0xFF};

VUMO_KERNEL __mmask8 PairMask(int32_t n) {
    return _cvtu32_mask8(kPairMasks[static_cast<size_t>(n)]);
}

// The spans of two neighbouring rows: each row's first column and length less one, and in
// lanes 0..3 (first row) and 4..7 (second row) their first colours and colour steps.
struct PairParts {
    int32_t x01, n1, x02, n2;
    __m256i left, step;
};

// Each row's left end is chosen by a lane select rather than a branch, so the two rows may lie
// either way round.
VUMO_KERNEL PairParts SpanPairParts(const LeanEdge& a1, const LeanEdge& b1, const LeanEdge& a2,
                                    const LeanEdge& b2) {
    const int32_t xa1 = FixedWhole(LeanX(a1)), xb1 = FixedWhole(LeanX(b1));
    const int32_t xa2 = FixedWhole(LeanX(a2)), xb2 = FixedWhole(LeanX(b2));
    PairParts p;
    p.x01 = std::min(xa1, xb1);
    p.n1 = std::max(xa1, xb1) - p.x01;
    p.x02 = std::min(xa2, xb2);
    p.n2 = std::max(xa2, xb2) - p.x02;
    const __m256i ea = _mm256_inserti128_si256(_mm256_castsi128_si256(a1.v), a2.v, 1);
    const __m256i eb = _mm256_inserti128_si256(_mm256_castsi128_si256(b1.v), b2.v, 1);
    __m256i right;
    const bool swap1 = xa1 > xb1, swap2 = xa2 > xb2;
    if (swap1 == swap2) {
        // Nearly always: a triangle's rows keep their edges' order.
        p.left = swap1 ? eb : ea;
        right = swap1 ? ea : eb;
    } else {
        const __mmask8 swap = _cvtu32_mask8(swap1 ? 0x0Fu : 0xF0u);
        p.left = _mm256_mask_blend_epi32(swap, ea, eb);
        right = _mm256_mask_blend_epi32(swap, eb, ea);
    }
    // Table entry 0 is zero: an empty span gets a zero step.
    p.step =
        DividePair(_mm256_sub_epi32(right, p.left), kSmallReciprocals[static_cast<size_t>(p.n1)],
                   kSmallReciprocals[static_cast<size_t>(p.n2)]);
    return p;
}

// Both rows short: one set of lanes, one packing and two masked stores serve both.
template <bool kTranslucent>
VUMO_KERNEL void ShortSpanPair(uint16_t* row, const PairParts& p) {
    const __m256i start = kTranslucent ? p.left : RaiseTwo(p.left);
    const __m256i delta = kTranslucent ? p.step : RaiseTwo(p.step);
    const Lanes l{PairLane(start, delta, 1), PairLane(start, delta, 2), PairLane(start, delta, 3)};
    uint16_t* out1 = row + p.x01;
    uint16_t* out2 = row + kBufferWidth + p.x02;
    const __mmask8 mask1 = PairMask(p.n1), mask2 = PairMask(p.n2);
    __m256i pixels;
    if constexpr (kTranslucent) {
        const __m256i dest =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_maskz_loadu_epi16(mask1, out1)),
                                    _mm_maskz_loadu_epi16(mask2, out2), 1);
        pixels = Blend16(l, dest);
    } else {
        pixels = KeepInRegister(OpaqueRaised16(l));
    }
    _mm_mask_storeu_epi16(out1, mask1, _mm256_castsi256_si128(pixels));
    _mm_mask_storeu_epi16(out2, mask2, _mm256_extracti128_si256(pixels, 1));
}

template <bool kTranslucent>
VUMO_KERNEL void SpanPair(uint16_t* row, const PairParts& p) {
    if (std::max(p.n1, p.n2) < kPairSpan) return ShortSpanPair<kTranslucent>(row, p);
    const __m128i left1 = _mm256_castsi256_si128(p.left), step1 = _mm256_castsi256_si128(p.step);
    const __m128i left2 = _mm256_extracti128_si256(p.left, 1);
    const __m128i step2 = _mm256_extracti128_si256(p.step, 1);
    // Long opaque spans of both rows share one block loop.
    if (!kTranslucent && std::min(p.n1, p.n2) >= kLongSpan) {
        return FillOpaquePairsTwo(row + p.x01, p.n1 + 1, left1, step1, row + kBufferWidth + p.x02,
                                  p.n2 + 1, left2, step2);
    }
    if (p.n1 != 0) {
        FillVector<kTranslucent>(row + p.x01, p.n1 + 1, kBufferWidth - p.x01, left1, step1);
    }
    if (p.n2 != 0) {
        FillVector<kTranslucent>(row + kBufferWidth + p.x02, p.n2 + 1, kBufferWidth - p.x02, left2,
                                 step2);
    }
}

#else

struct LeanEdge {
    int32_t x;  // 16.16 column
    int32_t red, green, blue;
};

VUMO_KERNEL LeanEdge LeanEdgeAt(int32_t x, const TEckpunkt& c) {
    return {x, c.red, c.green, c.blue};
}

VUMO_KERNEL int32_t LeanX(const LeanEdge& e) {
    return e.x;
}

VUMO_KERNEL LeanEdge LeanStep(const TEckpunkt& from, const TEckpunkt& to, int32_t height) {
    const uint64_t m = kSmallReciprocals[static_cast<size_t>(height)];
    return {DivideSmall(ToFixed16(to.x - from.x), m), DivideSmall(to.red - from.red, m),
            DivideSmall(to.green - from.green, m), DivideSmall(to.blue - from.blue, m)};
}

VUMO_KERNEL void LeanAdvance(LeanEdge& e, const LeanEdge& step) {
    e.x += step.x;
    e.red += step.red;
    e.green += step.green;
    e.blue += step.blue;
}

// The span between two edges on one row, first end a, second end b.
template <bool kTranslucent>
VUMO_KERNEL void LeanSpan(uint16_t* row, const LeanEdge& a, const LeanEdge& b) {
    int32_t x0 = FixedWhole(a.x), x1 = FixedWhole(b.x);
    const LeanEdge* left = &a;
    const LeanEdge* right = &b;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(left, right);
    }
    const int32_t n = x1 - x0;
    if (n == 0) return;
    const uint64_t m = kSmallReciprocals[static_cast<size_t>(n)];
    const Colour start{static_cast<uint32_t>(left->red), static_cast<uint32_t>(left->green),
                       static_cast<uint32_t>(left->blue)};
    const Colour step{static_cast<uint32_t>(DivideSmall(right->red - left->red, m)),
                      static_cast<uint32_t>(DivideSmall(right->green - left->green, m)),
                      static_cast<uint32_t>(DivideSmall(right->blue - left->blue, m))};
    FillSpan<kTranslucent>(row + x0, n + 1, kBufferWidth - x0, start, step);
}

#endif

// rows rows from row on: both edges stepped, then the span from a to b drawn.
template <bool kTranslucent>
VUMO_KERNEL void LeanRows(uint16_t* row, int32_t rows, LeanEdge& a, const LeanEdge& aStep,
                          LeanEdge& b, const LeanEdge& bStep) {
#if VUMO_ISA_LEVEL == 512
    // Rows two at a time. Each pair's spans are worked out before the previous pair is drawn,
    // so that their division overlaps that drawing instead of waiting for it: the end of a
    // long span's block loop is often mispredicted, and what follows it starts late.
    auto nextPair = [&]() VUMO_ISA_TARGET {
        LeanEdge a1 = a, b1 = b;
        LeanAdvance(a1, aStep);
        LeanAdvance(b1, bStep);
        a = a1;
        b = b1;
        LeanAdvance(a, aStep);
        LeanAdvance(b, bStep);
        return SpanPairParts(a1, b1, a, b);
    };
    if (rows >= 2) {
        PairParts current = nextPair();
        for (;;) {
            rows -= 2;
            if (rows < 2) {
                SpanPair<kTranslucent>(row, current);
                row += 2 * kBufferWidth;
                break;
            }
            const PairParts next = nextPair();
            SpanPair<kTranslucent>(row, current);
            row += 2 * kBufferWidth;
            current = next;
        }
    }
#endif
    for (int32_t k = 0; k < rows; ++k) {
        LeanAdvance(a, aStep);
        LeanAdvance(b, bStep);
        LeanSpan<kTranslucent>(row, a, b);
        row += kBufferWidth;
    }
}

// v1, v2, v3 sorted by row, not all on one row.
template <bool kTranslucent>
VUMO_KERNEL void LeanTriangle(uint16_t* buffer, const TEckpunkt& v1, const TEckpunkt& v2,
                              const TEckpunkt& v3) {
    const LeanEdge longStep = LeanStep(v1, v3, v3.y - v1.y);
    LeanEdge longEdge = LeanEdgeAt(ToFixed16(v1.x), v1);
    int32_t shortX;  // the short edge's 16.16 column on row V2.y
    if (v1.y == v2.y) {
        LeanSpan<kTranslucent>(buffer + v1.y * kBufferWidth, longEdge,
                               LeanEdgeAt(ToFixed16(v2.x), v2));
        shortX = ToFixed16(v2.x);
    } else {
        const int32_t hUpper = v2.y - v1.y;
        LeanEdge upper = longEdge;
        LeanRows<kTranslucent>(buffer + (v1.y + 1) * kBufferWidth, hUpper, longEdge, longStep,
                               upper, LeanStep(v1, v2, hUpper));
        shortX = LeanX(upper);
    }
    if (v2.y == v3.y) {
        // Drawn a second time: a translucent triangle blends its bottom row twice.
        LeanSpan<kTranslucent>(buffer + v2.y * kBufferWidth, LeanEdgeAt(ToFixed16(v2.x), v2),
                               LeanEdgeAt(ToFixed16(v3.x), v3));
        return;
    }
    const int32_t hLower = v3.y - v2.y;
    LeanEdge lower = LeanEdgeAt(shortX, v2);
    LeanRows<kTranslucent>(buffer + (v2.y + 1) * kBufferWidth, hLower, longEdge, longStep, lower,
                           LeanStep(v2, v3, hLower));
}

// The span loops on their own, for the general (clipping) path.
template <bool kTranslucent>
VUMO_ISA_TARGET void Fill(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
    FillSpan<kTranslucent>(out, count, room, c, step);
}

}  // namespace
}  // namespace VUMO_ISA_NS
}  // namespace vumo

#undef VUMO_KERNEL
