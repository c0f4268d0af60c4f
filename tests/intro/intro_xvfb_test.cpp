// The real desktop window on a virtual X screen (Xvfb): the intro plays to its end without a
// key and the game follows; a second run is skipped with a real Escape key press.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/intro/program_runner.h"
#include "tests/intro/test_videos.h"

namespace vumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts argv in dir, output to files; with fd3 given, the child's fd 3 writes to it.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir,
            const std::vector<std::string>& env, const fs::path& fd3 = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out =
        open((argv[0] == "Xvfb" ? "xvfb.log" : "program.log"), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    if (!fd3.empty()) dup2(open(fd3.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 3);
    unsetenv("VUMO_SCRIPT");
    unsetenv("VUMO_WINDOWED");
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// The exit code, or -1 while the process still runs after `timeout`.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < end);
    return -1;
}

// The X screen from Xvfb's frame-buffer file (XWD, 32 bits a pixel), reduced to RGB565.
ShotPixels ReadScreen(const fs::path& file) {
    const std::string d = ReadAll(file);
    ShotPixels shot;
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
        return v;
    };
    if (d.size() < 100 || word(4) != 7 || word(44) != 32) return shot;
    const uint32_t header = word(0), width = word(16), height = word(20);
    const uint32_t lsb_first = word(28) == 0, line = word(48), colours = word(76);
    const size_t start = header + static_cast<size_t>(colours) * 12;
    if (d.size() < start + static_cast<size_t>(line) * height) return shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + start +
                            static_cast<size_t>(y) * line + x * 4;
            const uint32_t r = lsb_first ? p[2] : p[1], g = lsb_first ? p[1] : p[2],
                           b = lsb_first ? p[0] : p[3];
            shot.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
    }
    return shot;
}

bool ShowsTheVideo(const ShotPixels& s) {
    if (s.width != 800 || s.height != 600) return false;
    const uint16_t left = s.At(240, 300), right = s.At(560, 300);
    return (left >> 11) <= 3 && (left & 31) >= 27 && (right >> 11) >= 27 && (right & 31) <= 3 &&
           s.At(400, 100) == 0 && s.At(20, 300) == 0;
}

class IntroXvfbWindow : public testing::Test {
  protected:
    void TearDown() override {
        for (pid_t pid : {program_, server_}) {
            if (pid > 0 && WaitFor(pid, 0ms) == -1) {
                kill(pid, pid == server_ ? SIGTERM : SIGKILL);
                if (WaitFor(pid, 5s) == -1) kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    void StartServer(const fs::path& dir) {
        fb_ = dir / "fb";
        fs::create_directories(fb_);
        server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-fbdir",
                         fb_.string(), "-nolisten", "tcp"},
                        dir, {}, dir / "display.txt");
        for (int i = 0; i < 200 && display_.empty(); ++i) {
            std::this_thread::sleep_for(50ms);
            const std::string number = ReadAll(dir / "display.txt");
            if (!number.empty() && number.back() == '\n') {
                display_ = ":" + number.substr(0, number.size() - 1);
            }
        }
    }

    ShotPixels Screen() const { return ReadScreen(fb_ / "Xvfb_screen0"); }

    // Polls the screen until `test` holds; the time it first held, or none.
    std::optional<Clock::time_point> Await(const std::function<bool(const ShotPixels&)>& test,
                                           std::chrono::milliseconds timeout) const {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            if (test(Screen())) return Clock::now();
            std::this_thread::sleep_for(25ms);
        }
        return std::nullopt;
    }

    void Key(const std::string& key) const {
        const std::string command = "DISPLAY=" + display_ + " xdotool key " + key;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    pid_t server_ = -1;
    pid_t program_ = -1;
    fs::path fb_;
    std::string display_;
};

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(IntroXvfbWindow, PlaysToItsEndWithoutAKeyAndIsSkippedWithEscape) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed with Xvfb";

    // The game's first picture, as the headless display shows it.
    ProgramSandbox box(std::nullopt);
    ASSERT_EQ(box.RunScript("key esc\nframe\nshot game.png\n").code, 0);
    const ShotPixels game = ReadShotPng(box.Work() / "game.png");
    const auto is_game = [&](const ShotPixels& s) { return s == game; };

    StartServer(box.Work());
    ASSERT_FALSE(display_.empty()) << ReadAll(box.Work() / "xvfb.log");
    const std::vector<std::string> env = {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy"};

    // The two-second film with sound, to its end; the dummy audio device drives the clock.
    fs::copy_file(TestVideoPath(TestVideo::kCinepakWithSound), box.Bin() / "Vumo.avi");
    program_ = Spawn({box.Binary().string()}, box.Work(), env);
    const auto shown = Await(ShowsTheVideo, 15s);
    ASSERT_TRUE(shown.has_value()) << ReadAll(box.Work() / "program.log");
    const auto game_up = Await(is_game, 20s);
    if (!game_up) fs::copy_file(fb_ / "Xvfb_screen0", box.Work() / "screen.xwd");
    ASSERT_TRUE(game_up.has_value()) << ReadAll(box.Work() / "program.log");
    EXPECT_GE(*game_up - *shown, 1500ms) << "the film played through, not cut short";
    Key("Escape");
    EXPECT_EQ(WaitFor(program_, 10s), 0) << ReadAll(box.Work() / "program.log");
    program_ = -1;

    // A thirty-second film, skipped as soon as it shows: the game follows at once.
    fs::remove(box.Bin() / "Vumo.avi");
    fs::copy_file(TestVideoPath(TestVideo::kLong), box.Bin() / "Vumo.avi");
    program_ = Spawn({box.Binary().string()}, box.Work(), env);
    ASSERT_TRUE(Await(ShowsTheVideo, 15s).has_value()) << ReadAll(box.Work() / "program.log");
    Key("x");  // other keys do nothing
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ShowsTheVideo(Screen()));
    Key("Escape");
    if (!Await(is_game, 15s)) {
        // Keep the screen for a look afterwards (the sandbox stays when a test fails).
        fs::copy_file(fb_ / "Xvfb_screen0", box.Work() / "screen.xwd");
        ADD_FAILURE() << "no game after Escape\n" << ReadAll(box.Work() / "program.log");
    }
    Key("Escape");
    EXPECT_EQ(WaitFor(program_, 10s), 0) << ReadAll(box.Work() / "program.log");
    program_ = -1;
}

}  // namespace
}  // namespace vumo::test
