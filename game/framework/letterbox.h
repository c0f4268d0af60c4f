#pragma once
// Where the 800x600 picture lies on an output of any size: as large as fits with its aspect
// kept, centred, the rest black. Whole pixels only, so that a screen twice the picture's size
// shows every picture pixel as exactly two by two.

#include <cstdint>

#include "game/framework/platform.h"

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

}  // namespace vumo
