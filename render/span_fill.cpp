/*
 * Fills one span of pixels with a stepped colour, either by plain per-pixel loops or by kernels
 * built for an instruction set. The wide entry points ask for the best set the processor supports,
 * found once and kept, and pass it to a switch that picks the kernel. That switch does not test
 * for support itself, so a caller naming a set must have checked it first.
 */
#include "render/span_fill.h"

#include "render/span_kernel_sets.h"

namespace vumo {

void FillOpaquePortable(uint16_t* __restrict out, int32_t count, Colour c, Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        // Unsigned, so that products and sums wrap modulo 2^32 and a falling channel works: start
        // 5, step 0xFFFFFFFF (-1) gives 3 at k = 2.
        const uint32_t k = static_cast<uint32_t>(i);
        out[i] = static_cast<uint16_t>(
            Pack565(c.red + k * step.red, c.green + k * step.green, c.blue + k * step.blue));
    }
}

void FillTranslucentPortable(uint16_t* __restrict out, int32_t count, Colour c, Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t k = static_cast<uint32_t>(i);
        // Blends with the pixel already there, so filling a span twice changes the result.
        out[i] = static_cast<uint16_t>(Blend565(c.red + k * step.red, c.green + k * step.green,
                                                c.blue + k * step.blue, out[i]));
    }
}

bool VectorIsaSupported(VectorIsa isa) {
#ifdef VUMO_HAVE_VECTOR_KERNELS
    switch (isa) {
        case VectorIsa::kBaseline:
            return true;
        case VectorIsa::kAvx2:
            return __builtin_cpu_supports("avx2");
        case VectorIsa::kAvx512:
            // All five features are required together; a processor lacking one falls back to AVX2
            // or baseline.
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                   __builtin_cpu_supports("avx512dq");
    }
    return false;
#else
    return isa == VectorIsa::kBaseline;
#endif
}

VectorIsa BestVectorIsa() {
    static const VectorIsa best = [] {
        // Widest first, since the first supported set wins.
        for (VectorIsa isa : {VectorIsa::kAvx512, VectorIsa::kAvx2}) {
            if (VectorIsaSupported(isa)) return isa;
        }
        return VectorIsa::kBaseline;
    }();
    return best;
}

bool WideLoopsPreferred() {
    return BestVectorIsa() != VectorIsa::kBaseline;
}

void FillSpanWith(VectorIsa isa, bool translucent, uint16_t* out, int32_t count, int32_t room,
                  Colour c, Colour step) {
    switch (isa) {
#ifdef VUMO_HAVE_VECTOR_KERNELS
        case VectorIsa::kAvx512:
            return translucent ? avx512::Fill<true>(out, count, room, c, step)
                               : avx512::Fill<false>(out, count, room, c, step);
        case VectorIsa::kAvx2:
            return translucent ? avx2::Fill<true>(out, count, room, c, step)
                               : avx2::Fill<false>(out, count, room, c, step);
#endif
        // Without the vector kernels every isa lands here.
        default:
            return translucent ? baseline::Fill<true>(out, count, room, c, step)
                               : baseline::Fill<false>(out, count, room, c, step);
    }
}

void FillOpaqueWide(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
    FillSpanWith(BestVectorIsa(), false, out, count, room, c, step);
}

void FillTranslucentWide(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step) {
    FillSpanWith(BestVectorIsa(), true, out, count, room, c, step);
}

}  // namespace vumo
