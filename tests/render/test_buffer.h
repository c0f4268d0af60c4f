/*
 * Keeps the picture and its guards in one vector, so a stray write into a guard shows only when
 * GuardsIntact is called. It shares names with tests/support/guarded_buffer.h, so a source file
 * can include only one of the two.
 */
#pragma once
// A render buffer inside a larger allocation: guard rows before and after it catch any write
// outside the 1000x800 pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/raster.h"

namespace vumo::test {

inline constexpr uint16_t kGuard = 0xA5A5;
inline constexpr size_t kGuardPixels = 4 * kBufferWidth;
inline constexpr size_t kBufferPixels = static_cast<size_t>(kBufferWidth) * kBufferHeight;

struct GuardedBuffer {
    std::vector<uint16_t> storage;

    // Everything starts as guard words, then only the middle 800000 pixels take the fill.
    explicit GuardedBuffer(uint16_t fill = 0) : storage(kBufferPixels + 2 * kGuardPixels, kGuard) {
        std::fill(pixels(), pixels() + kBufferPixels, fill);
    }
    uint16_t* pixels() { return storage.data() + kGuardPixels; }
    const uint16_t* pixels() const { return storage.data() + kGuardPixels; }
    uint16_t at(int x, int y) const { return pixels()[y * kBufferWidth + x]; }

    // Compares word i of both guards in one pass; the rear guard starts at index 804000.
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuardPixels; ++i) {
            if (storage[i] != kGuard || storage[kGuardPixels + kBufferPixels + i] != kGuard) {
                return false;
            }
        }
        return true;
    }
};

// Channels are not masked: a green above 63 would spill into red.
inline uint16_t Rgb(int r, int g, int b) {
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}
inline int Red(uint16_t p) {
    return p >> 11;
}
inline int Green(uint16_t p) {
    return (p >> 5) & 63;
}
inline int Blue(uint16_t p) {
    return p & 31;
}

}  // namespace vumo::test
