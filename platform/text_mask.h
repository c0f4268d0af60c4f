#pragma once
// Text drawn with DejaVu Sans, as a coverage mask for whoever paints it. The glyphs are rasterized
// by our own code (stb_truetype compiled in), so a line of text has the same pixels on every
// platform the game is built for, the browser included.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/result.h"

namespace vumo {

// A TrueType font file, read whole once and kept while the Fonts that read it lives.
class Font;

// The font files of one folder, each read at most once: the outcome of a file, the font or why
// there is none, is kept while this lives. The program entry makes the one the run draws with, on
// $VUMO_FONT_DIR (the web build has its fonts in /fonts); an empty folder means where Debian's
// fonts-dejavu-core puts them.
class Fonts {
  public:
    explicit Fonts(std::string folder = {});
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    const std::string& Folder() const { return folder_; }
    // The font file NAME (e.g. "DejaVuSans.ttf") of the folder. Throws VumoError when it is
    // missing, larger than 8 MB or no TrueType font.
    const Font& Load(const std::string& name);

  private:
    struct Outcome {
        std::unique_ptr<Font> font;
        std::string error;
    };
    std::string folder_;
    std::mutex mutex_;  // text is drawn from more than one thread
    std::map<std::string, Outcome> loaded_;
};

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

// Renders UTF-8 text (a byte that starts no UTF-8 character counts as its Latin-1 character) at
// the given point size, one point a pixel: the mask is as high as the font's ascent and descent,
// the baseline at the ascent. Empty for empty text.
TextMask RenderTextMask(const Font& font, const std::string& text, int points);

// The same in the DejaVu Sans of fonts, or DejaVu Sans Bold when bold. Empty without a usable font
// file: text is an addition the game plays on without. FontsUsable tells why there is none.
TextMask RenderTextMask(Fonts& fonts, const std::string& text, int points, bool bold = false);

// Both DejaVu fonts of fonts load; else why the first that does not fails, for whoever tells the
// player.
Result<void> FontsUsable(Fonts& fonts);

}  // namespace vumo
