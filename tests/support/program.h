#pragma once
// The one harness that runs the real program for the tests: a scratch folder per test, the
// program run in it as a player would (environment, arguments, output captured, a time limit so
// that a hang fails instead of stalling the run), and its headless shots read back.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vumo::test {

struct RunResult {
    int code = -1;   // the exit code; 1000 + the signal when one ended it; -1 after the time limit
    int signal = 0;  // the signal that ended the program, 0 when it exited
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::filesystem::path workDir;
    // "NAME=value" sets NAME, "-NAME" removes it from the test's environment. VUMO_SCRIPT and
    // VUMO_WINDOWED are always removed first, so that only what a test gives reaches the program.
    std::vector<std::string> env;
    std::chrono::seconds timeout{120};
    // Run as the unprivileged user "nobody" when started as root, so that file permissions
    // hold for the program as they would for a player.
    bool dropRoot = false;
};

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const RunOptions& options);

// Starts argv (looked up on PATH) in dir with its standard output and error written to outPath
// and errPath (the same path gives one shared log) and returns at once; with fd3Path given, the
// child's fd 3 writes there. env as for RunOptions.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& dir,
            const std::filesystem::path& outPath, const std::filesystem::path& errPath,
            const std::vector<std::string>& env, const std::filesystem::path& fd3Path = {});

// Waits up to timeout for pid: its exit code (1000 + signal when killed), or -1 while it runs.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout);

// Waits up to timeout until pid catches every signal of `signals` with a handler of its own, as
// /proc/PID/status tells; false when it has ended or the time is up.
bool AwaitCaughtSignals(pid_t pid, const std::vector<int>& signals,
                        std::chrono::milliseconds timeout);

// Ends pid (SIGTERM, then SIGKILL when it does not go) unless it has ended already.
void Stop(pid_t pid);

// True when the shell finds program on PATH.
bool OnPath(const std::string& program);

// The blank-separated words of text.
std::vector<std::string> Words(const std::string& text);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// A fresh folder under the system's temporary folder, named after the running test and readable
// by everyone (a program run without root can use it). At the end of its scope it is removed
// with everything in it, unless the test failed: then it stays for a look.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

    // Runs program headless in workDir (default: Dir()) with script as its VUMO_SCRIPT (written
    // to run.txt there); env and args as for RunProgram.
    RunResult RunScript(const std::filesystem::path& program, const std::string& script,
                        const std::vector<std::string>& args = {},
                        const std::vector<std::string>& env = {},
                        const std::filesystem::path& workDir = {}) const;

  private:
    std::filesystem::path dir_;
};

// A shot as RGB565 again: the PNG's channels were widened by bit replication, so the top bits
// give the original values back exactly.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    friend bool operator==(const Shot&, const Shot&) = default;
};

inline uint16_t To565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Reads an RGB PNG; a failure is a test failure and gives an empty shot.
Shot ReadShot(const std::filesystem::path& path);

}  // namespace vumo::test
