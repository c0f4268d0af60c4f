#pragma once
// The control panel left of the view (200x600): the title and the key legend.

#include <memory>
#include <string>

#include "image.h"

struct _TTF_Font;

namespace vumo::datagen {

inline constexpr int kPanelWidth = 200;
inline constexpr int kPanelHeight = 600;

// A DejaVu font opened with SDL2_ttf; closes itself.
class Font {
  public:
    Font(const std::string& file, int points);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    _TTF_Font* Get() const { return font_; }

  private:
    _TTF_Font* font_ = nullptr;
};

// Shuts SDL2_ttf down once every Font is closed.
void CloseFontSystem();

// Where the DejaVu fonts of Debian's fonts-dejavu-core live; throws when a file is missing.
std::string DejaVuPath(const std::string& file);

// Coverage of a line of text, 0 to 1 per pixel, as SDL2_ttf renders it (anti-aliased).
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

Picture MakePanel();

}  // namespace vumo::datagen
