#pragma once
// The triangle rasterizer: Gouraud-shaded spans in 16.16 fixed point into an RGB565 picture (the
// render buffer), opaque or blended 50% with what is already there. Triangles reaching past the
// picture are clipped to it: every pixel inside gets the colour the whole triangle's stepping
// gives it, and nothing outside is written, not even between the rows of a picture whose stride
// is wider than its width. raster_reference.h states the same rules plainly,
// one pixel at a time; this is the fast form, checked against it pixel for pixel.

#include <cstdint>
#include <string_view>

#include "render/image_view.h"

namespace vumo {

// A screen vertex: column and row in whole pixels, colour channels in 16.16 fixed point.
struct TEckpunkt {
    int32_t x = 0;
    int32_t y = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// One row from column x0 to x1 inclusive (nothing when they are equal), in the picture's own
// columns and rows. Pixels outside the picture are never written.
void DrawSpan(ImageView target, int32_t x0, int32_t x1, int32_t y, int32_t red0, int32_t red1,
              int32_t green0, int32_t green1, int32_t blue0, int32_t blue1, uint8_t translucent);

// A triangle with a colour per corner, in any vertex order.
void DrawTriangle(ImageView target, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent);

// The forms the rasterizer is compiled in, from the same source: the build's own instruction set
// (kPortable), the same with the sixteen-lane logic of the AVX-512 form (kPortable16), and on x86
// AVX2 and AVX-512 (F, BW, VL). DrawSpan and DrawTriangle use the best of kPortable, kAvx2 and
// kAvx512 that this processor runs, chosen once; everything below them, down to the pixel loops,
// is compiled for that one set. kPortable16 runs anywhere, slowly: it lets the tests and the fuzz
// target check the logic that otherwise runs only with AVX-512 on every processor.
enum class RasterIsa { kPortable, kPortable16, kAvx2, kAvx512 };
inline constexpr RasterIsa kRasterIsas[] = {RasterIsa::kPortable, RasterIsa::kPortable16,
                                            RasterIsa::kAvx2, RasterIsa::kAvx512};

// LimitRasterIsa(name), called before the first drawing with a set's name (portable, portable16,
// avx2 or avx512: the program passes VUMO_RASTER_ISA), names the set DrawSpan and DrawTriangle
// use instead (where this processor lacks it, the best of the others before it in kRasterIsas),
// and RasterIsaSupported then denies AVX2 and AVX-512 where they come after it. So one machine
// runs, tests and measures what a machine without AVX-512 would (avx2). Any other name, and a
// call after the first drawing, change nothing.
void LimitRasterIsa(std::string_view name);
RasterIsa BestRasterIsa();
bool RasterIsaSupported(RasterIsa isa);
const char* RasterIsaName(RasterIsa isa);  // as LimitRasterIsa takes it

// The same with a given instruction set, which the processor must support (for the tests,
// the fuzz target and the benchmarks, which check and measure every set).
void DrawSpanWith(RasterIsa isa, ImageView target, int32_t x0, int32_t x1, int32_t y, int32_t red0,
                  int32_t red1, int32_t green0, int32_t green1, int32_t blue0, int32_t blue1,
                  uint8_t translucent);
void DrawTriangleWith(RasterIsa isa, ImageView target, const TEckpunkt& a, const TEckpunkt& b,
                      const TEckpunkt& c, uint8_t translucent);

}  // namespace vumo
