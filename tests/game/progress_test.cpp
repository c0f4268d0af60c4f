#include "game/progress.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/system_hooks.h"
#include "sync_log.h"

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

    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs body in a child process and waits for it: its exit code, 1000 + the signal that ended
    // it.
    template <typename Body>
    static int InChild(Body body) {
        const pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    fs::path dir_;
};

// The progress a load gives the game (a fresh one on failure), with what the failure says in
// warning (empty on success).
Progress LoadWithWarning(const fs::path& path, std::string& warning) {
    const Result<Progress> loaded = LoadProgress(path);
    warning = loaded ? "" : loaded.Error().message;
    return loaded.ValueOr(Progress{});
}

// SaveProgress, its failure's message in error.
bool SaveWithError(const fs::path& path, Progress& progress, std::string& error,
                   const SaveChoices& choices = {}) {
    const Result<void> saved = SaveProgress(path, progress, choices);
    error = saved ? "" : saved.Error().message;
    return saved.Ok();
}

// n records of puzzles "<prefix>N.vum".
Progress Solved(const std::string& prefix, int n) {
    Progress progress;
    for (int i = 0; i < n; ++i) RecordSolve(progress, prefix + std::to_string(i) + ".vum", 2, i, 0);
    return progress;
}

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
    ASSERT_TRUE(SaveWithError(path, progress, error)) << error;
    EXPECT_EQ(Read(path),
              "vumo-progress 1\n"
              "0123456789abcdef 9 0 scene001.vum\n"
              "0000000000000007 30 0 a puzzle with blanks.vum\n"
              "0000000000000001 20 5 scene001.vum\n");
    EXPECT_EQ(LoadWithWarning(path, warning), progress);
    EXPECT_EQ(warning, "");
    ASSERT_NE(FindRecord(progress, "scene001.vum", 1), nullptr);
    EXPECT_EQ(FindRecord(progress, "scene002.vum", 1), nullptr);
    // No file yet is no progress, without a word.
    EXPECT_EQ(LoadWithWarning(Path("none"), warning), Progress{});
    EXPECT_EQ(warning, "");
}

// A crash at any moment leaves the old file or the new one: the new file's data reach the disk
// before its name replaces the old one, and the folder's new entry right after.
TEST_F(ProgressFile, ASaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
    const fs::path path = Path("progress");
    const std::string folder = fs::canonical(dir_).string();
    Progress progress = Solved("p", 2);
    std::string error;
    ASSERT_TRUE(SaveWithError(path, progress, error)) << error;  // an old file to replace
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save == 0 ? "the old file replaced" : "the same again");
        testing::SyncLog log;
        RecordSolve(progress, "q" + std::to_string(save) + ".vum", 3, 5, 0);
        ASSERT_TRUE(SaveWithError(path, progress, error)) << error;
        const auto rename =
            std::find_if(log.events.begin(), log.events.end(),
                         [](const std::string& e) { return e.starts_with("rename "); });
        ASSERT_NE(rename, log.events.end()) << "the file is replaced by a rename";
        EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                                [](const std::string& e) { return e.starts_with("rename "); }),
                  1);
        const std::string renamed = rename->substr(7);
        const std::string temporary = renamed.substr(0, renamed.find(' '));
        EXPECT_EQ(renamed.substr(temporary.size() + 1), path.string());
        const std::vector<std::string> before(log.events.begin(), rename);
        const std::vector<std::string> after(rename + 1, log.events.end());
        EXPECT_NE(
            std::find(before.begin(), before.end(),
                      "fsync " + (fs::path(folder) / fs::path(temporary).filename()).string()),
            before.end())
            << "no fsync of " << temporary << " before its rename";
        EXPECT_NE(std::find(after.begin(), after.end(), "fsync " + folder), after.end())
            << "no fsync of the folder after the rename";
    }
    std::string warning;
    EXPECT_EQ(LoadWithWarning(path, warning), progress);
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
        EXPECT_EQ(LoadWithWarning(path, warning), Progress{});
        EXPECT_NE(warning.find("play starts afresh"), std::string::npos) << warning;
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(Read(Path("progress.bad")), text);
        // The next solve is kept again.
        std::string error;
        Progress fresh;
        RecordSolve(fresh, "a.vum", 1, 3, 0);
        ASSERT_TRUE(SaveWithError(path, fresh, error)) << error;
        EXPECT_EQ(Read(path), good);
        fs::remove(path);
    }
}

