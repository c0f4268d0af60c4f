/*
 * Drives a windowed program on a virtual X server. StartXvfb and StartOpenbox launch their helpers
 * through Spawn and poll until they are ready; XSession keeps the process ids and sets its display
 * name once what was asked for is up, so Display() is to be checked before Launch. Input goes in
 * as xdotool commands, and the picture comes back by reading the frame-buffer file anew at every
 * look. An id of -1 means there is nothing to stop.
 */
#include "tests/support/x_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vumo::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

XServer StartXvfb(const fs::path& dir, const fs::path& fbDir, const fs::path& logPath,
                  const std::string& screen) {
    // The server picks a free display itself and tells its number through fd 3.
    fs::create_directories(fbDir);
    const fs::path numberFile = dir / "display.txt";
    XServer server;
    server.screenFile = fbDir / "Xvfb_screen0";
    server.pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-fbdir", fbDir.string(),
                        "-nolisten", "tcp"},
                       dir, logPath, logPath, {}, numberFile);
    // Up to 200 waits of 50 ms, about ten seconds. On failure display stays empty but pid is still
    // set, so the caller has to stop the server either way.
    for (int i = 0; i < 200 && server.display.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        const std::string number = ReadFile(numberFile);
        // The closing newline shows that the number is fully written; "12\n" becomes ":12", while
        // a lone "1" is read again.
        if (!number.empty() && number.back() == '\n') {
            server.display = ":" + number.substr(0, number.size() - 1);
        }
    }
    return server;
}

pid_t StartOpenbox(const std::string& display, const fs::path& dir, const fs::path& logPath) {
    const pid_t pid = Spawn({"openbox"}, dir, logPath, logPath, {"DISPLAY=" + display});
    // Openbox announces itself with a window of its class once it manages the screen.
    const std::string probe =
        "DISPLAY=" + display + " xdotool search --class openbox >/dev/null 2>&1";
    for (int i = 0; i < 200; ++i) {
        if (std::system(probe.c_str()) == 0) return pid;
        // Serves as the pause between probes and notices an early end. The child is reaped by
        // then, so it needs no Stop.
        if (WaitFor(pid, 50ms) != -1) return -1;
    }
    Stop(pid);
    return -1;
}

Shot ReadXvfbScreen(const fs::path& file) {
    const std::string d = ReadFile(file);
    Shot screen;
    const auto word = [&](size_t at) {  // header words are big-endian
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
        return v;
    };
    // The size test must come first, since word() reads the header without checking bounds.
    if (d.size() < 100 || word(4) != 7 || word(44) != 32) return screen;  // XWD version 7, 32 bpp
    const uint32_t header = word(0), width = word(16), height = word(20);
    const bool lsbFirst = word(28) == 0;
    const uint32_t line = word(48), colours = word(76);
    // The pixels follow the header and a colour table of 12 bytes an entry: a 160-byte header and
    // 256 entries put the first pixel at byte 3232.
    const size_t start = header + static_cast<size_t>(colours) * 12;
    // Width and height are still 0 here, so a half-written file gives an empty shot and not a
    // partial one.
    if (d.size() < start + static_cast<size_t>(line) * height) return screen;
    screen.width = static_cast<int>(width);
    screen.height = static_cast<int>(height);
    screen.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are line bytes apart, which may be more than width * 4.
            const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + start +
                            static_cast<size_t>(y) * line + x * 4;
            // A pixel is the word 0x00RRGGBB: its bytes lie as B, G, R, 0 with the low byte first
            // and as 0, R, G, B otherwise.
            const uint32_t r = lsbFirst ? p[2] : p[1], g = lsbFirst ? p[1] : p[2],
                           b = lsbFirst ? p[0] : p[3];
            screen.pixels[static_cast<size_t>(y) * width + x] = To565(r, g, b);
        }
    }
    return screen;
}

XSession::XSession(const fs::path& dir, const std::string& screen, bool windowManager) : dir_(dir) {
    const XServer server = StartXvfb(dir, dir / "fb", dir / "xvfb.log", screen);
    // Stored before the early return, so the destructor stops the server even when it never named
    // a display.
    server_ = server.pid;
    screenFile_ = server.screenFile;
    if (server.display.empty() || !windowManager) {
        display_ = server.display;
        return;
    }
    windowManager_ = StartOpenbox(server.display, dir, dir / "openbox.log");
    // Without the window manager asked for, the display stays empty although the server runs.
    if (windowManager_ > 0) display_ = server.display;
}

XSession::~XSession() {
    // The program and the window manager go before the server, so that they end by their own
    // signal and not by losing the display.
    Stop(program_);
    Stop(windowManager_);
    Stop(server_);
}

std::string XSession::Log() const {
    return ReadFile(dir_ / "xvfb.log") + ReadFile(dir_ / "openbox.log");
}

void XSession::Launch(const fs::path& program, const fs::path& workDir,
                      const std::vector<std::string>& env, const std::vector<std::string>& args) {
    std::vector<std::string> all = env;
    // Added last, so it overrides a DISPLAY in env.
    all.push_back("DISPLAY=" + display_);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path log = dir_ / "program.log";
    // Holds one process: an earlier program must have been waited out before the next Launch, or
    // the destructor no longer stops it.
    program_ = Spawn(argv, workDir, log, log, all);
}

void XSession::KillServer() {
    if (server_ <= 0) return;
    kill(server_, SIGKILL);
    // Reaps the killed server; the id is then dropped so that the destructor does not signal a
    // number the system may have reused.
    WaitFor(server_, 5s);
    server_ = -1;
}

std::string XSession::ProgramLog() const {
    return ReadFile(dir_ / "program.log");
}

int XSession::WaitForExit(std::chrono::milliseconds timeout) {
    const int code = WaitFor(program_, timeout);
    // The child is reaped, so its id is forgotten; on -1 it is kept for another wait or the
    // destructor.
    if (code != -1) program_ = -1;
    return code;
}

Shot XSession::Screen() const {
    return ReadXvfbScreen(screenFile_);
}

// Looks at least once, even with a zero timeout. The shot may be empty while the server is
// writing, so test has to check the size before it calls At().
bool XSession::Await(const std::function<bool(const Shot&)>& test,
                     std::chrono::milliseconds timeout,
                     const std::function<void(const Shot&)>& each) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        const Shot screen = Screen();
        // Runs before test, so each also sees the screen that ends the wait.
        if (each) each(screen);
        if (test(screen)) return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void XSession::Key(const std::string& keys) const {
    // The shell splits keys at blanks, so "shift+r x" reaches xdotool as two key strokes.
    const std::string command = "DISPLAY=" + display_ + " xdotool key " + keys;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

void XSession::Mouse(const std::string& commands) const {
    const std::string command = "DISPLAY=" + display_ + " xdotool " + commands;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

void XSession::QuitGame() const {
    // Longer than the game's half second, and then some for a slow machine's first frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Key("Escape");
}

std::string XSession::Windows(const std::string& name) const {
    const fs::path out = dir_ / "windows.txt";
    const std::string command = "DISPLAY=" + display_ + " xdotool search --name '" + name + "' >'" +
                                out.string() + "' 2>/dev/null";
    (void)!std::system(command.c_str());
    return ReadFile(out);
}

}  // namespace vumo::test
