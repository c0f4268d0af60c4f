// A whole headless session of the real program under valgrind's memcheck: load, moves along
// two axes, turns about both turn axes (with their bakes), "n" through the pieces, frames, then
// Escape. No memory error, and nothing definitely or indirectly lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "fixtures.h"

namespace vumo::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kValgrindErrorCode = 99;

// True when the program shows an intro before the game: then the first Escape only skips it,
// and a later "stats" line still runs.
bool HasIntro(const TempDir& dir) {
    WriteFile(dir / "probe.script", "key esc\nstats\n");
    RunOptions options;
    options.workDir = dir.Dir();
    options.env = {"VUMO_SCRIPT=" + (dir / "probe.script").string()};
    return RunProgram(dir / "vumo", {}, options).out.find("stats ") != std::string::npos;
}

TEST(Memcheck, HeadlessSessionIsCleanAndLeaksNothing) {
    TempDir dir;
    WriteGoodGame(dir);
    // No video beside this copy: the intro, if any, loads its video module and shows its "not
    // available" screen.
    fs::copy_file(VUMO_BINARY, dir / "vumo");
    fs::copy_file(VUMO_VIDEO_MODULE, dir / fs::path(VUMO_VIDEO_MODULE).filename());
    const std::string skipIntro = HasIntro(dir) ? "frame 2\nkey esc\n" : "";
    WriteFile(dir / "session.script", skipIntro +
                                          "frame\n"
                                          "key r\ntick 12\nframe\n"    // slide along x
                                          "key u\ntick 6\nframe\n"     // along y, half way
                                          "key 3\ntick 13\nframe\n"    // turn about x, baked
                                          "key 9\ntick 13\nframe 2\n"  // turn about z, baked
                                          "key l\nkey 1\ntick 13\nframe\n"
                                          "key n\nframe\nkey n\nframe\n"
                                          "stats\n"
                                          "key esc\n");
    RunOptions options;
    options.workDir = dir.Dir();
    options.env = {"VUMO_SCRIPT=" + (dir / "session.script").string(),
                   std::string("LD_PRELOAD=") + VALGRIND_SHIMS};
    options.timeout = std::chrono::seconds(600);
    const RunResult r = RunProgram(
        VALGRIND,
        {"--tool=memcheck", "--error-exitcode=" + std::to_string(kValgrindErrorCode),
         "--leak-check=full", "--show-leak-kinds=definite,indirect",
         "--errors-for-leak-kinds=definite,indirect", "--num-callers=30", (dir / "vumo").string()},
        options);

    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("ERROR SUMMARY: 0 errors"), std::string::npos) << r.err;
    // The session really played: the scene was drawn after each change.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("renders=([0-9]+)"))) << r.out;
    EXPECT_GE(std::stoi(m[1]), 8) << r.out;
}

}  // namespace
}  // namespace vumo::testing