// A kill at any moment of a save leaves the old file or the new one, never a torn one; the
// temporary file the killed save left goes at the next save.
TEST_F(ProgressFile, AKillDuringASaveLeavesTheOldOrTheNewFile) {
    const fs::path path = Path("progress");
    Progress small, large = Solved("puzzle", 2000);
    RecordSolve(small, "a.vum", 1, 3, 0);
    std::string error;
    ASSERT_TRUE(SaveWithError(path, small, error)) << error;
    // Every save merges with the file: after the first, the file holds both.
    Progress both = small;
    for (const PuzzleRecord& r : large.solved) {
        RecordSolve(both, r.name, r.hash, r.fewestKeys, r.fewestHints);
    }
    for (int round = 0; round < 50; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (;;) {
                std::string ignored;
                SaveWithError(path, large, ignored);
                SaveWithError(path, small, ignored);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 997 * round % 5000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::string warning;
        const Progress loaded = LoadWithWarning(path, warning);
        EXPECT_EQ(warning, "") << "round " << round;
        EXPECT_TRUE(loaded == small || loaded == both) << "round " << round;
    }
    ASSERT_TRUE(SaveWithError(path, small, error)) << error;
    EXPECT_EQ(Names(), (std::vector<std::string>{"progress", "progress.lock"}));
}

// Two games that save at once, each with only what it has solved itself in memory: the file
// keeps every solve of both, and of a puzzle both solved the fewest keys and hints.
TEST_F(ProgressFile, TwoGamesSavingAtOnceKeepEverySolve) {
    const fs::path path = Path("progress");
    constexpr int kRounds = 150;
    const auto keys = [](int game, int round) { return (round * 7 + game * 3) % 41 + 5; };
    const auto hints = [](int game, int round) { return (round * 5 + game) % 13; };
    pid_t games[2];
    for (int game = 0; game < 2; ++game) {
        games[game] = fork();
        if (games[game] != 0) continue;
        Progress mine;
        for (int round = 0; round < kRounds; ++round) {
            const std::string own = "game" + std::to_string(game) + "-" + std::to_string(round);
            RecordSolve(mine, own + ".vum", 1, round, 0);
            RecordSolve(mine, "shared.vum", 2, keys(game, round), hints(game, round));
            std::string error;
            if (!SaveWithError(path, mine, error)) _exit(1);
        }
        _exit(0);
    }
    for (const pid_t pid : games) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string warning;
    const Progress kept = LoadWithWarning(path, warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(kept.solved.size(), size_t{2 * kRounds + 1});
    int fewestKeys = 100, fewestHints = 100;
    for (int game = 0; game < 2; ++game) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string own = "game" + std::to_string(game) + "-" + std::to_string(round);
            const PuzzleRecord* record = FindRecord(kept, own + ".vum", 1);
            ASSERT_NE(record, nullptr) << own;
            EXPECT_EQ(record->fewestKeys, round);
            fewestKeys = std::min(fewestKeys, keys(game, round));
            fewestHints = std::min(fewestHints, hints(game, round));
        }
    }
    const PuzzleRecord* shared = FindRecord(kept, "shared.vum", 2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(*shared, (PuzzleRecord{"shared.vum", 2, fewestKeys, fewestHints}));
}

// The game's progress takes what the save merged; the options are the game's own only when it
// changed them.
TEST_F(ProgressFile, ASaveTakesTheOtherGamesSolvesAndOptions) {
    const fs::path path = Path("progress");
    Progress first, second;
    RecordSolve(first, "one.vum", 1, 9, 1);
    first.deadEndWarnings = false;
    RecordSolve(second, "two.vum", 2, 5, 0);
    RecordSolve(second, "one.vum", 1, 12, 0);
    std::string error;
    ASSERT_TRUE(SaveWithError(path, first, error)) << error;
    ASSERT_TRUE(SaveWithError(path, second, error, {std::nullopt, false})) << error;
    const Progress both{{{"one.vum", 1, 9, 0}, {"two.vum", 2, 5, 0}}, false};
    EXPECT_EQ(second, both);
    std::string warning;
    EXPECT_EQ(LoadWithWarning(path, warning), both);
    second.deadEndWarnings = true;
    ASSERT_TRUE(SaveWithError(path, second, error)) << error;
    EXPECT_TRUE(LoadWithWarning(path, warning).deadEndWarnings);
}

// Only a regular file is read, set aside or replaced: a FIFO or a folder (directly or through a
// link) means progress is not kept, and stays what it is.
TEST_F(ProgressFile, APathThatIsNoRegularFileKeepsNoProgress) {
    const fs::path fifo = Path("fifo"), folder = Path("folder");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(folder);
    fs::create_symlink("fifo", Path("link"));
    const std::vector<fs::path> paths = {fifo, folder, Path("link")};
    const auto kinds = [&] {
        std::vector<fs::file_type> types;
        for (const fs::path& p : paths) types.push_back(fs::symlink_status(p).type());
        return types;
    };
    const std::vector<fs::file_type> before = kinds();
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(ProgressNotKept(path), "not a regular file");
        std::string warning, error;
        EXPECT_EQ(LoadWithWarning(path, warning), Progress{});
        EXPECT_NE(warning.find("the progress is not kept"), std::string::npos) << warning;
        Progress progress = Solved("p", 1);
        EXPECT_FALSE(SaveWithError(path, progress, error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_EQ(kinds(), before);
    // A link that leads back to itself is no file either.
    fs::create_symlink("loop", Path("loop"));
    EXPECT_EQ(ProgressNotKept(Path("loop")), "too many symbolic links");
    EXPECT_TRUE(fs::is_symlink(Path("loop")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "folder", "link", "loop"}));
}

TEST_F(ProgressFile, ACharacterDeviceKeepsNoProgress) {
    const fs::path device = Path("null");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "no character device can be made here: " << std::strerror(errno);
    }
    std::string warning, error;
    EXPECT_EQ(LoadWithWarning(device, warning), Progress{});
    EXPECT_NE(warning.find("the progress is not kept"), std::string::npos) << warning;
    Progress progress = Solved("p", 1);
    EXPECT_FALSE(SaveWithError(device, progress, error));
    EXPECT_EQ(fs::symlink_status(device).type(), fs::file_type::character);
    EXPECT_FALSE(fs::exists(Path("null.bad")));
}

// A link is followed: its target is read and replaced, in the target's folder, and the link
// stays; a link to nothing yet makes its target.
TEST_F(ProgressFile, ASaveReplacesTheTargetOfALink) {
    fs::create_directory(Path("real"));
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists);
        const fs::path link = Path("progress"), target = Path("real/progress");
        fs::remove(target);
        fs::remove(link);
        std::string error, warning;
        if (targetExists) {
            Progress old = Solved("old", 1);
            ASSERT_TRUE(SaveWithError(target, old, error)) << error;
        }
        fs::create_symlink("real/progress", link);
        Progress progress = Solved("new", 2);
        ASSERT_TRUE(SaveWithError(link, progress, error)) << error;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(LoadWithWarning(target, warning).solved.size(), targetExists ? 3u : 2u);
        EXPECT_EQ(LoadWithWarning(link, warning), LoadWithWarning(target, warning));
        EXPECT_TRUE(fs::exists(Path("real/progress.lock")));
    }
}

