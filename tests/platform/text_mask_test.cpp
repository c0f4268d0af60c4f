#include "platform/text_mask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/errors.h"

namespace vumo {
namespace {

namespace fs = std::filesystem;

// Rows [first, last] that hold any coverage; {-1, -1} for none.
std::pair<int, int> InkedRows(const TextMask& mask) {
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.At(x, y) == 0) continue;
            if (rows.first < 0) rows.first = y;
            rows.second = y;
            break;
        }
    }
    return rows;
}

// DejaVu Sans at 13 points: ascent 1901 and descent 483 of 2048 units to the em, so the baseline
// lies at row ceil(12.07) = 13 of ceil(15.13) = 16 rows.
TEST(TextMask, LinesAreAsHighAsTheFontWithTheBaselineAtItsAscent) {
    Fonts fonts;
    const TextMask regular = RenderTextMask(fonts, "Vumo", 13);
    const TextMask bold = RenderTextMask(fonts, "Vumo", 13, true);
    ASSERT_FALSE(regular.Empty()) << "DejaVu Sans in " << fonts.Folder();
    ASSERT_FALSE(bold.Empty()) << "DejaVu Sans Bold in " << fonts.Folder();
    for (const TextMask* mask : {&regular, &bold}) {
        EXPECT_EQ(mask->height, 16);
        ASSERT_EQ(mask->coverage.size(), static_cast<size_t>(mask->width) * 16u);
        // Anti-aliased: edges in between, stems fully covered, background bare.
        EXPECT_NE(std::count(mask->coverage.begin(), mask->coverage.end(), 0), 0);
        EXPECT_NE(std::count(mask->coverage.begin(), mask->coverage.end(), 255), 0);
        EXPECT_NE(std::count_if(mask->coverage.begin(), mask->coverage.end(),
                                [](uint8_t c) { return c > 0 && c < 255; }),
                  0);
        // Capitals start about 9.5 pixels above the baseline; round letters overshoot it a little.
        const auto [top, bottom] = InkedRows(*mask);
        EXPECT_GE(top, 2);
        EXPECT_LE(top, 4);
        EXPECT_GE(bottom, 12);
        EXPECT_LE(bottom, 13);
    }
    // The advances of "Vumo" (1401, 1298, 1995 and 1253 units) and the kerning of V and u (-139),
    // each rounded to whole pixels: 9 - 1 + 8 + 13 + 8.
    EXPECT_EQ(regular.width, 37);
    EXPECT_GT(bold.width, regular.width);
    // Descenders go below the baseline, within the line.
    EXPECT_GT(InkedRows(RenderTextMask(fonts, "gy", 13)).second, 13);
}

