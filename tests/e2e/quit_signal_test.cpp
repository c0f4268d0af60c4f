// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, the terminal or the session
// closing) end the program as Escape does, with exit code 0, in the intro and in the game, headless
// and in a real window, and from the program's first moments on.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

// Before main the dynamic loader maps the program's libraries, and a quit signal then ends the
// program as it ends any (exit status 143); nothing in a program can catch it there. So that
// this takes next to no time, the program links no FFmpeg (the intro loads its video module with
// it when it starts, film.h): FFmpeg's libraries are more than a hundred of the 160 it would
// map.
TEST(QuitSignalAtStart, TheProgramMapsNoFilmLibraryBeforeMain) {
    Sandbox box;
    // What the dynamic loader maps, listed instead of running the program (as ldd does).
    const RunResult r = box.RunCommand("LD_TRACE_LOADED_OBJECTS=1", "");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("libSDL2"), std::string::npos) << r.out;
    for (const char* library :
         {"libavformat", "libavcodec", "libavutil", "libswscale", "libswresample"}) {
        EXPECT_EQ(r.out.find(library), std::string::npos) << library << " in\n" << r.out;
    }
}

// From the moment the program catches the quit signals on (first thing in main) and a few
// milliseconds later, while it starts up, reads the face library, loads the video module and
// opens the intro: every run ends as Escape does.
TEST(QuitSignalAtStart, EveryRunEndsAsEscapeDoes) {
    constexpr int kRounds = 3;
    const std::vector<int> delaysMs = {0, 1, 5, 20};
    Sandbox box;
    // Only a signal ends this script.
    WriteFile(box.Path("run.txt"), "frame 4000000000\n");
    for (int round = 0; round < kRounds; ++round) {
        for (const int delay : delaysMs) {
            for (const int signal : {SIGTERM, SIGINT}) {
                SCOPED_TRACE("signal " + std::to_string(signal) + " after " +
                             std::to_string(delay) + " ms, round " + std::to_string(round));
                const pid_t pid = test::Spawn({VUMO_BINARY}, box.Dir(), box.Path("out.txt"),
                                              box.Path("err.txt"), {"VUMO_SCRIPT=run.txt"});
                const bool caught = test::AwaitCaughtSignals(pid, {SIGTERM, SIGINT, SIGHUP}, 30s);
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                kill(pid, signal);
                const int code = test::WaitFor(pid, 10s);
                if (code == -1) test::Stop(pid);
                ASSERT_TRUE(caught) << "exit " << code << ": " << ReadFile(box.Path("err.txt"));
                ASSERT_EQ(code, 0) << ReadFile(box.Path("err.txt"));
                EXPECT_EQ(ReadFile(box.Path("err.txt")), "");
            }
        }
    }
}

}  // namespace
}  // namespace vumo::e2e
