#pragma once
// The control panel left of the view (200x600): the title and the key legend.

#include <string>
#include <vector>

#include "image.h"

namespace vumo {
class Font;
class Fonts;
}  // namespace vumo

namespace vumo::datagen {

inline constexpr int kPanelWidth = 200;
inline constexpr int kPanelHeight = 600;

// A DejaVu font file of fonts' folder at a point size; throws when the file is missing or no
// font.
class Font {
  public:
    Font(vumo::Fonts& fonts, const std::string& file, int points);
    const vumo::Font& Face() const { return *face_; }
    int Points() const { return points_; }

  private:
    const vumo::Font* face_;
    int points_;
};

// Coverage of a line of text, 0 to 1 per pixel, as the game renders it (anti-aliased).
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<double> alpha;
    double At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};
TextMask RenderText(const Font& font, const std::string& text);

// Lays the mask over the picture with its top-left corner at (x, y), in colour c.
void PaintMask(Picture& picture, const TextMask& mask, int x, int y, Colour c, double opacity = 1);

// A soft halo of the mask: a box blur of the given radius, repeated three times.
TextMask Blur(const TextMask& mask, int radius);

Picture MakePanel(vumo::Fonts& fonts);

}  // namespace vumo::datagen
