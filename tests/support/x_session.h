#pragma once
// What the real-window tests share: starting processes, a virtual X server (Xvfb) with or
// without a window manager (openbox), and reading its screen back from its frame-buffer file.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace vumo::test {

// True when the shell finds program on PATH.
bool OnPath(const std::string& program);

// Starts argv in dir with its standard output and error written to outPath and errPath (the same
// path gives one shared log); with fd3Path given, the child's fd 3 writes there. VUMO_SCRIPT and
// VUMO_WINDOWED are cleared first, then env ("NAME=value") is applied.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& dir,
            const std::filesystem::path& outPath, const std::filesystem::path& errPath,
            const std::vector<std::string>& env, const std::filesystem::path& fd3Path = {});

// Waits up to timeout for pid: its exit code (1000 + signal when killed), or -1 while it runs.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout);

// An Xvfb of the given screen ("WIDTHxHEIGHTx24") on a display it picks itself, keeping its
// screen in fbDir.
struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"; empty when the server did not come up
    std::filesystem::path screenFile;
};
XServer StartXvfb(const std::filesystem::path& dir, const std::filesystem::path& fbDir,
                  const std::filesystem::path& logPath, const std::string& screen = "800x600x24");

// Starts the window manager openbox on display and waits until it manages the screen; -1 when
// it did not come up.
pid_t StartOpenbox(const std::string& display, const std::filesystem::path& dir,
                   const std::filesystem::path& logPath);

// Ends pid (SIGTERM, then SIGKILL when it does not go) unless it has ended already.
void Stop(pid_t pid);

// The X screen from Xvfb's frame-buffer file (XWD, 32 bits a pixel), reduced to RGB565 by keeping
// each channel's top bits; empty (0x0) while the file is missing or incomplete.
Shot ReadXvfbScreen(const std::filesystem::path& file);

}  // namespace vumo::test
