// What the game at rest costs after the intro, in a real full-screen window on a 1280x1024
// virtual X screen with a window manager: the share of a core it uses over ten seconds and its
// resident memory, both printed. The goals are 2% and 80 MB; the test fails only far beyond
// them, since the machine's load moves the figures. A window that covered the game and goes
// leaves the game's picture behind, though nothing in the game moved.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "tests/intro/intro_sandbox.h"
#include "tests/support/x_session.h"

namespace vumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kMostCpuPercent = 10.0;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory and quarantine are no figure of the game's own.
constexpr double kMostResidentMb = 1e9;
#else
constexpr double kMostResidentMb = 120.0;
#endif

// The user and system time pid has used, in seconds.
double CpuSeconds(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command's closing parenthesis, from the third on.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    double ticks = 0.0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n >= 14) ticks += std::stod(field);  // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// pid's resident memory in megabytes (VmRSS).
double ResidentMb(pid_t pid) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// Some pixel of the region is not black.
bool AnyLit(const Shot& s, int left, int top, int right, int bottom) {
    if (s.width < right || s.height < bottom) return false;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (s.At(x, y) != 0) return true;
        }
    }
    return false;
}

TEST(IdleGame, AfterTheIntroTheGameAtRestCostsNextToNothing) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed with Xvfb";
    ASSERT_TRUE(OnPath("openbox")) << "openbox is needed";
    ASSERT_TRUE(OnPath("xlogo")) << "xlogo (x11-apps) is needed";

    // The shipped film beside the program, so that its decoder has run before the game.
    ProgramSandbox box(fs::path(VUMO_DATA_DIR) / "Vumo.avi");
    XSession x(box.Work(), "1280x1024x24", true);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    x.Launch(box.Binary(), box.Work(), {"SDL_AUDIODRIVER=dummy"});

    // The 800x600 picture lies at (0, 32) scaled to 1280x960. The film plays in the middle of
    // it; the game's control panel fills its left, where the intro is black.
    ASSERT_TRUE(x.Await([](const Shot& s) { return AnyLit(s, 400, 300, 880, 700); }, 20s))
        << x.ProgramLog();
    std::this_thread::sleep_for(1s);
    x.Key("Escape");
    ASSERT_TRUE(x.Await([](const Shot& s) { return AnyLit(s, 0, 32, 120, 992); }, 20s))
        << x.ProgramLog();
    std::this_thread::sleep_for(2s);

    const pid_t pid = x.Program();
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = CpuSeconds(pid);
    std::this_thread::sleep_for(10s);
    const double cpu = CpuSeconds(pid) - cpuBefore;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double percent = 100.0 * cpu / seconds;
    const double resident = ResidentMb(pid);
    std::printf(
        "the game at rest after the intro: %.2f%% of a core over %.1f s, %.1f MB resident\n",
        percent, seconds, resident);
    EXPECT_LE(percent, kMostCpuPercent);
    EXPECT_GT(resident, 0.0);
    EXPECT_LE(resident, kMostResidentMb);

    // Another window over the game, then gone: the game shows its picture again.
    const Shot resting = x.Screen();
    const pid_t cover =
        Spawn({"xlogo", "-geometry", "600x500+300+200"}, box.Work(), box.Path("xlogo.log"),
              box.Path("xlogo.log"), {"DISPLAY=" + x.Display()});
    EXPECT_TRUE(x.Await([&](const Shot& s) { return s != resting; }, 10s)) << "not covered";
    Stop(cover);
    EXPECT_TRUE(x.Await([&](const Shot& s) { return s == resting; }, 10s))
        << "the uncovered part of the window stays empty";

    x.Key("Escape");
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();
}

}  // namespace
}  // namespace vumo::test
