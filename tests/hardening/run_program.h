#pragma once
// Runs the real program as a player would: in a folder of its own, with the environment it is
// given, its output captured, and a time limit so that a hang fails instead of stalling the run.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vumo::testing {

struct RunResult {
    int exitCode = -1;  // valid when neither timedOut nor signalled
    int signal = 0;     // the signal that ended the program, 0 when it exited
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::filesystem::path workDir;
    std::vector<std::pair<std::string, std::string>> env;  // added to the test's environment
    std::chrono::seconds timeout{120};
    // Run as the unprivileged user "nobody" when started as root, so that file permissions
    // hold for the program as they would for a player.
    bool dropRoot = false;
};

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const RunOptions& options);

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of its scope. Readable by everyone, so that a program run without root can use it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace vumo::testing
