#pragma once
// The rasterizer compiled for one chosen instruction set, so that tests and benchmarks can
// check every variant on a processor that would pick only the best one.

#include <cstdint>

#include "render/raster.h"
#include "render/span_fill.h"

namespace vumo {

// DrawTriangle with the row loops of isa, which the processor must support.
void DrawTriangleWith(VectorIsa isa, uint16_t* buffer, const TEckpunkt& a, const TEckpunkt& b,
                      const TEckpunkt& c, uint8_t translucent);

}  // namespace vumo
