#pragma once
// What the real-window tests share: starting processes, a virtual X server (Xvfb) with or
// without a window manager (openbox), and reading its screen back from its frame-buffer file.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace vumo::test {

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

// The X screen from Xvfb's frame-buffer file (XWD, 32 bits a pixel), reduced to RGB565 by keeping
// each channel's top bits; empty (0x0) while the file is missing or incomplete.
Shot ReadXvfbScreen(const std::filesystem::path& file);

// One virtual X screen for a test: Xvfb of the given size, with openbox on it when asked, and
// the program under test; all of them are stopped when it goes. Logs land in dir.
class XSession {
  public:
    XSession(const std::filesystem::path& dir, const std::string& screen, bool windowManager);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Empty when the server (or the window manager asked for) did not come up; Log() says why.
    const std::string& Display() const { return display_; }
    std::string Log() const;

    // Starts program with args in workDir on this screen (with env as for RunOptions); its
    // output goes to program.log in dir, which ProgramLog() reads.
    void Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
                const std::vector<std::string>& env = {},
                const std::vector<std::string>& args = {});
    pid_t Program() const { return program_; }
    std::string ProgramLog() const;
    // The program's exit code within timeout (1000 + signal), -1 while it runs.
    int WaitForExit(std::chrono::milliseconds timeout);

    // Kills the X server at once, as when the desktop session ends under the program.
    void KillServer();

    Shot Screen() const;
    // Polls the screen until test holds for it; false after timeout. Every look is also shown
    // to `each` when given.
    bool Await(const std::function<bool(const Shot&)>& test, std::chrono::milliseconds timeout,
               const std::function<void(const Shot&)>& each = {}) const;
    // Keys as xdotool names them ("Escape", "r", "shift+r x").
    void Key(const std::string& keys) const;
    // The mouse as xdotool drives it: "mousemove 500 300 mousedown 1 mousemove 560 300 mouseup 1".
    void Mouse(const std::string& commands) const;
    // Escape once the game has been up for longer than it takes no Escape (a second press
    // meant for the film must not end it): the game quits.
    void QuitGame() const;
    // The ids of the windows whose name matches the regular expression.
    std::string Windows(const std::string& name) const;

  private:
    std::filesystem::path dir_;
    std::string display_;
    std::filesystem::path screenFile_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    pid_t program_ = -1;
};

}  // namespace vumo::test
