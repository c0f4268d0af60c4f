/*
 * Paints two RGB565 images that belong to the caller: the text panel and the whole screen around
 * it. Both functions first fill their target with black, then write only the part of the mask or
 * panel that lands inside it. They share no state.
 */
#include "app/intro/intro_panel.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace vumo {

bool DrawPanelText(ImageView panel, const std::string& text, Fonts& fonts) {
    for (int32_t y = 0; y < panel.Height(); ++y) std::ranges::fill(panel.Row(y), uint16_t{0});
    const TextMask mask = RenderTextMask(fonts, text, kPanelFontPoints);
    if (mask.Empty()) return false;

    // White over black: each pixel's coverage becomes its grey level.
    const int left = (panel.Width() - mask.width) / 2;
    const int top = (panel.Height() - mask.height) / 2;
    // A mask taller than the panel makes top negative: at -10 the loop starts with mask row 10,
    // which lands on panel row 0.
    for (int y = std::max(0, -top); y < mask.height && top + y < panel.Height(); ++y) {
        const std::span<uint16_t> out = panel.Row(top + y);
        for (int x = std::max(0, -left); x < mask.width && left + x < panel.Width(); ++x) {
            const uint32_t a = mask.At(x, y);
            // Coverage 255 packs to 31, 63, 31, which is 0xFFFF; 128 packs to 16, 32, 16.
            out[static_cast<size_t>(left + x)] =
                static_cast<uint16_t>(((a >> 3) << 11) | ((a >> 2) << 5) | (a >> 3));
        }
    }
    return true;
}

void ComposeIntroScreen(ImageView screen, ConstImageView panel) {
    for (int32_t y = 0; y < screen.Height(); ++y) std::ranges::fill(screen.Row(y), uint16_t{0});
    const int left = PanelLeft(screen.Width());
    const int top = PanelTop(screen.Height());
    const int x0 = std::max(0, -left);
    const int x1 = std::min(panel.Width(), screen.Width() - left);
    // A negative width would become a huge size_t in the memcpy.
    if (x1 <= x0) return;
    for (int y = std::max(0, -top); y < panel.Height() && top + y < screen.Height(); ++y) {
        std::memcpy(screen.Row(top + y).data() + left + x0, panel.Row(y).data() + x0,
                    static_cast<size_t>(x1 - x0) * sizeof(uint16_t));
    }
}

}  // namespace vumo
