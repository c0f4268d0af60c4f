#pragma once
// The rasterizer's integer rules written out plainly: one row and one pixel at a time, every
// edge and colour advanced by repeated addition of a truncated step, as a teaching renderer
// would do it. It is the statement the fast rasterizer (raster.h) is checked against, pixel for
// pixel, by the tests and the fuzz target; nothing in the game calls it.
//
// Both functions take the same arguments as DrawSpan and DrawTriangle and give the same pixels,
// triangles reaching past the buffer included: a pixel outside the picture is dropped,
// and a pixel inside takes the colour the whole, unclipped stepping gives it.

#include <cstdint>

#include "render/raster.h"

namespace vumo::reference {

void DrawSpan(ImageView target, int32_t x0, int32_t x1, int32_t y, int32_t red0, int32_t red1,
              int32_t green0, int32_t green1, int32_t blue0, int32_t blue1, uint8_t translucent);

void DrawTriangle(ImageView target, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent);

}  // namespace vumo::reference
