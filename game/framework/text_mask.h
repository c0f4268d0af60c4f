#pragma once
// Text drawn with the system's sans-serif font, as a coverage mask for whoever paints it.

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

// The file of a sans-serif font: fontconfig's choice for "sans", else DejaVu Sans where Debian's
// fonts-dejavu-core puts it. Empty when there is none.
std::string FindSansFont();

// One line of text, anti-aliased: coverage 0..255 per pixel, rows of width from the top.
struct TextMask {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
    bool Empty() const { return coverage.empty(); }
    uint8_t At(int32_t x, int32_t y) const {
        return coverage[static_cast<size_t>(y) * static_cast<size_t>(width) +
                        static_cast<size_t>(x)];
    }
};

// Renders text at the given point size (bold when asked). Empty without a usable font.
TextMask RenderTextMask(const std::string& text, int points, bool bold = false);

}  // namespace vumo
