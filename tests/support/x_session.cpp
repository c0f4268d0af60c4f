#include "tests/support/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int OpenForWriting(const fs::path& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

}  // namespace

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& outPath,
            const fs::path& errPath, const std::vector<std::string>& env, const fs::path& fd3Path) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = OpenForWriting(outPath);
    dup2(out, 1);
    dup2(errPath == outPath ? out : OpenForWriting(errPath), 2);
    if (!fd3Path.empty()) dup2(OpenForWriting(fd3Path), 3);
    unsetenv("VUMO_SCRIPT");
    unsetenv("VUMO_WINDOWED");
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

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
    for (int i = 0; i < 200 && server.display.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        const std::string number = ReadFile(numberFile);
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
        if (WaitFor(pid, 50ms) != -1) return -1;
    }
    Stop(pid);
    return -1;
}

void Stop(pid_t pid) {
    if (pid <= 0 || WaitFor(pid, 0ms) != -1) return;
    kill(pid, SIGTERM);
    if (WaitFor(pid, 5s) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

Shot ReadXvfbScreen(const fs::path& file) {
    const std::string d = ReadFile(file);
    Shot screen;
    const auto word = [&](size_t at) {  // header words are big-endian
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
        return v;
    };
    if (d.size() < 100 || word(4) != 7 || word(44) != 32) return screen;  // XWD version 7, 32 bpp
    const uint32_t header = word(0), width = word(16), height = word(20);
    const bool lsbFirst = word(28) == 0;
    const uint32_t line = word(48), colours = word(76);
    const size_t start = header + static_cast<size_t>(colours) * 12;
    if (d.size() < start + static_cast<size_t>(line) * height) return screen;
    screen.width = static_cast<int>(width);
    screen.height = static_cast<int>(height);
    screen.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + start +
                            static_cast<size_t>(y) * line + x * 4;
            const uint32_t r = lsbFirst ? p[2] : p[1], g = lsbFirst ? p[1] : p[2],
                           b = lsbFirst ? p[0] : p[3];
            screen.pixels[static_cast<size_t>(y) * width + x] = To565(r, g, b);
        }
    }
    return screen;
}

}  // namespace vumo::test
