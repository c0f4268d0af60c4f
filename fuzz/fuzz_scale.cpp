// The picture scaler on random sizes: a source of random pixels (the game's 800x600 or any size
// up to 64x64) scaled to a random target size up to 1000x750, RGB565 and 32 bits in a random
// channel layout, each time by one scaler that lives through the whole run (so its tables follow
// every change of size and layout). Every pixel of the fast scaler must equal the reference's,
// and the pixels around the target, inside the larger picture it is cut from, must stay as they
// were.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "render/picture_scale.h"

namespace {

constexpr int32_t kMargin = 2;
constexpr uint16_t kAround16 = 0x5A5A;
constexpr uint32_t kAround32 = 0xA5A5A5A5;

template <class Pixel, class... Layout>
void Compare(vumo::PictureScaler& fast, vumo::ConstImageView source, int32_t width, int32_t height,
             Pixel around, const Layout&... layout) {
    const int32_t outerWidth = width + 2 * kMargin;
    const int32_t outerHeight = height + 2 * kMargin;
    std::vector<Pixel> want(static_cast<size_t>(outerWidth) * outerHeight, around);
    std::vector<Pixel> got = want;
    const auto inside = [&](std::vector<Pixel>& p) {
        return vumo::BasicImageView<Pixel>(p, outerWidth, outerHeight)
            .Sub(kMargin, kMargin, width, height);
    };
    vumo::ScaleNearestReference(source, inside(want), layout...);
    fast.Scale(source, inside(got), layout...);
    if (got != want) vumo::fuzz::Fail("the fast scaler's pixels differ from the reference's");
    for (int32_t y = 0; y < outerHeight; ++y) {
        for (int32_t x = 0; x < outerWidth; ++x) {
            const bool outside =
                x < kMargin || y < kMargin || x >= kMargin + width || y >= kMargin + height;
            if (outside && got[static_cast<size_t>(y) * outerWidth + x] != around) {
                vumo::fuzz::Fail("a pixel around the target was written");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vumo::PictureScaler fast;
    FuzzedDataProvider in(data, size);
    const bool gameSized = in.ConsumeBool();
    const int32_t sourceWidth = gameSized ? 800 : in.ConsumeIntegralInRange<int32_t>(1, 64);
    const int32_t sourceHeight = gameSized ? 600 : in.ConsumeIntegralInRange<int32_t>(1, 64);
    const int32_t width = in.ConsumeIntegralInRange<int32_t>(1, 1000);
    const int32_t height = in.ConsumeIntegralInRange<int32_t>(1, 750);
    std::array<int32_t, 4> shifts = {0, 8, 16, 24};
    std::rotate(shifts.begin(), shifts.begin() + in.ConsumeIntegralInRange(0, 3), shifts.end());
    if (in.ConsumeBool()) std::swap(shifts[0], shifts[1]);
    const vumo::Rgb32Layout layout{shifts[0], shifts[1], shifts[2],
                                   in.ConsumeBool() ? 0xFFu << shifts[3] : 0u};

    std::vector<uint16_t> pixels(static_cast<size_t>(sourceWidth) * sourceHeight);
    const uint32_t seed = in.ConsumeIntegral<uint32_t>();
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The fuzzer's own bytes first, then a cheap sequence from its seed.
        pixels[i] = in.remaining_bytes() >= 2
                        ? in.ConsumeIntegral<uint16_t>()
                        : static_cast<uint16_t>((seed + i) * 2654435761u >> 16);
    }
    const vumo::ConstImageView source(pixels, sourceWidth, sourceHeight);
    Compare<uint16_t>(fast, source, width, height, kAround16);
    Compare<uint32_t>(fast, source, width, height, kAround32, layout);
    return 0;
}
