#include "panel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "game/panel_caps.h"
#include "platform/text_mask.h"
#include "sky.h"

namespace vumo::datagen {
namespace {

// A rounded box outline with a translucent fill, anti-aliased by distance to its edge.
void KeyCap(Picture& picture, int left, int top, int width, int height, Colour edge, Colour fill) {
    const double radius = 5;
    const double cx = left + width / 2.0;
    const double cy = top + height / 2.0;
    const double hx = width / 2.0 - radius;
    const double hy = height / 2.0 - radius;
    for (int y = top - 1; y <= top + height; ++y) {
        for (int x = left - 1; x <= left + width; ++x) {
            const double qx = std::max(std::abs(x + 0.5 - cx) - hx, 0.0);
            const double qy = std::max(std::abs(y + 0.5 - cy) - hy, 0.0);
            const double d = std::sqrt(qx * qx + qy * qy) - radius;  // < 0 inside
            const double inside = std::clamp(0.5 - d, 0.0, 1.0);
            const double rim = std::clamp(1.0 - std::abs(d + 0.75), 0.0, 1.0);
            if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
            Colour& p = picture.At(x, y);
            p = Mix(p, fill, inside * 0.55);
            p = Mix(p, edge, rim);
        }
    }
}

}  // namespace

Font::Font(vumo::Fonts& fonts, const std::string& file, int points)
    : face_(&fonts.Load(file)), points_(points) {}

TextMask RenderText(const Font& font, const std::string& text) {
    const vumo::TextMask rendered = RenderTextMask(font.Face(), text, font.Points());
    TextMask mask{rendered.width, rendered.height, std::vector<double>(rendered.coverage.size())};
    for (size_t i = 0; i < rendered.coverage.size(); ++i)
        mask.alpha[i] = rendered.coverage[i] / 255.0;
    return mask;
}

void PaintMask(Picture& picture, const TextMask& mask, int x, int y, Colour c, double opacity) {
    for (int my = 0; my < mask.height; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) {
            const int px = x + mx;
            const int py = y + my;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            Colour& p = picture.At(px, py);
            p = Mix(p, c, mask.At(mx, my) * opacity);
        }
    }
}

TextMask Blur(const TextMask& mask, int radius) {
    // Grow the mask so the halo has room, then blur rows and columns.
    TextMask out{mask.width + 6 * radius, mask.height + 6 * radius, {}};
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0.0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            out.alpha[static_cast<size_t>(y + 3 * radius) * out.width + x + 3 * radius] =
                mask.At(x, y);
    std::vector<double> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int axis = 0; axis < 2; ++axis) {
            const int lines = axis == 0 ? out.height : out.width;
            const int length = axis == 0 ? out.width : out.height;
            for (int l = 0; l < lines; ++l) {
                auto at = [&](int t) -> double& {
                    return axis == 0 ? out.alpha[static_cast<size_t>(l) * out.width + t]
                                     : out.alpha[static_cast<size_t>(t) * out.width + l];
                };
                line.assign(length, 0.0);
                for (int t = 0; t < length; ++t) {
                    double sum = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        const int u = t + d;
                        if (u >= 0 && u < length) sum += at(u);
                    }
                    line[t] = sum / (2 * radius + 1);
                }
                for (int t = 0; t < length; ++t) at(t) = line[t];
            }
        }
    }
    return out;
}

