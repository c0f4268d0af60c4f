#include "app/intro/intro_panel.h"

#include <algorithm>
#include <cstring>

namespace vumo {

bool DrawPanelText(std::span<uint16_t> panel, const std::string& text) {
    std::fill(panel.begin(), panel.end(), uint16_t{0});
    const TextMask mask = RenderTextMask(text, kPanelFontPoints);
    if (mask.Empty()) return false;

    // White over black: each pixel's coverage becomes its grey level.
    const int left = (kPanelWidth - mask.width) / 2;
    const int top = (kPanelHeight - mask.height) / 2;
    for (int y = std::max(0, -top); y < mask.height && top + y < kPanelHeight; ++y) {
        uint16_t* out = panel.data() + static_cast<size_t>(top + y) * kPanelWidth;
        for (int x = std::max(0, -left); x < mask.width && left + x < kPanelWidth; ++x) {
            const uint32_t a = mask.At(x, y);
            out[left + x] = static_cast<uint16_t>(((a >> 3) << 11) | ((a >> 2) << 5) | (a >> 3));
        }
    }
    return true;
}

void ComposeIntroScreen(std::span<uint16_t> screen, int width, int height,
                        std::span<const uint16_t> panel) {
    std::fill(screen.begin(), screen.end(), uint16_t{0});
    const int left = PanelLeft(width);
    const int top = PanelTop(height);
    const int x0 = std::max(0, -left);
    const int x1 = std::min(kPanelWidth, width - left);
    if (x1 <= x0) return;
    for (int y = std::max(0, -top); y < kPanelHeight && top + y < height; ++y) {
        std::memcpy(screen.data() + static_cast<size_t>(top + y) * width + left + x0,
                    panel.data() + static_cast<size_t>(y) * kPanelWidth + x0,
                    static_cast<size_t>(x1 - x0) * sizeof(uint16_t));
    }
}

}  // namespace vumo
