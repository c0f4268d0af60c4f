// The real desktop window on a virtual X screen (Xvfb): the intro plays to its end without a
// key and the game follows; a second run is skipped with a real Escape key press.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/intro/intro_sandbox.h"
#include "tests/intro/test_videos.h"
#include "tests/support/x_session.h"

namespace vumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::OnPath;
using test::WaitFor;

// The program with its output in program.log of dir.
pid_t SpawnProgram(const fs::path& binary, const fs::path& dir,
                   const std::vector<std::string>& env) {
    const fs::path log = dir / "program.log";
    return test::Spawn({binary.string()}, dir, log, log, env);
}

bool ShowsTheVideo(const Shot& s) {
    if (s.width != 800 || s.height != 600) return false;
    const uint16_t left = s.At(240, 300), right = s.At(560, 300);
    return (left >> 11) <= 3 && (left & 31) >= 27 && (right >> 11) >= 27 && (right & 31) <= 3 &&
           s.At(400, 100) == 0 && s.At(20, 300) == 0;
}

class IntroXvfbWindow : public testing::Test {
  protected:
    void TearDown() override {
        Stop(program_);
        Stop(server_);
    }

    void StartServer(const fs::path& dir) {
        fb_ = dir / "fb";
        const test::XServer server = test::StartXvfb(dir, fb_, dir / "xvfb.log");
        server_ = server.pid;
        display_ = server.display;
    }

    Shot Screen() const { return ReadXvfbScreen(fb_ / "Xvfb_screen0"); }

    // Polls the screen until `test` holds; the time it first held, or none.
    std::optional<Clock::time_point> Await(const std::function<bool(const Shot&)>& test,
                                           std::chrono::milliseconds timeout) const {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            if (test(Screen())) return Clock::now();
            std::this_thread::sleep_for(25ms);
        }
        return std::nullopt;
    }

    void Key(const std::string& key) const {
        const std::string command = "DISPLAY=" + display_ + " xdotool key " + key;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    pid_t server_ = -1;
    pid_t program_ = -1;
    fs::path fb_;
    std::string display_;
};

TEST_F(IntroXvfbWindow, PlaysToItsEndWithoutAKeyAndIsSkippedWithEscape) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed with Xvfb";

    // The game's first picture, as the headless display shows it.
    ProgramSandbox box(std::nullopt);
    ASSERT_EQ(box.Run("key esc\nframe\nshot game.png\n").code, 0);
    const Shot game = ReadShot(box.Work() / "game.png");
    const auto isGame = [&](const Shot& s) { return s == game; };

    StartServer(box.Work());
    ASSERT_FALSE(display_.empty()) << ReadFile(box.Work() / "xvfb.log");
    const std::vector<std::string> env = {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy"};

    // The two-second film with sound, to its end; the dummy audio device drives the clock.
    fs::copy_file(TestVideoPath(TestVideo::kCinepakWithSound), box.Bin() / "Vumo.avi");
    program_ = SpawnProgram(box.Binary(), box.Work(), env);
    const auto shown = Await(ShowsTheVideo, 15s);
    ASSERT_TRUE(shown.has_value()) << ReadFile(box.Work() / "program.log");
    const auto gameUp = Await(isGame, 20s);
    if (!gameUp) fs::copy_file(fb_ / "Xvfb_screen0", box.Work() / "screen.xwd");
    ASSERT_TRUE(gameUp.has_value()) << ReadFile(box.Work() / "program.log");
    EXPECT_GE(*gameUp - *shown, 1500ms) << "the film played through, not cut short";
    Key("Escape");
    EXPECT_EQ(WaitFor(program_, 10s), 0) << ReadFile(box.Work() / "program.log");
    program_ = -1;

    // A thirty-second film, skipped as soon as it shows: the game follows at once.
    fs::remove(box.Bin() / "Vumo.avi");
    fs::copy_file(TestVideoPath(TestVideo::kLong), box.Bin() / "Vumo.avi");
    program_ = SpawnProgram(box.Binary(), box.Work(), env);
    ASSERT_TRUE(Await(ShowsTheVideo, 15s).has_value()) << ReadFile(box.Work() / "program.log");
    Key("x");  // other keys do nothing
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ShowsTheVideo(Screen()));
    Key("Escape");
    if (!Await(isGame, 15s)) {
        // Keep the screen for a look afterwards (the sandbox stays when a test fails).
        fs::copy_file(fb_ / "Xvfb_screen0", box.Work() / "screen.xwd");
        ADD_FAILURE() << "no game after Escape\n" << ReadFile(box.Work() / "program.log");
    }
    Key("Escape");
    EXPECT_EQ(WaitFor(program_, 10s), 0) << ReadFile(box.Work() / "program.log");
    program_ = -1;
}

}  // namespace
}  // namespace vumo::test
