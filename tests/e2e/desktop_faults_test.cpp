// What a real desktop does to the program besides keys: the X server going away, a standard
// stream closed at start, a quit signal while an error box waits, no sound card. Each ends
// cleanly and at once, in a real window under Xvfb.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "fixtures.h"
#include "tests/support/x_session.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

bool AnythingShown(const Shot& s) {
    return std::any_of(s.pixels.begin(), s.pixels.end(), [](uint16_t p) { return p != 0; });
}

// The lines of the program's log that contain part.
int LinesWith(const std::string& log, const std::string& part) {
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

#define SKIP_WITHOUT_XVFB()                                                    \
    do {                                                                       \
        if (!test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";    \
        ASSERT_TRUE(test::OnPath("xdotool")) << "xdotool is needed with Xvfb"; \
    } while (false)

// A process whose parent is pid, -1 when there is none.
pid_t ChildOf(pid_t pid) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == pid) return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

// True while pid exists and is no zombie.
bool Running(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

enum class Phase { kIntro, kGame, kErrorBox };

// The process of the error box SDL shows for the program, -1 when none shows within 15 s.
pid_t AwaitBoxProcess(pid_t program) {
    pid_t boxProcess = -1;
    for (int i = 0; i < 300 && boxProcess < 0; ++i) {
        boxProcess = ChildOf(program);
        if (boxProcess < 0) std::this_thread::sleep_for(50ms);
    }
    return boxProcess;
}

class LostDisplay : public ::testing::TestWithParam<Phase> {};

// Xlib's own handling called exit(), whose handlers then waited on the dead connection for ever
// at full load; now the program ends at once with exit code 1 and says why. The race is in the
// exit handlers, so each phase is tried a few times. An error box open has a connection of its
// own, in a child process, that is lost too: the line still comes once.
TEST_P(LostDisplay, EndsTheProgramWithCodeOneAndALine) {
    SKIP_WITHOUT_XVFB();
    Sandbox box;
    ASSERT_EQ(box.Run("frame\nshot game.png\n").code, 0);
    const Shot game = ReadShot(box.Path("game.png"));
    WriteFile(box.Path("bad.vum"), "spielraumgroesse,x\r\n");
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        test::XSession x(box.Dir(), "800x600x24", false);
        ASSERT_FALSE(x.Display().empty()) << x.Log();
        x.Launch(VUMO_BINARY, box.Dir());
        ASSERT_TRUE(x.Await(AnythingShown, 15s)) << x.ProgramLog();
        if (GetParam() != Phase::kIntro) {
            x.Key("Escape");
            ASSERT_TRUE(x.Await([&](const Shot& s) { return s == game; }, 15s)) << x.ProgramLog();
        }
        if (GetParam() == Phase::kErrorBox) {
            // Page Up goes to the puzzle before, bad.vum, whose box the game goes on after.
            x.Key("Prior");
            ASSERT_GT(AwaitBoxProcess(x.Program()), 0) << x.ProgramLog();
        }
        x.KillServer();
        EXPECT_EQ(x.WaitForExit(3s), 1) << x.ProgramLog();
        const std::string log = x.ProgramLog();
        EXPECT_EQ(LinesWith(log, "vumo: the connection to the display was lost"), 1) << log;
        // Without a sound card ALSA's own lines stay out; the player reads one line at most.
        EXPECT_EQ(LinesWith(log, "ALSA lib"), 0) << log;
        EXPECT_LE(LinesWith(log, "vumo: no sound"), 1) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(E2e, LostDisplay,
                         ::testing::Values(Phase::kIntro, Phase::kGame, Phase::kErrorBox),
                         [](const auto& info) {
                             return std::string(info.param == Phase::kIntro  ? "Intro"
                                                : info.param == Phase::kGame ? "Game"
                                                                             : "ErrorBox");
                         });

// A closed standard error used to become the X connection's number, and what the sound
// library wrote there froze the intro on its first picture.
TEST(DesktopFaults, ClosedStandardErrorStillPlays) {
    SKIP_WITHOUT_XVFB();
    Sandbox box;
    ASSERT_EQ(box.Run("frame\nshot game.png\n").code, 0);
    const Shot game = ReadShot(box.Path("game.png"));
    test::XSession x(box.Dir(), "800x600x24", false);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    x.Launch("/bin/sh", box.Dir(), {}, {"-c", "exec \"$0\" 2>&-", VUMO_BINARY});
    ASSERT_TRUE(x.Await(AnythingShown, 15s)) << x.ProgramLog();
    x.Key("Escape");
    EXPECT_TRUE(x.Await([&](const Shot& s) { return s == game; }, 15s)) << x.ProgramLog();
    x.QuitGame();
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();
}

// The desktop's error box runs in a child process that the program waits for; a quit signal
// ends both, and no box is left behind on the screen.
TEST(DesktopFaults, QuitSignalEndsAnOpenErrorBox) {
    SKIP_WITHOUT_XVFB();
    Sandbox box;
    WriteFile(box.Path("bad.vum"), "spielraumgroesse,x\r\n");
    test::XSession x(box.Dir(), "800x600x24", false);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    x.Launch(VUMO_BINARY, box.Dir(), {}, {"bad.vum"});
    ASSERT_TRUE(x.Await(AnythingShown, 15s)) << x.ProgramLog();
    x.Key("Escape");
    // SDL shows the box from a child process of the program.
    const pid_t boxProcess = AwaitBoxProcess(x.Program());
    ASSERT_GT(boxProcess, 0) << x.ProgramLog();
    kill(x.Program(), SIGTERM);
    // The start-up error stands: exit code 1, as after closing the box.
    EXPECT_EQ(x.WaitForExit(2s), 1) << x.ProgramLog();
    bool boxGone = false;
    for (int i = 0; i < 40 && !boxGone; ++i) {
        boxGone = !Running(boxProcess);
        if (!boxGone) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(boxGone);
}

}  // namespace
}  // namespace vumo::e2e