Picture MakePanel(vumo::Fonts& fonts) {
    Picture panel(kPanelWidth, kPanelHeight);
    // The same night as the sky, a shade darker, so the panel reads as part of it.
    for (int y = 0; y < panel.height; ++y) {
        const Colour base =
            Mix(Rgb(3, 4, 14), Rgb(10, 12, 34), y / static_cast<double>(panel.height));
        for (int x = 0; x < panel.width; ++x) panel.At(x, y) = base;
    }
    AddStars(panel, kSkySeed ^ 0x5555, 260, 0.55);
    // A glowing seam along the right edge, brightest in the middle.
    for (int y = 0; y < panel.height; ++y) {
        const double t = y / static_cast<double>(panel.height - 1);
        const double strength = 0.25 + 0.75 * (1 - (2 * t - 1) * (2 * t - 1));
        for (int x = panel.width - 6; x < panel.width; ++x) {
            const double near = (x - (panel.width - 6)) / 5.0;
            panel.At(x, y) = panel.At(x, y) + Rgb(60, 110, 220) * (strength * near * near * 0.7);
        }
    }

    const Font title(fonts, "DejaVuSans-Bold.ttf", 40);
    const Font heading(fonts, "DejaVuSans-Bold.ttf", 12);
    const Font body(fonts, "DejaVuSans.ttf", 12);
    const Font key(fonts, "DejaVuSansMono-Bold.ttf", 13);

    // The title with a violet halo and a cool gradient from top to bottom.
    const TextMask name = RenderText(title, "Vumo");
    const int titleX = (kPanelWidth - name.width) / 2;
    const int titleY = 10;
    const TextMask halo = Blur(name, 4);
    PaintMask(panel, halo, titleX - 12, titleY - 12, Rgb(130, 80, 255), 0.9);
    for (int my = 0; my < name.height; ++my) {
        const Colour c =
            Mix(Rgb(170, 230, 255), Rgb(255, 255, 255), my / static_cast<double>(name.height));
        for (int mx = 0; mx < name.width; ++mx) {
            Colour& p = panel.At(titleX + mx, titleY + my);
            p = Mix(p, c, name.At(mx, my));
        }
    }

    const Colour accent = Rgb(245, 200, 110);
    const Colour labelColour = Rgb(210, 215, 235);
    constexpr int kLeft = 14;      // the legend's left edge
    constexpr int kRowPitch = 21;  // from one row of caps to the next
    constexpr int kCapGap = 4;     // between the caps of one row
    int y = titleY + name.height + 8;

    const auto capWidth = [&](const TextMask& glyph) {
        return std::max(kCapHeight + 1, glyph.width + 10);
    };
    // A key cap with its name, where the game's table of caps has it (a click there acts as its
    // key): the legend's flow must lead to that very place. Returns its width.
    const auto cap = [&](int x, int top, const char* text) {
        const TextMask glyph = RenderText(key, text);
        const int width = capWidth(glyph);
        const vumo::PanelCap* place = vumo::FindPanelCap(text);
        if (place == nullptr || place->left != x || place->top != top || place->width != width) {
            throw std::runtime_error(std::string("the key cap \"") + text +
                                     "\" is not where game/panel_caps.h has it");
        }
        KeyCap(panel, x, top, width, kCapHeight, Rgb(120, 160, 255), Rgb(25, 35, 80));
        PaintMask(panel, glyph, x + (width - glyph.width) / 2,
                  top + (kCapHeight - glyph.height) / 2, Rgb(235, 240, 255));
        return width;
    };
    const auto label = [&](int x, int top, const char* text, Colour colour) {
        const TextMask mask = RenderText(body, text);
        PaintMask(panel, mask, x, top + (kCapHeight - mask.height) / 2, colour);
    };
    const auto section = [&](const char* text) {
        const TextMask h = RenderText(heading, text);
        PaintMask(panel, h, kLeft, y, accent);
        // A thin rule under the heading.
        for (int x = kLeft; x < kPanelWidth - kLeft; ++x) {
            const double fade = 1 - (x - kLeft) / static_cast<double>(kPanelWidth - 2 * kLeft);
            panel.At(x, y + h.height + 1) = Mix(panel.At(x, y + h.height + 1), accent, 0.5 * fade);
        }
        y += h.height + 6;
    };

    // The turn keys as they lie on the numeric keypad: each cap with what it does.
    section("TURN THE BOARD");
    struct PadKey {
        const char* key;
        const char* label;
    };
    const PadKey pad[3][2] = {{{"7", "tilt back"}, {"9", "roll right"}},
                              {{"4", "turn left"}, {"6", "turn right"}},
                              {{"1", "roll left"}, {"3", "tilt front"}}};
    for (const auto& row : pad) {
        for (int column = 0; column < 2; ++column) {
            const int x = kLeft + column * (kPanelWidth - 2 * kLeft) / 2;
            label(x + cap(x, y, row[column].key) + 5, y, row[column].label, labelColour);
        }
        y += kRowPitch;
    }
    y += 5;

    // The other keys: a row is its caps and what they do, or a note under the row before it.
    struct Row {
        std::vector<const char*> keys;
        const char* label;
    };
    struct Section {
        const char* heading;
        std::vector<Row> rows;
    };
    const std::vector<Section> sections = {
        {"SLIDE THE BOARD",
         {{{"r", "l"}, "right / left"}, {{"u", "d"}, "up / down"}, {{"f", "b"}, "front / back"}}},
        {"PIECES",
         {{{"Space"}, "set the piece"},
          {{"Bksp"}, "take it back"},
          {{"n"}, "next piece"},
          {{"h"}, "hint"},
          {{"a"}, "dead-end warning"},
          {{}, "on / off"}}},
        {"VIEW",
         {{{"\u2190\u2191\u2193\u2192"}, "look around"},
          {{}, "or drag the mouse"},
          {{"0"}, "front view"}}},
        {"PUZZLES",
         {{{"Tab"}, "puzzle list"},
          {{"PgDn"}, "next puzzle"},
          {{"PgUp"}, "previous puzzle"},
          {{"F2"}, "restart"},
          {{"Esc"}, "quit"}}},
    };
    for (const Section& s : sections) {
        section(s.heading);
        // The labels of a section start in one column, right of its widest row of caps.
        int column = 0;
        for (const Row& row : s.rows) {
            int x = kLeft;
            for (const char* k : row.keys) x += capWidth(RenderText(key, k)) + kCapGap;
            column = std::max(column, x + 4);
        }
        for (const Row& row : s.rows) {
            if (row.keys.empty()) {
                // A note: close under the row before it, a shade dimmer.
                y -= kRowPitch - 15;
                label(column, y, row.label, Rgb(165, 172, 200));
                y += kRowPitch;
                continue;
            }
            int x = kLeft;
            for (const char* k : row.keys) x += cap(x, y, k) + kCapGap;
            label(column, y, row.label, labelColour);
            y += kRowPitch;
        }
        y += 5;
    }
    return panel;
}

}  // namespace vumo::datagen
