#include "app/intro/intro_panel.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace vumo {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string FontconfigSans() {
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                 &FcConfigDestroy);
    if (!config) return {};
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("sans")), &FcPatternDestroy);
    if (!pattern) return {};
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
        FcFontMatch(config.get(), pattern.get(), &result), &FcPatternDestroy);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
        file == nullptr) {
        return {};
    }
    return reinterpret_cast<const char*>(file);
}

// Keeps SDL_ttf initialised for as long as a font is open.
struct TtfSession {
    bool ok = TTF_Init() == 0;
    ~TtfSession() {
        if (ok) TTF_Quit();
    }
};

}  // namespace

std::string FindSansFont() {
    std::error_code ec;
    std::string file = FontconfigSans();
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
    if (std::filesystem::is_regular_file(kDejaVuSans, ec)) return kDejaVuSans;
    return {};
}

bool DrawPanelText(std::span<uint16_t> panel, const std::string& text) {
    std::fill(panel.begin(), panel.end(), uint16_t{0});
    const std::string fontFile = FindSansFont();
    if (fontFile.empty()) return false;
    TtfSession ttf;
    if (!ttf.ok) return false;
    std::unique_ptr<TTF_Font, decltype(&TTF_CloseFont)> font(
        TTF_OpenFont(fontFile.c_str(), kPanelFontPoints), &TTF_CloseFont);
    if (!font) return false;
    const SDL_Color white{255, 255, 255, 255};
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rendered(
        TTF_RenderUTF8_Blended(font.get(), text.c_str(), white), &SDL_FreeSurface);
    if (!rendered) return false;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> argb(
        SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0), &SDL_FreeSurface);
    if (!argb || SDL_LockSurface(argb.get()) != 0) return false;

    // White over black: each pixel's coverage becomes its grey level.
    const int left = (kPanelWidth - argb->w) / 2;
    const int top = (kPanelHeight - argb->h) / 2;
    for (int y = std::max(0, -top); y < argb->h && top + y < kPanelHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        uint16_t* out = panel.data() + static_cast<size_t>(top + y) * kPanelWidth;
        for (int x = std::max(0, -left); x < argb->w && left + x < kPanelWidth; ++x) {
            const uint32_t a = row[x] >> 24;
            out[left + x] = static_cast<uint16_t>(((a >> 3) << 11) | ((a >> 2) << 5) | (a >> 3));
        }
    }
    SDL_UnlockSurface(argb.get());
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
