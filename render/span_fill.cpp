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

__attribute__((target("avx2"))) void FillOpaqueAvx2(uint16_t* out, int32_t count, Colour c,
                                                    Colour step) {
    Lanes r = MakeLanes(c.red, step.red), g = MakeLanes(c.green, step.green),
          b = MakeLanes(c.blue, step.blue);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i lo = Pack8(NextEight(r), NextEight(g), NextEight(b));
        const __m256i hi = Pack8(NextEight(r), NextEight(g), NextEight(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Narrow16(lo, hi));
    }
    FillOpaqueShort(out + i, count - i, Advanced(c, step, static_cast<uint32_t>(i)), step);
}

__attribute__((target("avx2"))) void FillTranslucentAvx2(uint16_t* out, int32_t count, Colour c,
                                                         Colour step) {
    Lanes r = MakeLanes(c.red, step.red), g = MakeLanes(c.green, step.green),
          b = MakeLanes(c.blue, step.blue);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        auto* p = reinterpret_cast<__m256i*>(out + i);
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i dLo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(d));
        const __m256i dHi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(d, 1));
        const __m256i lo = Blend8(NextEight(r), NextEight(g), NextEight(b), dLo);
        const __m256i hi = Blend8(NextEight(r), NextEight(g), NextEight(b), dHi);
        _mm256_storeu_si256(p, Narrow16(lo, hi));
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

void FillOpaqueWide(uint16_t* out, int32_t count, Colour c, Colour step) {
#ifdef VUMO_HAVE_AVX2_KERNELS
    if (HasAvx2()) return FillOpaqueAvx2(out, count, c, step);
#endif
    FillOpaquePortable(out, count, c, step);
}

void FillTranslucentWide(uint16_t* out, int32_t count, Colour c, Colour step) {
#ifdef VUMO_HAVE_AVX2_KERNELS
    if (HasAvx2()) return FillTranslucentAvx2(out, count, c, step);
#endif
    FillTranslucentPortable(out, count, c, step);
}

}  // namespace vumo
