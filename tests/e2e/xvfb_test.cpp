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

#include "fixtures.h"
#include "tests/support/x_session.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

using test::OnPath;
using test::Spawn;
using test::WaitFor;

// The X screen reduced to RGB565. Both sides widen 565 to 888 by their own rule, but each keeps
// the top bits.
using test::ReadXvfbScreen;

size_t Differences(const Shot& a, const Shot& b) {
    if (a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

class XvfbWindow : public ::testing::Test {
  protected:
    void TearDown() override {
        test::Stop(game_);
        test::Stop(server_);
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
    // The headless pictures of the states the keys below reach.
    ASSERT_EQ(box.Run("frame\nshot s0.png\n"
                      "key r\ntick 12\nframe\nshot r.png\n"
                      "key 7\ntick 13\nframe\nshot r7.png\n")
                  .code,
              0);
    const Shot start = ReadShot(box.Path("s0.png"));
    const Shot moved = ReadShot(box.Path("r.png"));
    const Shot turned = ReadShot(box.Path("r7.png"));

    fbdir_ = box.Path("fb");
    const test::XServer server = test::StartXvfb(box.Dir(), fbdir_, box.Path("xvfb.err"));
    server_ = server.pid;
    display_ = server.display;
    ASSERT_FALSE(display_.empty()) << ReadFile(box.Path("xvfb.err"));

    game_ = Spawn({VUMO_BINARY}, box.Dir(), box.Path("game.out"), box.Path("game.err"),
                  {"DISPLAY=" + display_});
    // The intro comes first; with no video beside the binary its notice waits for Escape, in
    // the window that the game then uses.
    for (int i = 0; i < 300; ++i) {
        const Shot screen = ReadXvfbScreen(fbdir_ / "Xvfb_screen0");
        if (std::any_of(screen.pixels.begin(), screen.pixels.end(),
                        [](uint16_t p) { return p != 0; })) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    Key("Escape");
    // Full screen on the 800x600 screen: the picture fills it 1:1.
    EXPECT_EQ(AwaitScreen(start, 15s), 0u) << ReadFile(box.Path("game.err"));

    Key("r");
    EXPECT_EQ(AwaitScreen(moved, 5s), 0u);
    Key("7");
    EXPECT_EQ(AwaitScreen(turned, 5s), 0u);
    // Shift+r types "R", which does nothing; x neither.
    Key("shift+r x");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(AwaitScreen(turned, 1s), 0u);

    Key("Escape");
    EXPECT_EQ(WaitFor(game_, 10s), 0) << ReadFile(box.Path("game.err"));
    game_ = -1;
}

}  // namespace
}  // namespace vumo::e2e
