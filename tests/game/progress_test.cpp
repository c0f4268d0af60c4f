#include "game/progress.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vumo {
namespace {

namespace fs = std::filesystem;

class ProgressFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vumo_progress_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Path(const std::string& name) const { return dir_ / name; }
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(ProgressFile, KeepsTheFewestKeysAndHintsOfEachPuzzleAcrossASaveAndALoad) {
    Progress progress;
    RecordSolve(progress, "scene001.vum", 0x0123456789abcdefu, 9, 2);
    RecordSolve(progress, "a puzzle with blanks.vum", 7, 30, 0);
    RecordSolve(progress, "scene001.vum", 0x0123456789abcdefu, 12, 0);  // more keys, fewer hints
    RecordSolve(progress, "scene001.vum", 1, 20, 5);  // edited: another hash, a new puzzle
    ASSERT_EQ(progress.solved.size(), 3u);
    EXPECT_EQ(progress.solved[0], (PuzzleRecord{"scene001.vum", 0x0123456789abcdefu, 9, 0}));

    std::string error, warning;
    const fs::path path = Path("sub/dir/progress");  // the folders are made as needed
    ASSERT_TRUE(SaveProgress(path, progress, error)) << error;
    EXPECT_EQ(Read(path),
              "vumo-progress 1\n"
              "0123456789abcdef 9 0 scene001.vum\n"
              "0000000000000007 30 0 a puzzle with blanks.vum\n"
              "0000000000000001 20 5 scene001.vum\n");
    EXPECT_EQ(LoadProgress(path, warning), progress);
    EXPECT_EQ(warning, "");
    ASSERT_NE(FindRecord(progress, "scene001.vum", 1), nullptr);
    EXPECT_EQ(FindRecord(progress, "scene002.vum", 1), nullptr);
    // No file yet is no progress, without a word.
    EXPECT_EQ(LoadProgress(Path("none"), warning), Progress{});
    EXPECT_EQ(warning, "");
}

TEST_F(ProgressFile, AnUnreadableFileIsKeptAsideAndPlayStartsAfresh) {
    const std::string good = "vumo-progress 1\n0000000000000001 3 0 a.vum\n";
    const std::string cases[] = {
        "",
        "garbage\n",
        "vumo-progress 2\n",
        "vumo-progress 1\n0000000000000001 3 0 a.vum",   // torn: no line end
        "vumo-progress 1\n000000000000001 3 0 a.vum\n",  // 15 digits
        "vumo-progress 1\n0000000000000001 -3 0 a.vum\n",
        "vumo-progress 1\n0000000000000001 3 0\n",
        "vumo-progress 1\n0000000000000001 3 x a.vum\n",
        "vumo-progress 1\r\n",
        std::string(kMaxProgressBytes + 1, '\n'),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        const fs::path path = Path("progress");
        Write(path, text);
        std::string warning;
        EXPECT_EQ(LoadProgress(path, warning), Progress{});
        EXPECT_NE(warning.find("play starts afresh"), std::string::npos) << warning;
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(Read(Path("progress.bad")), text);
        // The next solve is kept again.
        std::string error;
        Progress fresh;
        RecordSolve(fresh, "a.vum", 1, 3, 0);
        ASSERT_TRUE(SaveProgress(path, fresh, error)) << error;
        EXPECT_EQ(Read(path), good);
        fs::remove(path);
    }
}

// A kill at any moment of a save leaves the old file or the new one, never a torn one.
TEST_F(ProgressFile, AKillDuringASaveLeavesTheOldOrTheNewFile) {
    const fs::path path = Path("progress");
    Progress small, large;
    RecordSolve(small, "a.vum", 1, 3, 0);
    for (int i = 0; i < 2000; ++i)
        RecordSolve(large, "puzzle" + std::to_string(i) + ".vum", 2, i, 0);
    std::string error;
    ASSERT_TRUE(SaveProgress(path, small, error)) << error;
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (;;) {
                std::string ignored;
                SaveProgress(path, large, ignored);
                SaveProgress(path, small, ignored);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 997 * round % 5000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::string warning;
        const Progress loaded = LoadProgress(path, warning);
        EXPECT_EQ(warning, "") << "round " << round;
        EXPECT_TRUE(loaded == small || loaded == large) << "round " << round;
    }
}

TEST(ProgressPath, FollowsTheEnvironment) {
    struct Case {
        const char* progress;
        const char* dataHome;
        const char* home;
        bool headless;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/tmp/p", "/data", "/home/u", true, "/tmp/p"},
        {"/tmp/p", nullptr, nullptr, false, "/tmp/p"},
        {nullptr, "/data", "/home/u", true, std::nullopt},  // headless runs keep nothing by default
        {nullptr, "/data", "/home/u", false, "/data/vumo/progress"},
        {nullptr, "relative", "/home/u", false, "/home/u/.local/share/vumo/progress"},
        {nullptr, nullptr, "/home/u", false, "/home/u/.local/share/vumo/progress"},
        {nullptr, nullptr, nullptr, false, std::nullopt},
    };
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("VUMO_PROGRESS", c.progress);
        set("XDG_DATA_HOME", c.dataHome);
        set("HOME", c.home);
        const std::optional<fs::path> path = ProgressPath(c.headless);
        EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.path);
    }
}

TEST(ContentHash, IsFnv1a64) {
    EXPECT_EQ(ContentHash(""), 0xcbf29ce484222325u);
    EXPECT_EQ(ContentHash("a"), 0xaf63dc4c8601ec8cu);
    EXPECT_NE(ContentHash("scene"), ContentHash("scenf"));
}

}  // namespace
}  // namespace vumo
