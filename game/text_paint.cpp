/*
 * Mixes coverage masks and flat boxes into an RGB565 image, one pixel at a time. The painting
 * loops first cut the caller's area down to the picture, then keep their own shape inside what
 * remains, and BlendPixel does the mixing. Nothing is remembered between calls, so what is painted
 * later lies over what was painted before.
 */
#include "game/text_paint.h"

#include <algorithm>

namespace vumo {

uint16_t BlendPixel(uint16_t pixel, uint16_t colour, uint32_t coverage) {
    const auto mix = [coverage](uint32_t under, uint32_t over) {
        // Adding 127 rounds to nearest: 31 over 0 at coverage 128 gives (3968 + 127) / 255 = 16.
        // Coverage must not exceed 255, or the unsigned 255 - coverage wraps.
        return (under * (255 - coverage) + over * coverage + 127) / 255;
    };
    const uint32_t r = mix(pixel >> 11, colour >> 11);
    const uint32_t g = mix((pixel >> 5) & 63u, (colour >> 5) & 63u);
    const uint32_t b = mix(pixel & 31u, colour & 31u);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

namespace {

// area, without whatever part of it lies outside the picture.
PaintArea Inside(ImageView target, const PaintArea& area) {
    // An area wholly outside comes back with left >= right or top >= bottom, which the loops treat
    // as empty.
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, target.Width()),
            std::min(area.bottom, target.Height())};
}

}  // namespace

void PaintText(ImageView target, const PaintArea& area, const TextMask& text, int32_t left,
               int32_t top, uint16_t colour) {
    const PaintArea inside = Inside(target, area);
    for (int32_t y = 0; y < text.height; ++y) {
        const int32_t row = top + y;
        if (row < inside.top || row >= inside.bottom) continue;
        for (int32_t x = 0; x < text.width; ++x) {
            const int32_t column = left + x;
            if (column < inside.left || column >= inside.right) continue;
            const uint8_t coverage = text.At(x, y);
            if (coverage == 0) continue;
            uint16_t& pixel = target.At(column, row);
            pixel = BlendPixel(pixel, colour, coverage);
        }
    }
}

void PaintShadowedText(ImageView target, const PaintArea& area, const TextMask& text, int32_t left,
                       int32_t top, uint16_t colour) {
    // The shadow goes first so that the coloured text covers it where the two overlap.
    PaintText(target, area, text, left + 1, top + 1, 0x0000);
    PaintText(target, area, text, left, top, colour);
}

void ShadeBox(ImageView target, const PaintArea& area, const PaintArea& box, uint16_t colour,
              uint32_t coverage) {
    const PaintArea inside = Inside(target, area);
    const int32_t top = std::max(inside.top, box.top), bottom = std::min(inside.bottom, box.bottom);
    const int32_t left = std::max(inside.left, box.left);
    const int32_t right = std::min(inside.right, box.right);
    for (int32_t row = top; row < bottom; ++row) {
        for (int32_t column = left; column < right; ++column) {
            uint16_t& pixel = target.At(column, row);
            pixel = BlendPixel(pixel, colour, coverage);
        }
    }
}

}  // namespace vumo
