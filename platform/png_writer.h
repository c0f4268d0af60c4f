#pragma once
// RGB565 pictures to 8-bit RGB PNG files, each channel widened by bit replication so that
// full intensity stays full (31 -> 255, 63 -> 255) and black stays black.

#include <cstdint>
#include <string>

#include "render/image_view.h"

namespace vumo {

inline uint8_t Widen5(uint32_t v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
inline uint8_t Widen6(uint32_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

inline void Rgb565ToRgb888(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = Widen5((pixel >> 11) & 31u);
    g = Widen6((pixel >> 5) & 63u);
    b = Widen5(pixel & 31u);
}

// Writes the picture to path. Throws InOutError naming the file when it cannot be written.
void WritePng565(const std::string& path, ConstImageView picture);

}  // namespace vumo