// The writer never writes a file the reader refuses: at the 4 MB bound the oldest records go,
// never the one just solved.
TEST_F(ProgressFile, ASaveAtTheSizeBoundDropsTheOldestRecords) {
    // Lines of 64 bytes: 65,535 of them and the header come 48 bytes short of the bound.
    const auto name = [](int i) {
        std::string n = "puzzle" + std::to_string(i);
        return n + std::string(37 - n.size(), '-') + ".vum";
    };
    Progress full;
    for (int i = 0; i < 65535; ++i) full.solved.push_back({name(i), 1, 10, 0});
    ASSERT_EQ(ProgressText(full).size(), kMaxProgressBytes - 48);
    struct Case {
        const char* what;
        int solved;        // the puzzle just solved (its 64-byte line is past the bound)
        int firstDropped;  // the oldest record that went
    };
    const Case cases[] = {{"a new puzzle", 70000, 0}, {"the oldest puzzle again", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = Path("progress");
        fs::remove(path);
        Progress progress = full;
        RecordSolve(progress, name(c.solved), 1, 5, 0);
        RecordSolve(progress, name(70001), 1, 10, 0);  // solved earlier, not saved
        const PuzzleRecord solved{name(c.solved), 1, 5, 0};
        std::string error, warning;
        ASSERT_TRUE(SaveWithError(path, progress, error, {solved, true})) << error;
        EXPECT_LE(fs::file_size(path), kMaxProgressBytes);
        const Progress loaded = LoadWithWarning(path, warning);
        EXPECT_EQ(warning, "");
        EXPECT_EQ(loaded, progress);
        EXPECT_NE(FindRecord(loaded, solved.name, 1), nullptr);
        EXPECT_EQ(FindRecord(loaded, name(c.firstDropped), 1), nullptr);
        EXPECT_NE(FindRecord(loaded, name(2), 1), nullptr);
    }
}

// An unreadable file set aside never replaces one set aside before: the newest is
// "progress.bad", the older ones numbered on, and only the last few are kept.
TEST_F(ProgressFile, FilesSetAsideAreNumberedAndTheOldestGo) {
    const fs::path path = Path("progress");
    for (int n = 0; n < kKeptBadProgressFiles + 2; ++n) {
        Write(path, "bad " + std::to_string(n) + "\n");
        std::string warning;
        EXPECT_EQ(LoadWithWarning(path, warning), Progress{});
    }
    const int last = kKeptBadProgressFiles + 1;
    EXPECT_EQ(Read(Path("progress.bad")), "bad " + std::to_string(last) + "\n");
    for (int n = 1; n < kKeptBadProgressFiles; ++n) {
        EXPECT_EQ(Read(Path("progress.bad." + std::to_string(n))),
                  "bad " + std::to_string(last - n) + "\n");
    }
    EXPECT_FALSE(fs::exists(Path("progress.bad." + std::to_string(kKeptBadProgressFiles))));
}

// Past the file size limit (ulimit -f) a save fails with its reason, leaves no temporary file,
// and the program, which ignores SIGXFSZ from its start, goes on.
TEST_F(ProgressFile, AFileSizeLimitFailsTheSaveWithoutEndingTheProgram) {
    const fs::path path = Path("progress");
    const int code = InChild([&] {
        IgnoreFileSizeSignal();
        const rlimit limit{64 << 10, 64 << 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        Progress progress = Solved("a long puzzle name to fill the file quickly ", 10000);
        std::string error;
        if (SaveWithError(path, progress, error)) return 3;
        return error.find("File too large") != std::string::npos ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"progress.lock"}));
}

// Temporary files of saves killed before they finished go at the next save; one of a process
// that still lives stays.
TEST_F(ProgressFile, ASaveRemovesTheTemporaryFilesOfEndedProcesses) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const pid_t living = fork();
    if (living == 0) {
        pause();
        _exit(0);
    }
    const std::string endedName = "progress." + std::to_string(ended) + ".tmp";
    const std::string livingName = "progress." + std::to_string(living) + ".tmp";
    Write(Path(endedName), "vumo-progress 1\n0000");
    Write(Path(livingName), "vumo-progress 1\n0000");
    Progress progress = Solved("p", 1);
    std::string error;
    EXPECT_TRUE(SaveWithError(Path("progress"), progress, error)) << error;
    kill(living, SIGKILL);
    waitpid(living, nullptr, 0);
    EXPECT_FALSE(fs::exists(Path(endedName)));
    EXPECT_TRUE(fs::exists(Path(livingName)));
}

TEST(ProgressPath, FollowsWhatTheEnvironmentSays) {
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
    const auto value = [](const char* text) { return std::string(text != nullptr ? text : ""); };
    for (const Case& c : cases) {
        const std::optional<fs::path> path =
            ProgressPath({value(c.progress), value(c.dataHome), value(c.home), c.headless});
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
