#pragma once
// Where the 800x600 picture lies on an output of any size: as large as fits with its aspect
// kept, centred, the rest black. Whole pixels only, so that a screen twice the picture's size
// shows every picture pixel as exactly two by two.

#include <cstdint>

#include "platform/platform.h"

namespace vumo {

struct ScreenRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The picture's rectangle on a width x height output. The side that limits the scale is filled;
// the other is cut to the picture's aspect, rounded down, and the bars on both ends differ by
// at most a pixel (the odd one goes to the right or the bottom).
constexpr ScreenRect Letterbox(int32_t width, int32_t height) {
    ScreenRect r{0, 0, width, height};
    if (static_cast<int64_t>(width) * kScreenHeight > static_cast<int64_t>(height) * kScreenWidth) {
        r.width = static_cast<int32_t>(static_cast<int64_t>(height) * kScreenWidth / kScreenHeight);
    } else {
        r.height = static_cast<int32_t>(static_cast<int64_t>(width) * kScreenHeight / kScreenWidth);
    }
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

// A pixel of the 800x600 picture.
struct PicturePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

namespace letterbox_detail {
// a / b rounded towards minus infinity (b > 0), so that the bars left of and above the picture
// map to negative positions as far as they reach.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace letterbox_detail

// The picture pixel shown at (x, y) of a width x height output (the window's own pixels or its
// points, in the same units as the position), by Letterbox. A position on a bar lies outside
// 0-799, 0-599. An output of no area shows no picture: (0, 0).
constexpr PicturePoint ToPicture(int32_t width, int32_t height, int32_t x, int32_t y) {
    const ScreenRect r = Letterbox(width, height);
    if (r.width <= 0 || r.height <= 0) return {};
    using letterbox_detail::FloorDiv;
    return {
        static_cast<int32_t>(FloorDiv((static_cast<int64_t>(x) - r.x) * kScreenWidth, r.width)),
        static_cast<int32_t>(FloorDiv((static_cast<int64_t>(y) - r.y) * kScreenHeight, r.height))};
}

}  // namespace vumo