// Where kerning pulls a glyph's box over its neighbour's pixels, each pixel keeps the stronger
// coverage of the two, the bare corners of a box included: "AV" is "A" and "V" laid over each
// other at V's place, pixel by pixel the larger, and A's right foot stays under V's box.
TEST(TextMask, OverlappingGlyphsKeepTheStrongerCoverage) {
    Fonts fonts;
    const TextMask both = RenderTextMask(fonts, "AV", 13), a = RenderTextMask(fonts, "A", 13),
                   v = RenderTextMask(fonts, "V", 13);
    ASSERT_FALSE(both.Empty()) << "DejaVu Sans in " << fonts.Folder();
    ASSERT_EQ(both.height, a.height);
    // V ends the line and starts inside A's pixels.
    const int32_t vAt = both.width - v.width;
    ASSERT_GT(vAt, 0);
    ASSERT_LT(vAt, a.width) << "no kerning pulls V over A";
    const auto coverage = [](const TextMask& m, int32_t x, int32_t y) -> int {
        return x >= 0 && x < m.width ? m.At(x, y) : 0;
    };
    int underV = 0;  // pixels of A's ink at V's place
    for (int32_t y = 0; y < both.height; ++y) {
        for (int32_t x = 0; x < both.width; ++x) {
            const int fromA = coverage(a, x, y), fromV = coverage(v, x - vAt, y);
            underV += x >= vAt && fromA > 0;
            ASSERT_EQ(both.At(x, y), std::max(fromA, fromV)) << "pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(underV, 0);
}

TEST(TextMask, DecodesUtf8AndTakesStrayBytesAsLatin1) {
    Fonts fonts;
    const TextMask utf8 = RenderTextMask(fonts, "T\xC3\xBCrme", 20);
    ASSERT_FALSE(utf8.Empty());
    // The same word with its umlaut as one Latin-1 byte.
    const TextMask latin1 = RenderTextMask(fonts, "T\xFCrme", 20);
    EXPECT_EQ(latin1.width, utf8.width);
    EXPECT_EQ(latin1.coverage, utf8.coverage);
    // ü is u with its dots: as wide, but with ink above where u has none.
    const TextMask plain = RenderTextMask(fonts, "Turme", 20);
    ASSERT_EQ(plain.width, utf8.width);
    EXPECT_NE(plain.coverage, utf8.coverage);
    EXPECT_LT(InkedRows(RenderTextMask(fonts, "\xC3\xBC", 20)).first,
              InkedRows(RenderTextMask(fonts, "u", 20)).first);
    // A character cut short, an overlong form and a surrogate are bytes of their own, not one
    // unknown character: as many glyphs as the Latin-1 reading of those bytes.
    for (const char* stray : {"\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        std::string asLatin1;
        for (const char* c = stray; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            asLatin1 += static_cast<char>(0xC0 | (byte >> 6));
            asLatin1 += static_cast<char>(0x80 | (byte & 0x3F));
        }
        EXPECT_EQ(RenderTextMask(fonts, stray, 20).coverage,
                  RenderTextMask(fonts, asLatin1, 20).coverage)
            << asLatin1;
    }
}

TEST(TextMask, WithoutAUsableFontTheMaskIsEmpty) {
    Fonts fonts;
    EXPECT_TRUE(RenderTextMask(fonts, "", 13).Empty());
    EXPECT_TRUE(RenderTextMask(fonts, "", 13, true).Empty());

    const fs::path real = fs::path(fonts.Folder()) / "DejaVuSans.ttf";
    std::ifstream in(real, std::ios::binary);
    ASSERT_TRUE(in) << real;
    std::string truncated(4096, '\0');
    in.read(truncated.data(), static_cast<std::streamsize>(truncated.size()));

    struct Case {
        const char* name;
        std::string content;  // of DejaVuSans.ttf and DejaVuSans-Bold.ttf; none when empty
        const char* message;
    };
    const Case cases[] = {
        {"missing", "", "not found"},
        {"text", "this is no font, only some text long enough to look at\n", "no TrueType font"},
        {"truncated", truncated, "no TrueType font"},
    };
    const fs::path root = fs::path(testing::TempDir()) / "vumo_text_mask_fonts";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            if (!c.content.empty()) std::ofstream(folder / file, std::ios::binary) << c.content;
        }
        Fonts broken(folder.string());
        EXPECT_TRUE(RenderTextMask(broken, "Vumo", 13).Empty());
        EXPECT_TRUE(RenderTextMask(broken, "Vumo", 13, true).Empty());
        const Result<void> usable = FontsUsable(broken);
        ASSERT_FALSE(usable);
        EXPECT_NE(usable.Error().message.find(c.message), std::string::npos)
            << usable.Error().message;
        try {
            broken.Load("DejaVuSans.ttf");
            ADD_FAILURE() << "no error";
        } catch (const VumoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(folder.string()), std::string::npos) << e.what();
        }
    }
    // The real folder's fonts are untouched by the broken ones.
    EXPECT_FALSE(RenderTextMask(fonts, "Vumo", 13).Empty());
    EXPECT_TRUE(FontsUsable(fonts));
}

// A Fonts reads its folder's files once each and keeps to its folder: one of a folder without
// fonts fails, another of the real folder hands out one font for every load of a file.
TEST(Fonts, EachOwnsItsFolderAndReadsAFileOnce) {
    const fs::path empty = fs::temp_directory_path() / ("vumo_fonts_" + std::to_string(getpid()));
    fs::create_directories(empty);
    Fonts missing(empty.string());
    EXPECT_THROW(missing.Load("DejaVuSans.ttf"), VumoError);
    Fonts real;
    const Font& font = real.Load("DejaVuSans.ttf");
    EXPECT_EQ(&real.Load("DejaVuSans.ttf"), &font);
    EXPECT_EQ(RenderTextMask(font, "Vumo", 13).coverage, RenderTextMask(real, "Vumo", 13).coverage);
    EXPECT_FALSE(RenderTextMask(font, "Vumo", 13).Empty());
    fs::remove_all(empty);
}

}  // namespace
}  // namespace vumo
