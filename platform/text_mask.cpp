#include "platform/text_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "model/errors.h"

// The rasterizer is compiled into this file alone and kept private to it, so no library is
// linked and the web build runs the very same code. It computes in float; with
// -ffp-contract=off and no fast-math every platform gets the same coverage.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace vumo {

class Font {
  public:
    std::vector<unsigned char> bytes;  // stb reads the font in place: never resized once set
    stbtt_fontinfo info{};
};

namespace {

constexpr const char* kDebianFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kRegularFont = "DejaVuSans.ttf";
constexpr const char* kBoldFont = "DejaVuSans-Bold.ttf";
// DejaVu Sans is about 750 kB; anything far larger is no font of ours.
constexpr size_t kMaxFontBytes = size_t{8} << 20;

uint32_t ReadBigEndian(const std::vector<unsigned char>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

// stb_truetype trusts the file: it reads tables wherever the table directory says. So the
// directory must lie within the file, and each table too, before stb sees it.
bool TablesLieInFile(const std::vector<unsigned char>& bytes) {
    constexpr size_t kDirectory = 12;
    constexpr size_t kRecord = 16;
    if (bytes.size() < kDirectory) return false;
    const size_t tables = ReadBigEndian(bytes, 4, 2);
    if (kDirectory + tables * kRecord > bytes.size()) return false;
    for (size_t t = 0; t < tables; ++t) {
        const size_t record = kDirectory + t * kRecord;
        const uint64_t offset = ReadBigEndian(bytes, record + 8, 4);
        const uint64_t length = ReadBigEndian(bytes, record + 12, 4);
        if (offset + length > bytes.size()) return false;
    }
    return true;
}

std::unique_ptr<Font> ReadFont(const std::string& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) {
        throw VumoError("font " + path + " not found (Debian package fonts-dejavu-core)");
    }
    if (size > kMaxFontBytes) throw VumoError("font " + path + " is over 8 MB");
    auto font = std::make_unique<Font>();
    font->bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(font->bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<uintmax_t>(in.gcount()) != size) throw VumoError("cannot read font " + path);
    // A single font (offset 0), not a collection; and one with an em to scale to.
    if (!TablesLieInFile(font->bytes) || stbtt_GetFontOffsetForIndex(font->bytes.data(), 0) != 0 ||
        stbtt_InitFont(&font->info, font->bytes.data(), 0) == 0 ||
        font->info.head + 20 > static_cast<int>(font->bytes.size()) ||
        ReadBigEndian(font->bytes, static_cast<size_t>(font->info.head) + 18, 2) == 0) {
        throw VumoError("font " + path + " is no TrueType font");
    }
    return font;
}

// Code points of UTF-8 text. A byte that starts no well-formed character (a stray continuation,
// an overlong form, a surrogate, a cut-off sequence) is taken as its Latin-1 character, so text
// from an older 8-bit file still shows its umlauts.
std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> codes;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = byte(i);
        int extra = 0;
        uint32_t code = lead;
        uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0Fu;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07u;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        bool whole = i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; whole && k <= extra; ++k) {
            const uint8_t next = byte(i + static_cast<size_t>(k));
            const bool fits = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
            whole = fits;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (whole) {
            codes.push_back(code);
            i += static_cast<size_t>(extra) + 1;
        } else {
            codes.push_back(lead);
            ++i;
        }
    }
    return codes;
}

int RoundToPixel(float value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

Fonts::Fonts(std::string folder)
    : folder_(folder.empty() ? std::string(kDebianFontFolder) : std::move(folder)) {}

Fonts::~Fonts() = default;

const Font& Fonts::Load(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    const std::lock_guard lock(mutex_);
    auto found = loaded_.find(path);
    if (found == loaded_.end()) {
        Outcome outcome;
        try {
            outcome.font = ReadFont(path);
        } catch (const VumoError& e) {
            outcome.error = e.what();
        }
        found = loaded_.emplace(path, std::move(outcome)).first;
    }
    if (!found->second.font) throw VumoError(found->second.error);
    return *found->second.font;
}

TextMask RenderTextMask(const Font& font, const std::string& text, int points) {
    TextMask mask;
    if (text.empty() || points <= 0) return mask;
    const stbtt_fontinfo& info = font.info;
    // One point a pixel (72 dpi), as FreeType sizes a font; rows and advances in whole pixels,
    // rounded the way SDL_ttf rounded them.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(points));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const int baseline = static_cast<int>(std::ceil(static_cast<float>(ascent) * scale));
    const int height = static_cast<int>(std::ceil(static_cast<float>(ascent - descent) * scale));

    struct Placed {
        int glyph;
        int x0, y0, x1, y1;  // its pixels' box, x from the pen's start, y from the baseline
    };
    std::vector<Placed> placed;
    int pen = 0;
    int left = 0;
    int right = 0;
    int previous = -1;
    for (const uint32_t code : DecodeUtf8(text)) {
        const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(code));
        if (previous >= 0) {
            pen += RoundToPixel(
                static_cast<float>(stbtt_GetGlyphKernAdvance(&info, previous, glyph)) * scale);
        }
        Placed p{glyph, 0, 0, 0, 0};
        stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &p.x0, &p.y0, &p.x1, &p.y1);
        p.x0 += pen;
        p.x1 += pen;
        if (p.x1 > p.x0 && p.y1 > p.y0) {
            placed.push_back(p);
            left = std::min(left, p.x0);
            right = std::max(right, p.x1);
        }
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        pen += RoundToPixel(static_cast<float>(advance) * scale);
        right = std::max(right, pen);
        previous = glyph;
    }
    if (right <= left || height <= 0) return mask;

    mask.width = right - left;
    mask.height = height;
    mask.coverage.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
    std::vector<unsigned char> glyphPixels;
    for (const Placed& p : placed) {
        const int w = p.x1 - p.x0;
        const int h = p.y1 - p.y0;
        glyphPixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        stbtt_MakeGlyphBitmap(&info, glyphPixels.data(), w, h, w, scale, scale, p.glyph);
        // Glyphs may overlap (kerning, accents): the stronger coverage of the two wins. Rows
        // beyond the font's ascent or descent are cut, so every line has the same height.
        for (int gy = 0; gy < h; ++gy) {
            const int y = baseline + p.y0 + gy;
            if (y < 0 || y >= mask.height) continue;
            for (int gx = 0; gx < w; ++gx) {
                uint8_t& out =
                    mask.coverage[static_cast<size_t>(y) * static_cast<size_t>(mask.width) +
                                  static_cast<size_t>(p.x0 - left + gx)];
                out = std::max<uint8_t>(
                    out, glyphPixels[static_cast<size_t>(gy) * static_cast<size_t>(w) +
                                     static_cast<size_t>(gx)]);
            }
        }
    }
    return mask;
}

TextMask RenderTextMask(Fonts& fonts, const std::string& text, int points, bool bold) {
    try {
        return RenderTextMask(fonts.Load(bold ? kBoldFont : kRegularFont), text, points);
    } catch (const VumoError&) {
        return {};  // the game goes on without text; FontsUsable tells why, once
    }
}

Result<void> FontsUsable(Fonts& fonts) {
    try {
        fonts.Load(kRegularFont);
        fonts.Load(kBoldFont);
    } catch (const VumoError& e) {
        return Failure{e.what()};
    }
    return {};
}

}  // namespace vumo
