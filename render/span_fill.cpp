#include "render/span_fill.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VUMO_HAVE_AVX2_KERNELS 1
#endif

namespace vumo {
namespace {

Colour Advanced(Colour c, Colour step, uint32_t k) {
    return {c.red + k * step.red, c.green + k * step.green, c.blue + k * step.blue};
}

#ifdef VUMO_HAVE_AVX2_KERNELS

// Eight lanes of one channel: start + (0..7) * step, and the step of eight pixels.
struct Lanes {
    __m256i value;
    __m256i step8;
};

__attribute__((target("avx2"))) inline Lanes MakeLanes(uint32_t start, uint32_t step) {
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i s = _mm256_set1_epi32(static_cast<int32_t>(step));
    return {_mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(start)),
                             _mm256_mullo_epi32(index, s)),
            _mm256_set1_epi32(static_cast<int32_t>(step * 8u))};
}

__attribute__((target("avx2"))) inline __m256i NextEight(Lanes& l) {
    const __m256i v = l.value;
    l.value = _mm256_add_epi32(l.value, l.step8);
    return v;
}

// Pack565 on eight pixels; every result fits 16 bits.
__attribute__((target("avx2"))) inline __m256i Pack8(__m256i r, __m256i g, __m256i b) {
    const __m256i red = _mm256_and_si256(_mm256_srli_epi32(r, 5), _mm256_set1_epi32(0xF800));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(g, 11), _mm256_set1_epi32(0x07E0));
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(b, 16), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(red, green), blue);
}

// Blend565 on eight pixels whose destination values d are zero-extended to 32 bits. Each
// destination channel is moved to bits 16 and up, added, and the mean's bits are moved to
// their field: (sum >> 17) << 11 is (sum >> 6) & 0xF800, and likewise for green and blue.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i r, __m256i g, __m256i b, __m256i d) {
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

// Two vectors of eight 32-bit pixels to sixteen 16-bit pixels in order. The pack works per
// 128-bit half, so the quarters are put back in order afterwards.
__attribute__((target("avx2"))) inline __m256i Narrow16(__m256i lo, __m256i hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
}

// Sixteen 0xFFFF words then sixteen zeros: loaded from offset 16 - n, the first n lanes are set.
alignas(32) constexpr uint16_t kLaneMask[32] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Stores the first n (1..15) of sixteen pixels; the others get back the values they had.
__attribute__((target("avx2"))) inline void StorePartial(uint16_t* out, __m256i pixels, __m256i old,
                                                         int32_t n) {
    const __m256i mask =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMask + kWideBlock - n));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(old, pixels, mask));
}

__attribute__((target("avx2"))) inline __m256i Opaque16(Lanes& r, Lanes& g, Lanes& b) {
    const __m256i lo = Pack8(NextEight(r), NextEight(g), NextEight(b));
    const __m256i hi = Pack8(NextEight(r), NextEight(g), NextEight(b));
    return Narrow16(lo, hi);
}

// Sixteen blended pixels over the sixteen destination pixels d.
__attribute__((target("avx2"))) inline __m256i Blend16(Lanes& r, Lanes& g, Lanes& b, __m256i d) {
    const __m256i dLo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(d));
    const __m256i dHi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(d, 1));
    const __m256i lo = Blend8(NextEight(r), NextEight(g), NextEight(b), dLo);
    const __m256i hi = Blend8(NextEight(r), NextEight(g), NextEight(b), dHi);
    return Narrow16(lo, hi);
}

__attribute__((target("avx2"))) void FillOpaqueAvx2(uint16_t* out, int32_t count, int32_t room,
                                                    Colour c, Colour step) {
    Lanes r = MakeLanes(c.red, step.red), g = MakeLanes(c.green, step.green),
          b = MakeLanes(c.blue, step.blue);
    int32_t i = 0;
    for (; i + kWideBlock <= count; i += kWideBlock) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Opaque16(r, g, b));
    }
    if (i == count) return;
    if (i + kWideBlock <= room) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        return StorePartial(out + i, Opaque16(r, g, b), old, count - i);
    }
    FillOpaqueShort(out + i, count - i, Advanced(c, step, static_cast<uint32_t>(i)), step);
}

__attribute__((target("avx2"))) void FillTranslucentAvx2(uint16_t* out, int32_t count, int32_t room,
                                                         Colour c, Colour step) {
    Lanes r = MakeLanes(c.red, step.red), g = MakeLanes(c.green, step.green),
          b = MakeLanes(c.blue, step.blue);
    int32_t i = 0;
    for (; i + kWideBlock <= count; i += kWideBlock) {
        auto* p = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(p, Blend16(r, g, b, _mm256_loadu_si256(p)));
    }
    if (i == count) return;
    if (i + kWideBlock <= room) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        return StorePartial(out + i, Blend16(r, g, b, old), old, count - i);
    }
    FillTranslucentShort(out + i, count - i, Advanced(c, step, static_cast<uint32_t>(i)), step);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

}  // namespace

void FillOpaquePortable(uint16_t* __restrict out, int32_t count, Colour c, Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t k = static_cast<uint32_t>(i);
        out[i] = static_cast<uint16_t>(
            Pack565(c.red + k * step.red, c.green + k * step.green, c.blue + k * step.blue));
    }
}

void FillTranslucentPortable(uint16_t* __restrict out, int32_t count, Colour c, Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t k = static_cast<uint32_t>(i);
        out[i] = static_cast<uint16_t>(Blend565(c.red + k * step.red, c.green + k * step.green,
                                                c.blue + k * step.blue, out[i]));
    }
}

bool WideLoopsPreferred() {
#ifdef VUMO_HAVE_AVX2_KERNELS
    return HasAvx2();
#else
    return false;
#endif
}

void FillOpaqueWide(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
#ifdef VUMO_HAVE_AVX2_KERNELS
    if (HasAvx2()) return FillOpaqueAvx2(out, count, room, c, step);
#else
    (void)room;
#endif
    FillOpaquePortable(out, count, c, step);
}

void FillTranslucentWide(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
#ifdef VUMO_HAVE_AVX2_KERNELS
    if (HasAvx2()) return FillTranslucentAvx2(out, count, room, c, step);
#else
    (void)room;
#endif
    FillTranslucentPortable(out, count, c, step);
}

}  // namespace vumo
