#include "game/text_paint.h"

#include <algorithm>
#include <cstddef>

#include "render/screen_layout.h"

namespace vumo {

uint16_t BlendPixel(uint16_t pixel, uint16_t colour, uint32_t coverage) {
    const auto mix = [coverage](uint32_t under, uint32_t over) {
        return (under * (255 - coverage) + over * coverage + 127) / 255;
    };
    const uint32_t r = mix(pixel >> 11, colour >> 11);
    const uint32_t g = mix((pixel >> 5) & 63u, (colour >> 5) & 63u);
    const uint32_t b = mix(pixel & 31u, colour & 31u);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void PaintText(uint16_t* buffer, const PaintArea& area, const TextMask& text, int32_t left,
               int32_t top, uint16_t colour) {
    for (int32_t y = 0; y < text.height; ++y) {
        const int32_t row = top + y;
        if (row < area.top || row >= area.bottom) continue;
        for (int32_t x = 0; x < text.width; ++x) {
            const int32_t column = left + x;
            if (column < area.left || column >= area.right) continue;
            const uint8_t coverage = text.At(x, y);
            if (coverage == 0) continue;
            uint16_t& pixel = buffer[static_cast<size_t>(row) * kBufferWidth + column];
            pixel = BlendPixel(pixel, colour, coverage);
        }
    }
}

void PaintShadowedText(uint16_t* buffer, const PaintArea& area, const TextMask& text, int32_t left,
                       int32_t top, uint16_t colour) {
    PaintText(buffer, area, text, left + 1, top + 1, 0x0000);
    PaintText(buffer, area, text, left, top, colour);
}

void ShadeBox(uint16_t* buffer, const PaintArea& area, const PaintArea& box, uint16_t colour,
              uint32_t coverage) {
    const int32_t top = std::max(area.top, box.top), bottom = std::min(area.bottom, box.bottom);
    const int32_t left = std::max(area.left, box.left), right = std::min(area.right, box.right);
    for (int32_t row = top; row < bottom; ++row) {
        for (int32_t column = left; column < right; ++column) {
            uint16_t& pixel = buffer[static_cast<size_t>(row) * kBufferWidth + column];
            pixel = BlendPixel(pixel, colour, coverage);
        }
    }
}

}  // namespace vumo
