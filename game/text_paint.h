#pragma once
// Text and shaded boxes painted into the render buffer, kept inside one rectangle of it
// (the view window or the panel strip), so that an overlay never reaches pixels it does not own.

#include <cstdint>

#include "platform/text_mask.h"
#include "render/image_view.h"

namespace vumo {

// A rectangle of the render buffer; right and bottom are one past its last column and row. The
// part of it outside the buffer is never painted.
struct PaintArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The gold of the "Solved!" banner and of the status line's third line (RGB565).
inline constexpr uint16_t kGold = (31u << 11) | (54u << 5) | 6u;

// Mixes colour into a RGB565 pixel by coverage 0..255.
uint16_t BlendPixel(uint16_t pixel, uint16_t colour, uint32_t coverage);

// The mask's coverage in colour with its top left at (left, top), within area only.
void PaintText(ImageView target, const PaintArea& area, const TextMask& text, int32_t left,
               int32_t top, uint16_t colour);
// The same with a black shadow one pixel down and right, readable over sky and board alike.
void PaintShadowedText(ImageView target, const PaintArea& area, const TextMask& text, int32_t left,
                       int32_t top, uint16_t colour);
// Covers box (clipped to area) with colour at coverage 0..255.
void ShadeBox(ImageView target, const PaintArea& area, const PaintArea& box, uint16_t colour,
              uint32_t coverage);

}  // namespace vumo
