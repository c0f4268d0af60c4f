// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, the terminal or the session
// closing) end the program as Escape does, with exit code 0, in the intro and in the game, headless
// and in a real window.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "fixtures.h"
#include "tests/support/x_session.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

enum class Phase { kIntro, kGame };

struct QuitCase {
    const char* name;
    Phase phase;
    int signal;
    bool window;  // under Xvfb, else headless
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class QuitSignal : public ::testing::TestWithParam<QuitCase> {};

// Headless: the script shows that the phase is reached (ready.png), then asks for more frames
// than any run could draw; only the signal can end it.
void RunHeadless(const Sandbox& box, const QuitCase& c) {
    const std::string script = std::string(c.phase == Phase::kGame ? "key esc\n" : "") +
                               "frame\nshot ready.png\nframe 4000000000\n";
    WriteFile(box.Path("run.txt"), script);
    const pid_t pid = test::Spawn({VUMO_BINARY}, box.Dir(), box.Path("out.txt"),
                                  box.Path("err.txt"), {"VUMO_SCRIPT=run.txt"});
    for (int i = 0; i < 500 && !fs::exists(box.Path("ready.png")); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(fs::exists(box.Path("ready.png"))) << ReadFile(box.Path("err.txt"));
    kill(pid, c.signal);
    const int code = test::WaitFor(pid, 10s);
    if (code == -1) test::Stop(pid);
    EXPECT_EQ(code, 0) << ReadFile(box.Path("err.txt"));
    EXPECT_EQ(ReadFile(box.Path("err.txt")), "");
}

void RunInWindow(const Sandbox& box, const QuitCase& c) {
    if (!test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(test::OnPath("xdotool")) << "xdotool is needed with Xvfb";
    ASSERT_EQ(box.Run("frame\nshot game.png\n").code, 0);
    const Shot game = ReadShot(box.Path("game.png"));

    test::XSession x(box.Dir(), "800x600x24", false);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    x.Launch(VUMO_BINARY, box.Dir(), {"SDL_AUDIODRIVER=dummy"});
    // The intro's notice (no video beside the program) is the first picture that is not black.
    const auto shown = [](const Shot& s) {
        return std::any_of(s.pixels.begin(), s.pixels.end(), [](uint16_t p) { return p != 0; });
    };
    ASSERT_TRUE(x.Await(shown, 15s)) << x.ProgramLog();
    if (c.phase == Phase::kGame) {
        x.Key("Escape");
        ASSERT_TRUE(x.Await([&](const Shot& s) { return s == game; }, 15s)) << x.ProgramLog();
    }
    kill(x.Program(), c.signal);
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();
}

TEST_P(QuitSignal, EndsTheProgramAsEscapeDoes) {
    const QuitCase& c = GetParam();
    Sandbox box;
    if (c.window) {
        RunInWindow(box, c);
    } else {
        RunHeadless(box, c);
    }
}

INSTANTIATE_TEST_SUITE_P(
    E2e, QuitSignal,
    ::testing::Values(QuitCase{"HeadlessIntroTerm", Phase::kIntro, SIGTERM, false},
                      QuitCase{"HeadlessIntroInt", Phase::kIntro, SIGINT, false},
                      QuitCase{"HeadlessGameTerm", Phase::kGame, SIGTERM, false},
                      QuitCase{"HeadlessGameInt", Phase::kGame, SIGINT, false},
                      QuitCase{"HeadlessGameHup", Phase::kGame, SIGHUP, false},
                      QuitCase{"WindowIntroTerm", Phase::kIntro, SIGTERM, true},
                      QuitCase{"WindowIntroInt", Phase::kIntro, SIGINT, true},
                      QuitCase{"WindowGameTerm", Phase::kGame, SIGTERM, true},
                      QuitCase{"WindowGameInt", Phase::kGame, SIGINT, true},
                      QuitCase{"WindowGameHup", Phase::kGame, SIGHUP, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vumo::e2e
