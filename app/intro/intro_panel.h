#pragma once
// The intro's picture: the 640x480 panel's text and the whole 800x600 screen with the panel
// centred on black, which the platform shows (on the desktop scaled to the real screen).

#include <cstdint>
#include <string>

#include "app/intro/film.h"
#include "platform/text_mask.h"
#include "render/image_view.h"

namespace vumo {

// The text the panel shows when the video cannot be played.
inline constexpr const char* kVideoNotAvailable = "Video is not available...";

// The panel's font size: DejaVu Sans about as large as the classic 11-pixel GUI font.
inline constexpr int kPanelFontPoints = 11;

// Clears the panel (kPanelWidth x kPanelHeight RGB565) to black and draws `text` in white,
// centred, anti-aliased, in DejaVu Sans of fonts. Without a usable font the panel stays black and
// the result is false.
bool DrawPanelText(ImageView panel, const std::string& text, Fonts& fonts);

// Where the panel's top-left corner lands on a width x height screen: centred, truncating.
inline int PanelLeft(int screenWidth) {
    return (screenWidth - kPanelWidth) / 2;
}
inline int PanelTop(int screenHeight) {
    return (screenHeight - kPanelHeight) / 2;
}

// The whole intro screen: black, with the panel centred (clipped where the screen is smaller).
void ComposeIntroScreen(ImageView screen, ConstImageView panel);

}  // namespace vumo
