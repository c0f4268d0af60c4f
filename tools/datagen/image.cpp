/*
 * Converts pictures of doubles to RGB565 words with a repeating 4x4 dither, and those words to
 * file bytes.
 */
#include "image.h"

#include <algorithm>

#include "model/numeric.h"

namespace vumo::datagen {
namespace {

// 4x4 Bayer thresholds, centred in their sixteenth.
double Threshold(int x, int y) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The results run from 0.03125 to 0.96875, never reaching 1, so a value that is exactly on a
    // level stays there.
    return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

// A value of 0.5 with 31 levels scales to 15.5: thresholds below 0.5 give 15, the others 16, half
// of the pixels each.
uint16_t Channel(double value, int levels, double threshold) {
    const double scaled = std::clamp(value, 0.0, 1.0) * levels + threshold;
    // scaled is never negative here, so truncation is the floor.
    return static_cast<uint16_t>(std::min(TruncateTowardZero(scaled), levels));
}

}  // namespace

std::vector<uint16_t> ToRgb565(const Picture& picture) {
    std::vector<uint16_t> words(picture.pixels.size());
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Colour& c = picture.At(x, y);
            const double t = Threshold(x, y);
            const uint16_t r = Channel(c.r, 31, t);
            const uint16_t g = Channel(c.g, 63, t);
            const uint16_t b = Channel(c.b, 31, t);
            words[static_cast<size_t>(y) * picture.width + x] =
                static_cast<uint16_t>((r << 11) | (g << 5) | b);
        }
    }
    return words;
}

// Shifts make the byte order independent of the machine: 0xF800 becomes 00 F8.
std::string Rgb565Bytes(const std::vector<uint16_t>& words) {
    std::string bytes;
    bytes.reserve(words.size() * 2);
    for (uint16_t w : words) {
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    return bytes;
}

}  // namespace vumo::datagen
