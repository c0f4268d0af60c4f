// Findings of the rasterizer fuzz target, kept as cases: screen corners at the ends of the int32
// range. Every instruction set must draw what the reference draws and nothing outside the
// render buffer, and under the sanitizer build no step may overflow a signed integer on the way.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "render/raster.h"
#include "render/raster_reference.h"
#include "tests/support/guarded_buffer.h"

namespace vumo {
namespace {

struct Corners {
    TEckpunkt a, b, c;
};

TEckpunkt At(int32_t x, int32_t y) {
    return {x, y, 31 << 16, 63 << 16, 31 << 16};
}

const Corners kCases[] = {
    // A corner in column INT32_MIN: the test for the fast in-buffer path subtracted 1 from it.
    {At(INT32_MIN, 300), At(500, 200), At(600, 400)},
    {At(INT32_MIN, INT32_MIN), At(INT32_MAX, INT32_MAX), At(0, INT32_MAX)},
    {At(INT32_MAX, 0), At(INT32_MIN, 799), At(999, 400)},
    {At(10, INT32_MIN), At(20, INT32_MAX), At(INT32_MIN, 5)},
};

TEST(RasterExtremes, CornersAtTheEndsOfTheRangeDrawAsTheReference) {
    test::GuardedBuffer ours, reference;
    for (const RasterIsa isa : kRasterIsas) {
        if (!RasterIsaSupported(isa)) continue;
        for (const uint8_t translucent : {0, 1}) {
            for (const Corners& t : kCases) {
                ours.Reset(0x1234);
                reference.Reset(0x1234);
                DrawTriangleWith(isa, ours.View(), t.a, t.b, t.c, translucent);
                reference::DrawTriangle(reference.View(), t.a, t.b, t.c, translucent);
                EXPECT_TRUE(ours.GuardsIntact()) << "corner x " << t.a.x;
                EXPECT_TRUE(ours == reference)
                    << "corner x " << t.a.x << " instruction set " << static_cast<int>(isa);
            }
        }
    }
}

}  // namespace
}  // namespace vumo
