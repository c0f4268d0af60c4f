/*
 * Runs the intro on a headless platform, driven by short scripts, and checks how it ends, how much
 * of the script it uses up and what it leaves on the screen. Each run goes through one helper,
 * which builds the script and platform afresh and copies the final picture into a global that the
 * pixel checks read. That picture belongs to the latest run, so a test must run its script before
 * it looks at pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/intro/intro.h"
#include "app/intro/intro_panel.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "tests/intro/test_videos.h"

namespace vumo {
namespace {

using test::TestVideo;
using test::TestVideoPath;

constexpr int kW = kScreenWidth;

// The headless screen after the last run.
std::vector<uint16_t> g_screen;

// The screen is stored row by row, so (82, 182) is element 182 * kW + 82; x and y must lie on the
// screen.
uint16_t Pixel(int x, int y) {
    return g_screen[y * kW + x];
}
// The top five bits are red and the low five blue, each 0 to 31; green is not looked at. 0x001F
// passes with red 0 and blue 31, and the margins let slightly changed colours pass too.
bool IsBlue(uint16_t v) {
    return (v >> 11) <= 3 && (v & 31) >= 27;
}
bool IsRed(uint16_t v) {
    return (v >> 11) >= 27 && (v & 31) <= 3;
}

struct IntroRun {
    IntroEnd end;
    int nextLine;  // the line the game reads next; 0 when the script is used up
};

// The intro is handed only the platform, which was made from the script; what it consumed shows
// afterwards in the script's position.
IntroRun RunScript(const std::string& text, const std::filesystem::path& video) {
    Script script(ParseScript(text, "intro-test"));
    const std::unique_ptr<Platform> platform = MakeHeadlessPlatform(script);
    // Leave something on the screen, as a previous program state would.
    platform->Present(std::vector<uint16_t>(static_cast<size_t>(kW) * kScreenHeight, 0xFFFF));
    Fonts fonts;
    const IntroEnd end = RunIntro(*platform, video, fonts);
    // The picture is copied because the platform is destroyed on return.
    g_screen.assign(platform->Shown().begin(), platform->Shown().end());
    return {end, script.AtEnd() ? 0 : script.Peek()->line};
}

TEST(HeadlessIntro, TheScriptDrivesTheIntroAndLeavesTheRestToTheGame) {
    struct Case {
        const char* name;
        TestVideo video;
        const char* script;
        IntroEnd end;
        int nextLine;
    };
    const Case cases[] = {
        {"ran out while playing", TestVideo::kMjpeg, "frame 3\n", IntroEnd::kQuit, 0},
        {"Escape ends at once", TestVideo::kMjpeg, "frame 2\nkey esc\nframe\n", IntroEnd::kFinished,
         3},
        {"other keys do nothing", TestVideo::kMjpeg, "key a\ncode 13\nkey 7\ntick 5\nstats\n",
         IntroEnd::kQuit, 0},
        // Twenty frames show; the next frame asked for meets the end and drops the rest.
        {"the end finishes", TestVideo::kMjpeg, "frame 20\nframe 7\ntick\n", IntroEnd::kFinished,
         3},
        {"the end within a count", TestVideo::kCinepakWithSound, "frame 100\nkey r\n",
         IntroEnd::kFinished, 2},
        {"twenty frames do not reach it", TestVideo::kMsVideo1, "frame 20\nkey r\n",
         IntroEnd::kQuit, 0},
        {"a truncated file ends early", TestVideo::kTruncated, "frame 10\nkey r\n",
         IntroEnd::kFinished, 2},
        {"an empty file waits for Escape", TestVideo::kEmpty, "frame 500\nkey a\nkey esc\nkey b\n",
         IntroEnd::kFinished, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntroRun run = RunScript(c.script, TestVideoPath(c.video));
        EXPECT_EQ(run.end, c.end);
        EXPECT_EQ(run.nextLine, c.nextLine);
    }
}

TEST(HeadlessIntro, ThePanelIsCentredOnBlack) {
    // Nothing shown yet: the whole screen is black.
    RunScript("", TestVideoPath(TestVideo::kPalettized));
    // The run began on a screen filled with 0xFFFF, so black here means that the intro painted it
    // even without a frame.
    for (uint16_t v : g_screen) ASSERT_EQ(v, 0);

    // The panel spans (80,60)-(719,539); the 320x120 picture fills its rows 120-359.
    RunScript("frame 5\n", TestVideoPath(TestVideo::kPalettized));
    // Doubled to 640x240, the picture covers screen rows 180-419, and its blue and red halves meet
    // at x = 400. The four points lie two or three pixels inside the corners of the halves.
    EXPECT_TRUE(IsBlue(Pixel(82, 182)));
    EXPECT_TRUE(IsBlue(Pixel(397, 417)));
    EXPECT_TRUE(IsRed(Pixel(402, 182)));
    EXPECT_TRUE(IsRed(Pixel(717, 417)));
    // The first four points lie one pixel outside the picture: columns 79 and 720, rows 179 and
    // 420.
    for (auto [x, y] :
         {std::pair{79, 300}, {720, 300}, {400, 179}, {400, 420}, {0, 0}, {799, 599}}) {
        EXPECT_EQ(Pixel(x, y), 0) << x << "," << y;
    }
}

TEST(HeadlessIntro, WithoutAVideoTheNoticeIsCentredInWhite) {
    if (Fonts fonts; RenderTextMask(fonts, "Vumo", kPanelFontPoints).Empty())
        GTEST_SKIP() << "no DejaVu Sans in " << fonts.Folder();
    // The empty script shows that the notice is up before any frame is asked for.
    for (const char* script : {"", "frame 3\n"}) {
        RunScript(script, "/nonexistent/Vumo.avi");
        int bright = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint16_t v = Pixel(x, y);
                // Grey levels only: white text anti-aliased on black.
                ASSERT_EQ(v >> 11, v & 31) << x << "," << y;
                // Dim edge pixels are left out; the brighter ones must lie in columns 291-509 and
                // rows 289-311.
                if ((v >> 11) < 24) continue;
                ++bright;
                EXPECT_LT(std::abs(x - 400), 110) << x << "," << y;
                EXPECT_LT(std::abs(y - 300), 12) << x << "," << y;
            }
        }
        EXPECT_GT(bright, 100) << "the text is there";
    }
}

TEST(HeadlessIntro, ShotWritesTheScreen) {
    const std::filesystem::path png = std::filesystem::path(testing::TempDir()) / "intro_shot.png";
    // A picture left by an earlier run would otherwise pass the size check.
    std::filesystem::remove(png);
    const IntroRun run =
        RunScript("frame\nshot " + png.string() + "\n", TestVideoPath(TestVideo::kMjpeg));
    EXPECT_EQ(run.end, IntroEnd::kQuit);
    EXPECT_GT(std::filesystem::file_size(png), 100u);
}

}  // namespace
}  // namespace vumo
