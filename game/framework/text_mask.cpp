/*
 * Turns a line of text into per-pixel coverage: fontconfig names a font file, SDL_ttf draws the
 * text with it in white, and the alpha of the result becomes the mask. RenderTextMask looks up the
 * font and starts SDL_ttf anew on each call, so nothing is kept between calls. A step that fails
 * returns the mask still empty, without a reason.
 */
#include "game/framework/text_mask.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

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
    // Both substitutions must come before the match: they complete the bare "sans" pattern with
    // the configuration's rules and the default values.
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
    // The name belongs to match, so it is copied into the returned string before match is
    // destroyed.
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
    // With an error code the file checks return false on failure instead of throwing.
    std::error_code ec;
    std::string file = FontconfigSans();
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
    if (std::filesystem::is_regular_file(kDejaVuSans, ec)) return kDejaVuSans;
    return {};
}

TextMask RenderTextMask(const std::string& text, int points, bool bold) {
    TextMask mask;
    const std::string fontFile = FindSansFont();
    if (fontFile.empty()) return mask;
    // Declared before font, so it is destroyed after it: the font must be closed before TTF_Quit.
    TtfSession ttf;
    if (!ttf.ok) return mask;
    std::unique_ptr<TTF_Font, decltype(&TTF_CloseFont)> font(TTF_OpenFont(fontFile.c_str(), points),
                                                             &TTF_CloseFont);
    if (!font) return mask;
    if (bold) TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    const SDL_Color white{255, 255, 255, 255};
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rendered(
        TTF_RenderUTF8_Blended(font.get(), text.c_str(), white), &SDL_FreeSurface);
    if (!rendered) return mask;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> argb(
        SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0), &SDL_FreeSurface);
    if (!argb || SDL_LockSurface(argb.get()) != 0) return mask;
    // The size is set only once nothing but the allocation can fail.
    mask.width = argb->w;
    mask.height = argb->h;
    mask.coverage.resize(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height));
    for (int32_t y = 0; y < mask.height; ++y) {
        // Rows are pitch bytes apart, which may be more than width * 4.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        for (int32_t x = 0; x < mask.width; ++x) {
            // Alpha is the top byte: 0x80FFFFFF gives coverage 128.
            mask.coverage[static_cast<size_t>(y) * static_cast<size_t>(mask.width) +
                          static_cast<size_t>(x)] = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(argb.get());
    return mask;
}

}  // namespace vumo
