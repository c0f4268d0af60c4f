#pragma once
// Exact signed 32-bit division by small positive divisors through a table of reciprocals.
// The rasterizer divides once per channel per span and per edge; spans and edge heights are
// nearly always shorter than the buffer is wide, so a multiply by a stored reciprocal replaces
// the slow hardware division without changing a single quotient.

#include <array>
#include <cstdint>

#include "model/numeric.h"

namespace vumo {

// Divisors 1 .. kReciprocalLimit - 1 use the table; anything else divides directly.
inline constexpr int32_t kReciprocalLimit = 1024;

// floor(2^64 / d) + 1. For every 32-bit numerator n and 2 <= d < 2^32,
// (n * M) >> 64 == n / d exactly: M exceeds 2^64/d by at most 1, so the product exceeds
// n * 2^64 / d by less than 2^32, too little to push the quotient past the next integer.
// Entry 0 and 1 are unused (1 is handled without the table).
inline constexpr std::array<uint64_t, kReciprocalLimit> kReciprocals = [] {
    std::array<uint64_t, kReciprocalLimit> table{};
    for (uint64_t d = 2; d < kReciprocalLimit; ++d) table[d] = UINT64_MAX / d + 1;
    return table;
}();

// The quotient of an unsigned 32-bit numerator and a divisor in 2 .. kReciprocalLimit - 1.
inline uint32_t DivideByReciprocal(uint32_t n, uint64_t reciprocal) {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(n) * reciprocal) >> 64);
}

// A divisor prepared once for several numerators.
struct Divisor {
    int32_t d = 1;
    uint64_t reciprocal = 0;  // 0: divide directly
};

inline Divisor PrepareDivisor(int32_t d) {
    Divisor r{d, 0};
    if (d >= 2 && d < kReciprocalLimit) r.reciprocal = kReciprocals[static_cast<size_t>(d)];
    return r;
}

// Signed division truncating toward zero, the same quotient as DivTruncate(a, div.d).
inline int32_t Divide(int32_t a, const Divisor& div) {
    if (div.reciprocal != 0) {
        const uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
        const uint32_t q = DivideByReciprocal(magnitude, div.reciprocal);
        return a < 0 ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
    }
    if (div.d == 1) return a;
    return DivTruncate(a, div.d);
}

}  // namespace vumo
