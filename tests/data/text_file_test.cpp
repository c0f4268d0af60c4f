#include "text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/errors.h"

namespace vumo::datagen {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WriteFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vumo_datagen_write_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Only the named files are left in the folder: no temporary one.
    void ExpectOnly(size_t count) {
        EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})), count);
    }

    fs::path dir_;
};

TEST_F(WriteFileTest, ReplacesTheFileWhole) {
    const fs::path file = dir_ / "scene001.vum";
    WriteFile(file.string(), std::string(3000, 'a'));
    WriteFile(file.string(), "short\r\n");
    EXPECT_EQ(Contents(file), "short\r\n");
    ExpectOnly(1);
}

// A write cut short by the file size limit (as by a full disk) leaves the old file as it was,
// and the error names the file and why.
TEST_F(WriteFileTest, AWriteCutShortLeavesTheOldFileAndSaysWhy) {
    const fs::path file = dir_ / "scene001.vum";
    const std::string old(4096, 'o');
    WriteFile(file.string(), old);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit, with the signal ignored, turns the write into an error (EFBIG).
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string message = "no error";
        try {
            WriteFile(file.string(), std::string(8192, 'n'));
        } catch (const VumoError& e) {
            message = e.what();
        }
        const ssize_t written = write(pipeFds[1], message.data(), message.size());
        _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(message, "cannot write " + file.string() + ": " + std::strerror(EFBIG));
    EXPECT_EQ(Contents(file), old);
    ExpectOnly(1);
}

TEST_F(WriteFileTest, AFolderThatIsMissingIsNamed) {
    const std::string file = (dir_ / "missing" / "scene001.vum").string();
    try {
        WriteFile(file, "x");
        FAIL() << "no error";
    } catch (const VumoError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + file + ": " + std::strerror(ENOENT));
    }
}

}  // namespace
}  // namespace vumo::datagen
