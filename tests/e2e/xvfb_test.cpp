// The real SDL window on a virtual X screen: real key presses through xdotool, the screen
// compared with the headless picture of the same state, Escape ending the program with 0.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "harness.h"
#include "tests/support/x_session.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

using test::OnPath;
using test::Spawn;
using test::WaitFor;

// The X screen reduced to RGB565. Both sides widen 565 to 888 by their own rule, but each keeps
// the top bits.
Shot ReadXvfbScreen(const fs::path& file) {
    test::XScreen screen = test::ReadXvfbScreen(file);
    return Shot{screen.width, screen.height, std::move(screen.pixels)};
}

size_t Differences(const Shot& a, const Shot& b) {
    if (a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

class XvfbWindow : public ::testing::Test {
  protected:
    void TearDown() override {
        if (game_ > 0 && WaitFor(game_, 0ms) == -1) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            if (WaitFor(server_, 5s) == -1) {
                kill(server_, SIGKILL);
                waitpid(server_, nullptr, 0);
            }
        }
    }

    // Polls the screen until it equals want; the differing pixels of the last look otherwise.
    size_t AwaitScreen(const Shot& want, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        size_t diff = SIZE_MAX;
        while (std::chrono::steady_clock::now() < end) {
            diff = Differences(ReadXvfbScreen(fbdir_ / "Xvfb_screen0"), want);
            if (diff == 0) return 0;
            std::this_thread::sleep_for(50ms);
        }
        return diff;
    }

    void Key(const std::string& key) {
        const std::string command = "DISPLAY=" + display_ + " xdotool key " + key;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    pid_t server_ = -1;
    pid_t game_ = -1;
    fs::path fbdir_;
    std::string display_;
};

TEST_F(XvfbWindow, RealKeysGiveTheHeadlessPicturesAndEscapeEndsWithZero) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed with Xvfb";

    Sandbox box;
    // A second puzzle for Page Down / Page Up: the first in other colours.
    std::string other = ReadText(box.Path("scene001.vum"));
    for (size_t at = other.find("FF0000"); at != std::string::npos; at = other.find("FF0000")) {
        other.replace(at, 6, "00FF80");
    }
    WriteText(box.Path("scene002.vum"), other);
    // The headless pictures of the states the keys below reach.
    ASSERT_EQ(box.Run("frame\nshot s0.png\n"
                      "key r\ntick 12\nframe\nshot r.png\n"
                      "key 7\ntick 13\nframe\nshot r7.png\n"
                      "key pgdn\nframe\nshot p.png\n"
                      "key r\ntick 12\nframe\nshot pr.png\n")
                  .code,
              0);
    const Shot start = ReadShot(box.Path("s0.png"));
    const Shot moved = ReadShot(box.Path("r.png"));
    const Shot turned = ReadShot(box.Path("r7.png"));
    const Shot next = ReadShot(box.Path("p.png"));
    const Shot nextMoved = ReadShot(box.Path("pr.png"));
    ASSERT_NE(next, start);

    fbdir_ = box.Path("fb");
    const test::XServer server = test::StartXvfb(box.Dir(), fbdir_, box.Path("xvfb.err"));
    server_ = server.pid;
    display_ = server.display;
    ASSERT_FALSE(display_.empty()) << ReadText(box.Path("xvfb.err"));

    game_ = Spawn({VUMO_BINARY}, box.Dir(), box.Path("game.out"), box.Path("game.err"),
                  {"DISPLAY=" + display_});
    // The intro comes first; with no video beside the binary its notice waits for Escape.
    for (int i = 0; i < 300; ++i) {
        const Shot screen = ReadXvfbScreen(fbdir_ / "Xvfb_screen0");
        if (std::any_of(screen.pixels.begin(), screen.pixels.end(),
                        [](uint16_t p) { return p != 0; })) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    Key("Escape");
    // The intro comes first; Escape skips it (with or without a video beside the program).
    const std::string introWindow =
        "DISPLAY=" + display_ + " xdotool search --name '^Video$' >/dev/null 2>&1";
    bool sawIntro = false;
    for (int i = 0; i < 100; ++i) {
        if (std::system(introWindow.c_str()) == 0) {
            sawIntro = true;
            std::this_thread::sleep_for(300ms);  // let the window take the keyboard
            if (std::system(introWindow.c_str()) == 0) Key("Escape");
        } else if (sawIntro || i > 30) {
            break;  // the intro is over, or never came
        }
        std::this_thread::sleep_for(100ms);
    }
    // Full screen on the 800x600 screen: the picture fills it 1:1.
    EXPECT_EQ(AwaitScreen(start, 15s), 0u) << ReadText(box.Path("game.err"));

    Key("r");
    EXPECT_EQ(AwaitScreen(moved, 5s), 0u);
    Key("7");
    EXPECT_EQ(AwaitScreen(turned, 5s), 0u);
    // Shift+r types "R", which does nothing; x neither.
    Key("shift+r x");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(AwaitScreen(turned, 1s), 0u);

    // Space on a piece that does not fit only sounds (where there is a sound device).
    Key("space");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(AwaitScreen(turned, 1s), 0u);

    // Page Down, F2 and Page Up: the keys without a character.
    Key("Next");
    EXPECT_EQ(AwaitScreen(next, 5s), 0u);
    Key("r");
    EXPECT_EQ(AwaitScreen(nextMoved, 5s), 0u);
    Key("F2");
    EXPECT_EQ(AwaitScreen(next, 5s), 0u);
    Key("Prior");
    EXPECT_EQ(AwaitScreen(start, 5s), 0u);

    Key("Escape");
    EXPECT_EQ(WaitFor(game_, 10s), 0) << ReadText(box.Path("game.err"));
    game_ = -1;
}

}  // namespace
}  // namespace vumo::e2e
