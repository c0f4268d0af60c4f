// Full screen on a screen larger than the picture, with a window manager and without one (a bare
// X session, a kiosk): the 800x600 picture fills the 1600x1200 screen at twice its size, for the
// intro and for the game, in one window from the intro's first frame to the game's end, and
// Escape in the intro shows the game without a black screen in between. On a screen of another
// shape it is as large as fits and centred between black bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

#include "fixtures.h"
#include "tests/support/x_session.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

// Where the picture, scaled 2x, lies on a screen of the given size.
struct Placement {
    int screenWidth, screenHeight;
    int left, top;
};

// What the scaling filter may make of a picture scaled 2x at its placement: each screen pixel
// there lies, channel by channel, within the values of its source pixel and that pixel's eight
// neighbours (a blend of neighbours, never anything else), give or take one step of RGB565
// rounding; every pixel around it is black.
class ScaledTwice {
  public:
    ScaledTwice(const Shot& picture, const Placement& at) : picture_(picture), at_(at) {
        ranges_.resize(picture.pixels.size());
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                Range& r = ranges_[static_cast<size_t>(y) * picture.width + x];
                r.low = {255, 255, 255};
                r.high = {0, 0, 0};
                for (int ny = std::max(0, y - 1); ny <= std::min(picture.height - 1, y + 1); ++ny) {
                    for (int nx = std::max(0, x - 1); nx <= std::min(picture.width - 1, x + 1);
                         ++nx) {
                        const std::array<int, 3> c = Channels(picture.At(nx, ny));
                        for (int i = 0; i < 3; ++i) {
                            r.low[i] = std::min(r.low[i], c[i] - 1);
                            r.high[i] = std::max(r.high[i], c[i] + 1);
                        }
                    }
                }
            }
        }
    }

    // The screen pixels outside what the filter may give; all of them for a screen of the
    // wrong size.
    size_t Mismatches(const Shot& screen) const {
        if (screen.width != at_.screenWidth || screen.height != at_.screenHeight) return SIZE_MAX;
        size_t n = 0;
        for (int y = 0; y < screen.height; ++y) {
            for (int x = 0; x < screen.width; ++x) {
                const int px = x - at_.left, py = y - at_.top;
                if (px < 0 || py < 0 || px >= 2 * picture_.width || py >= 2 * picture_.height) {
                    n += screen.At(x, y) != 0;
                    continue;
                }
                const Range& r = ranges_[static_cast<size_t>(py / 2) * picture_.width + px / 2];
                const std::array<int, 3> c = Channels(screen.At(x, y));
                for (int i = 0; i < 3; ++i) {
                    if (c[i] < r.low[i] || c[i] > r.high[i]) {
                        ++n;
                        break;
                    }
                }
            }
        }
        return n;
    }

    bool operator()(const Shot& screen) const { return Mismatches(screen) == 0; }

  private:
    struct Range {
        std::array<int, 3> low, high;
    };
    static std::array<int, 3> Channels(uint16_t v) { return {v >> 11, (v >> 5) & 63, v & 31}; }

    const Shot& picture_;
    Placement at_;
    std::vector<Range> ranges_;
};

bool AllBlack(const Shot& s) {
    return !s.pixels.empty() &&
           std::all_of(s.pixels.begin(), s.pixels.end(), [](uint16_t p) { return p == 0; });
}

struct ScreenCase {
    const char* name;
    bool windowManager;
    const char* screen;  // as Xvfb takes it
    Placement at;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class FullScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(FullScreen, ThePictureFillsTheScreenInOneWindowFromIntroToGame) {
    if (!test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(test::OnPath("xdotool")) << "xdotool is needed with Xvfb";
    if (GetParam().windowManager) {
        ASSERT_TRUE(test::OnPath("openbox")) << "openbox is needed";
    }

    Sandbox box;
    // The headless pictures: the intro's notice (no video beside the program), then the game.
    ASSERT_EQ(
        box.RunScript(VUMO_BINARY, "frame\nshot intro.png\nkey esc\nframe\nshot game.png\n").code,
        0);
    const Shot introPicture = ReadShot(box.Path("intro.png"));
    const Shot gamePicture = ReadShot(box.Path("game.png"));
    const ScaledTwice intro(introPicture, GetParam().at);
    const ScaledTwice game(gamePicture, GetParam().at);

    test::XSession x(box.Dir(), GetParam().screen, GetParam().windowManager);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    x.Launch(VUMO_BINARY, box.Dir(), {"SDL_AUDIODRIVER=dummy"});

    if (!x.Await(intro, 15s)) {
        FAIL() << "the intro is not its picture scaled 2x: " << intro.Mismatches(x.Screen())
               << " pixels differ\n"
               << x.ProgramLog();
    }
    const std::string window = x.Windows("^Vumo$");
    EXPECT_EQ(std::count(window.begin(), window.end(), '\n'), 1) << window;

    x.Key("Escape");
    int blackLooks = 0;
    const bool gameShown =
        x.Await(game, 15s, [&](const Shot& screen) { blackLooks += AllBlack(screen); });
    EXPECT_TRUE(gameShown) << "the game is not its picture scaled 2x: "
                           << game.Mismatches(x.Screen()) << " pixels differ\n"
                           << x.ProgramLog();
    EXPECT_EQ(blackLooks, 0) << "a black screen between the intro and the game";
    EXPECT_EQ(x.Windows("^Vumo$"), window) << "the game runs on in the intro's window";

    x.QuitGame();
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();
}

INSTANTIATE_TEST_SUITE_P(
    E2e, FullScreen,
    ::testing::Values(ScreenCase{"WithoutWindowManager", false, "1600x1200x24", {1600, 1200, 0, 0}},
                      ScreenCase{"WithOpenbox", true, "1600x1200x24", {1600, 1200, 0, 0}},
                      // Bars of 200 pixels above and below, or left and right.
                      ScreenCase{"TallScreen", false, "1600x1600x24", {1600, 1600, 0, 200}},
                      ScreenCase{"WideScreen", false, "2000x1200x24", {2000, 1200, 200, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vumo::e2e
