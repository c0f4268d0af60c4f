// Findings of the rasterizer fuzz target, kept as cases: screen corners at the ends of the int32
// range. Nothing may be written outside the render buffer, and under the sanitizer build no
// step may overflow a signed integer on the way.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "render/raster.h"

namespace vumo {
namespace {

constexpr size_t kPixels = static_cast<size_t>(kBufferWidth) * kBufferHeight;
constexpr size_t kGuard = 4096;
constexpr uint16_t kGuardValue = 0xDEAD;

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

TEST(RasterExtremes, CornersAtTheEndsOfTheRangeStayInsideTheBuffer) {
    for (const uint8_t translucent : {0, 1}) {
        for (const Corners& t : kCases) {
            std::vector<uint16_t> storage(kPixels + 2 * kGuard, kGuardValue);
            DrawTriangle(storage.data() + kGuard, t.a, t.b, t.c, translucent);
            for (size_t i = 0; i < kGuard; ++i) {
                ASSERT_EQ(storage[i], kGuardValue) << "before the buffer, corner x " << t.a.x;
                ASSERT_EQ(storage[kGuard + kPixels + i], kGuardValue)
                    << "after the buffer, corner x " << t.a.x;
            }
        }
    }
}

}  // namespace
}  // namespace vumo
