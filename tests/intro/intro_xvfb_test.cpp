// The real desktop window on a virtual X screen (Xvfb): the intro plays to its end without a
// key and the game follows; a second run is skipped with a real Escape key press; a quit signal
// at any moment of the intro's start ends the program.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/intro/intro_sandbox.h"
#include "tests/intro/test_videos.h"
#include "tests/support/x_session.h"

namespace vumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool ShowsTheVideo(const Shot& s) {
    if (s.width != 800 || s.height != 600) return false;
    const uint16_t left = s.At(240, 300), right = s.At(560, 300);
    return (left >> 11) <= 3 && (left & 31) >= 27 && (right >> 11) >= 27 && (right & 31) <= 3 &&
           s.At(400, 100) == 0 && s.At(20, 300) == 0;
}

TEST(IntroXvfbWindow, PlaysToItsEndWithoutAKeyAndIsSkippedWithEscape) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed with Xvfb";

    // The game's first picture, as the headless display shows it.
    ProgramSandbox box(std::nullopt);
    ASSERT_EQ(box.Run("key esc\nframe\nshot game.png\n").code, 0);
    const Shot game = ReadShot(box.Work() / "game.png");
    const auto isGame = [&](const Shot& s) { return s == game; };

    XSession x(box.Work(), "800x600x24", false);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};

    // The two-second film with sound, to its end; the dummy audio device drives the clock.
    fs::copy_file(TestVideoPath(TestVideo::kCinepakWithSound), box.Bin() / "Vumo.avi");
    x.Launch(box.Binary(), box.Work(), env);
    ASSERT_TRUE(x.Await(ShowsTheVideo, 15s)) << x.ProgramLog();
    const auto shown = Clock::now();
    const bool gameUp = x.Await(isGame, 20s);
    if (!gameUp) fs::copy_file(box.Work() / "fb" / "Xvfb_screen0", box.Work() / "screen.xwd");
    ASSERT_TRUE(gameUp) << x.ProgramLog();
    EXPECT_GE(Clock::now() - shown, 1500ms) << "the film played through, not cut short";
    x.QuitGame();
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();

    // A thirty-second film, skipped as soon as it shows: the game follows at once.
    fs::remove(box.Bin() / "Vumo.avi");
    fs::copy_file(TestVideoPath(TestVideo::kLong), box.Bin() / "Vumo.avi");
    x.Launch(box.Binary(), box.Work(), env);
    ASSERT_TRUE(x.Await(ShowsTheVideo, 15s)) << x.ProgramLog();
    x.Key("x");  // other keys do nothing
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ShowsTheVideo(x.Screen()));
    x.Key("Escape");
    if (!x.Await(isGame, 15s)) {
        // Keep the screen for a look afterwards (the sandbox stays when a test fails).
        fs::copy_file(box.Work() / "fb" / "Xvfb_screen0", box.Work() / "screen.xwd");
        ADD_FAILURE() << "no game after Escape\n" << x.ProgramLog();
    }
    x.QuitGame();
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();
}

// SIGTERM and SIGINT in turn, from the moment the program catches them to two seconds later:
// while SDL connects to the X server, the window is made, mapped and made full screen, the
// video module is loaded and the shipped film starts. Every run ends as Escape does, well within
// the time a hang would take.
TEST(IntroXvfbWindow, AQuitSignalAtAnyMomentOfTheIntrosStartEndsTheProgram) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ProgramSandbox box(fs::path(VUMO_DATA_DIR) / "Vumo.avi");
    XSession x(box.Work(), "800x600x24", false);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    const std::vector<int> delaysMs = {0,   2,   5,   10,  20,  35,  50,   75,   100, 150,
                                       200, 300, 400, 550, 700, 900, 1200, 1600, 2000};
    for (size_t i = 0; i < delaysMs.size(); ++i) {
        const int signal = i % 2 == 0 ? SIGTERM : SIGINT;
        SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(delaysMs[i]) +
                     " ms");
        x.Launch(box.Binary(), box.Work(), {"SDL_AUDIODRIVER=dummy"});
        const pid_t pid = x.Program();
        ASSERT_TRUE(AwaitCaughtSignals(pid, {SIGTERM, SIGINT, SIGHUP}, 30s)) << x.ProgramLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(delaysMs[i]));
        kill(pid, signal);
        const int code = x.WaitForExit(5s);
        if (code == -1) Stop(pid);
        ASSERT_EQ(code, 0) << x.ProgramLog();
    }
}

}  // namespace
}  // namespace vumo::test
