// The real SDL window on a virtual X screen: real key presses through xdotool, the screen
// compared with the headless picture of the same state, Escape ending the program with 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "harness.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts argv in dir with stdout/stderr to files; extra fd 3 to fd3Path when given.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& outPath,
            const fs::path& errPath, const std::vector<std::string>& env,
            const fs::path& fd3Path = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (!fd3Path.empty()) {
        const int fd3 = open(fd3Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd3, 3);
    }
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    unsetenv("VUMO_SCRIPT");
    unsetenv("VUMO_WINDOWED");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Waits up to timeout for pid; the exit code, or -1 while it still runs.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    do {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

// The X screen as Xvfb keeps it in its frame-buffer file (XWD format), reduced to RGB565.
// Both sides widen 565 to 888 by their own rule, but each keeps the top bits.
Shot ReadXvfbScreen(const fs::path& file) {
    const std::string d = ReadText(file);
    Shot shot;
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(d[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(d[at + 3]));
    };
    if (d.size() < 100 || be32(4) != 7) return shot;  // header words are big-endian, version 7
    const uint32_t headerSize = be32(0), width = be32(16), height = be32(20);
    const uint32_t byteOrder = be32(28), bitsPerPixel = be32(44), bytesPerLine = be32(48);
    const uint32_t colours = be32(76);
    const size_t pixels = headerSize + static_cast<size_t>(colours) * 12;
    if (bitsPerPixel != 32 || d.size() < pixels + static_cast<size_t>(bytesPerLine) * height) {
        return shot;
    }
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + pixels +
                            static_cast<size_t>(y) * bytesPerLine + x * 4;
            const uint32_t v = byteOrder == 0 ? (p[0] | (p[1] << 8) | (p[2] << 16))
                                              : ((p[1] << 16) | (p[2] << 8) | p[3]);
            shot.pixels[static_cast<size_t>(y) * width + x] =
                To565(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                      static_cast<uint8_t>(v));
        }
    }
    return shot;
}

size_t Differences(const Shot& a, const Shot& b) {
    if (a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

class XvfbWindow : public ::testing::Test {
  protected:
    void TearDown() override {
        if (game_ > 0 && WaitFor(game_, 0ms) == -1) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            if (WaitFor(server_, 5s) == -1) {
                kill(server_, SIGKILL);
                waitpid(server_, nullptr, 0);
            }
        }
    }

    // Polls the screen until it equals want; the differing pixels of the last look otherwise.
    size_t AwaitScreen(const Shot& want, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        size_t diff = SIZE_MAX;
        while (std::chrono::steady_clock::now() < end) {
            diff = Differences(ReadXvfbScreen(fbdir_ / "Xvfb_screen0"), want);
            if (diff == 0) return 0;
            std::this_thread::sleep_for(50ms);
        }
        return diff;
    }

    void Key(const std::string& key) {
        const std::string command = "DISPLAY=" + display_ + " xdotool key " + key;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    pid_t server_ = -1;
    pid_t game_ = -1;
    fs::path fbdir_;
    std::string display_;
};

TEST_F(XvfbWindow, RealKeysGiveTheHeadlessPicturesAndEscapeEndsWithZero) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed with Xvfb";

    Sandbox box;
    // The headless pictures of the states the keys below reach.
    ASSERT_EQ(box.Run("frame\nshot s0.png\n"
                      "key r\ntick 12\nframe\nshot r.png\n"
                      "key 7\ntick 13\nframe\nshot r7.png\n")
                  .code,
              0);
    const Shot start = ReadShot(box.Path("s0.png"));
    const Shot moved = ReadShot(box.Path("r.png"));
    const Shot turned = ReadShot(box.Path("r7.png"));

    // The server picks a free display itself and tells its number through fd 3.
    fbdir_ = box.Path("fb");
    fs::create_directories(fbdir_);
    server_ =
        Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-fbdir", fbdir_.string(),
               "-nolisten", "tcp"},
              box.Dir(), box.Path("xvfb.out"), box.Path("xvfb.err"), {}, box.Path("display.txt"));
    for (int i = 0; i < 200 && display_.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        std::string number = ReadText(box.Path("display.txt"));
        if (!number.empty() && number.back() == '\n')
            display_ = ":" + number.substr(0, number.size() - 1);
    }
    ASSERT_FALSE(display_.empty()) << ReadText(box.Path("xvfb.err"));

    game_ = Spawn({VUMO_BINARY}, box.Dir(), box.Path("game.out"), box.Path("game.err"),
                  {"DISPLAY=" + display_});
    // The intro comes first; with no video beside the binary its notice waits for Escape.
    for (int i = 0; i < 300; ++i) {
        const Shot screen = ReadXvfbScreen(fbdir_ / "Xvfb_screen0");
        if (std::any_of(screen.pixels.begin(), screen.pixels.end(),
                        [](uint16_t p) { return p != 0; })) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    Key("Escape");
    // The intro comes first; Escape skips it (with or without a video beside the program).
    const std::string introWindow =
        "DISPLAY=" + display_ + " xdotool search --name '^Video$' >/dev/null 2>&1";
    bool sawIntro = false;
    for (int i = 0; i < 100; ++i) {
        if (std::system(introWindow.c_str()) == 0) {
            sawIntro = true;
            std::this_thread::sleep_for(300ms);  // let the window take the keyboard
            if (std::system(introWindow.c_str()) == 0) Key("Escape");
        } else if (sawIntro || i > 30) {
            break;  // the intro is over, or never came
        }
        std::this_thread::sleep_for(100ms);
    }
    // Full screen on the 800x600 screen: the picture fills it 1:1.
    EXPECT_EQ(AwaitScreen(start, 15s), 0u) << ReadText(box.Path("game.err"));

    Key("r");
    EXPECT_EQ(AwaitScreen(moved, 5s), 0u);
    Key("7");
    EXPECT_EQ(AwaitScreen(turned, 5s), 0u);
    // Shift+r types "R", which does nothing; x neither.
    Key("shift+r x");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(AwaitScreen(turned, 1s), 0u);

    Key("Escape");
    EXPECT_EQ(WaitFor(game_, 10s), 0) << ReadText(box.Path("game.err"));
    game_ = -1;
}

}  // namespace
}  // namespace vumo::e2e
