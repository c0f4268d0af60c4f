#pragma once
// Instantiates the span kernels once per instruction set: the baseline, and on x86 AVX2 and
// AVX-512, each in its own namespace (baseline::, avx2::, avx512::). The caller picks one at run
// time. Include this before any other header that pulls in <immintrin.h> (see span_kernels.h).

#define VUMO_ISA_NS baseline
#define VUMO_ISA_LEVEL 0
#define VUMO_ISA_TARGET
#include "render/span_kernels.h"
#undef VUMO_ISA_NS
#undef VUMO_ISA_LEVEL
#undef VUMO_ISA_TARGET

#if defined(__x86_64__) || defined(__i386__)
#define VUMO_HAVE_VECTOR_KERNELS 1

// The function attributes of the two vector instruction sets, also for callers of the kernels
// that want them inlined.
#define VUMO_AVX2_TARGET __attribute__((target("avx2")))
#define VUMO_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq")))

#define VUMO_ISA_NS avx2
#define VUMO_ISA_LEVEL 2
#define VUMO_ISA_TARGET VUMO_AVX2_TARGET
#include "render/span_kernels.h"
#undef VUMO_ISA_NS
#undef VUMO_ISA_LEVEL
#undef VUMO_ISA_TARGET

#define VUMO_ISA_NS avx512
#define VUMO_ISA_LEVEL 512
#define VUMO_ISA_TARGET VUMO_AVX512_TARGET
#include "render/span_kernels.h"
#undef VUMO_ISA_NS
#undef VUMO_ISA_LEVEL
#undef VUMO_ISA_TARGET
#endif
