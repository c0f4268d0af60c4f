#pragma once
// Exact signed 32-bit division by small positive divisors through a table of reciprocals.
// The rasterizer divides once per channel per span and per edge; spans and edge heights are
// nearly always shorter than the buffer is wide, so a multiply by a stored reciprocal replaces
// the slow hardware division without changing a single quotient.

#include <array>
#include <cstdint>

#include "geometry/numeric.h"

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

// The rasterizer's common case needs less: when every corner lies inside the buffer and every
// colour channel in 0 .. 2^22 - 1, each numerator has |n| < 2^26 (a column difference of at
// most 998 in 16.16, or a colour difference) and each divisor 1 <= d < 1024. Then one 64-bit
// multiply by m = floor(2^36 / d) + 1 gives the quotient exactly: 2^36/d < m <= 2^36/d + 1, so
// n*m / 2^36 = n/d + e with 0 <= e <= n / 2^36. Writing n = q*d + r with 0 <= r <= d - 1,
// n/d + e <= q + (d - 1)/d + n / 2^36 < q + 1 because n*d < 2^26 * 2^10 = 2^36; so the floor
// is q. The product stays below 2^26 * (2^36 + 1) < 2^63.
inline constexpr int kSmallReciprocalShift = 36;
inline constexpr int32_t kSmallNumeratorLimit = int32_t{1} << 26;

inline constexpr std::array<uint64_t, kReciprocalLimit> kSmallReciprocals = [] {
    std::array<uint64_t, kReciprocalLimit> table{};
    for (uint64_t d = 1; d < kReciprocalLimit; ++d) {
        table[d] = (uint64_t{1} << kSmallReciprocalShift) / d + 1;
    }
    return table;
}();

// a / d truncated toward zero, for |a| < kSmallNumeratorLimit, with reciprocal the table entry
// of d (1 <= d < kReciprocalLimit). Branch-free: the sign is taken off and put back.
inline int32_t DivideSmall(int32_t a, uint64_t reciprocal) {
    const int32_t sign = a >> 31;  // 0 or -1
    const auto magnitude = static_cast<uint64_t>(static_cast<uint32_t>((a ^ sign) - sign));
    const auto q = static_cast<int32_t>((magnitude * reciprocal) >> kSmallReciprocalShift);
    return (q ^ sign) - sign;
}

}  // namespace vumo
