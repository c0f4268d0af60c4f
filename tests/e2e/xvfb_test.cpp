// The real SDL window on a virtual X screen: real key presses through xdotool, the screen
// compared with the headless picture of the same state, Escape ending the program with 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "fixtures.h"
#include "tests/support/x_session.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

// Polls the screen until it equals want; the differing pixels of the last look otherwise.
size_t AwaitScreen(const test::XSession& x, const Shot& want, std::chrono::milliseconds timeout) {
    if (x.Await([&](const Shot& s) { return s == want; }, timeout)) return 0;
    return Differences(x.Screen(), want);
}

TEST(XvfbWindow, RealKeysGiveTheHeadlessPicturesAndEscapeEndsWithZero) {
    if (!test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(test::OnPath("xdotool")) << "xdotool is needed with Xvfb";

    Sandbox box;
    // A second puzzle for Page Down / Page Up: the first in other colours.
    std::string other = ReadFile(box.Path("scene001.vum"));
    for (size_t at = other.find("FF0000"); at != std::string::npos; at = other.find("FF0000")) {
        other.replace(at, 6, "00FF80");
    }
    WriteFile(box.Path("scene002.vum"), other);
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

    test::XSession x(box.Dir(), "800x600x24", false);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    x.Launch(VUMO_BINARY, box.Dir());
    // The intro comes first; with no video beside the binary its notice waits for Escape, in
    // the window that the game then uses.
    x.Await(
        [](const Shot& s) {
            return std::any_of(s.pixels.begin(), s.pixels.end(), [](uint16_t p) { return p != 0; });
        },
        15s);
    x.Key("Escape");
    // Full screen on the 800x600 screen: the picture fills it 1:1.
    EXPECT_EQ(AwaitScreen(x, start, 15s), 0u) << x.ProgramLog();

    x.Key("r");
    EXPECT_EQ(AwaitScreen(x, moved, 5s), 0u);
    x.Key("7");
    EXPECT_EQ(AwaitScreen(x, turned, 5s), 0u);
    // Shift+r types "R", which does nothing; x neither.
    x.Key("shift+r x");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(AwaitScreen(x, turned, 1s), 0u);

    // Space on a piece that does not fit only sounds (where there is a sound device).
    x.Key("space");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(AwaitScreen(x, turned, 1s), 0u);

    // Page Down, F2 and Page Up: the keys without a character.
    x.Key("Next");
    EXPECT_EQ(AwaitScreen(x, next, 5s), 0u);
    x.Key("r");
    EXPECT_EQ(AwaitScreen(x, nextMoved, 5s), 0u);
    x.Key("F2");
    EXPECT_EQ(AwaitScreen(x, next, 5s), 0u);
    x.Key("Prior");
    EXPECT_EQ(AwaitScreen(x, start, 5s), 0u);

    x.Key("Escape");
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();
}

}  // namespace
}  // namespace vumo::e2e
