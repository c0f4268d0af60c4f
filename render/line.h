#pragma once
// A straight line two pixels wide in one flat colour, solid or dashed, drawn over what is there.

#include <cstdint>

#include "render/image_view.h"

namespace vumo {

// RGB565 from channels of 5, 6 and 5 bits (higher bits are dropped).
inline uint16_t Rgb565(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint16_t>(((red & 31u) << 11) | ((green & 63u) << 5) | (blue & 31u));
}

// From (x0, y0) to (x1, y1), both ends included, in the picture's own columns and rows. Each
// pixel of the thin line (one per step along its longer axis) is doubled by the pixel after it
// across that axis, so that the line is two pixels wide whatever its slope. Ends far outside
// the picture are cut back to it first; nothing outside the picture is written. dash > 0 draws
// it dashed: dash steps drawn, dash steps left out, from the first end on.
void DrawLine(ImageView target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour,
              int32_t dash = 0);

}  // namespace vumo
