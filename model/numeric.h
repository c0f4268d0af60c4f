#pragma once
// Exact integer rules shared by the loaders, the board rotation and the renderer.
// Every conversion from double names its rounding rule; 32-bit integer arithmetic that the
// file formats may push past the int32 range wraps modulo 2^32, as on the original machine.

#include <cmath>
#include <cstdint>

#include "model/errors.h"

namespace vumo {

// True when v can be converted to int32 without leaving its range (false for NaN).
inline bool FitsInt32(double v) {
    return v >= -2147483648.0 && v < 2147483648.0;
}

// Nearest integer, halves to the even neighbour. Throws ArithmeticError when the result does
// not fit an int32 (the original raised an invalid-operation fault there).
inline int32_t RoundHalfEven(double v) {
    const double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
    if (!FitsInt32(r)) throw ArithmeticError("Invalid floating point operation");
    return static_cast<int32_t>(r);
}

// Truncation toward zero, with the same range rule.
inline int32_t TruncateTowardZero(double v) {
    const double t = std::trunc(v);
    if (!FitsInt32(t)) throw ArithmeticError("Invalid floating point operation");
    return static_cast<int32_t>(t);
}

// Wrapping 32-bit arithmetic: the results the original's unchecked int32 operations gave.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// 16.16 fixed point: a whole value shifted left by 16 bits (wrapping, never undefined).
inline int32_t ToFixed16(int32_t whole) {
    return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16);
}
// The whole part of a 16.16 value: an arithmetic shift right, so it floors.
inline int32_t FixedWhole(int32_t fixed) {
    return fixed >> 16;
}

// Signed 32-bit division truncating toward zero; the one overflowing case (INT32_MIN / -1)
// wraps to INT32_MIN as the hardware's result would. The divisor must not be zero.
inline int32_t DivTruncate(int32_t a, int32_t b) {
    if (b == -1) return WrapSub(0, a);
    return a / b;
}

}  // namespace vumo
