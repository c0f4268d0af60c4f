// vumo: the program entry and its run sequence.
//
//   1. Load the face library "seiten.dat" (missing: exit 1, silently; malformed: the run-time
//      error box with the error's message, exit 217).
//   2. The intro video.
//   3. The game, until Escape (exit 0).
//
// The intro and the game are two loops over one platform (platform/platform.h): one
// window from the intro's first frame to the game's end. SIGTERM, SIGINT or SIGHUP ends either
// as Escape would (exit 0). A lost display ends the program with exit code 1.
//
// An error that nothing else handles ends the program through the error box with exit code 1.
// A malformed headless script (VUMO_SCRIPT) ends it with exit code 2 before anything else runs.
//
// In the browser (the emscripten build) the page plays the film before the program starts, so
// step 2 is left out, and the game's loop runs one step per display frame (main_loop.h) after
// main has returned, paused while the game rests; the page hears of the program's end through
// Module.onExit. The page's window.vumo asks the running game what the functions at the end of
// this file tell.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#else
#include "app/intro/intro.h"
#include "platform/system_hooks.h"
#endif
#include "game/game.h"
#include "game/main_loop.h"
#include "model/error_box.h"
#include "model/errors.h"
#include "model/face_library.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "platform/text_mask.h"
#include "render/raster.h"
#include "render/screen_layout.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitStartupError = 217;

constexpr const char* kUsage =
    "usage: vumo [SCENE]\n"
    "       vumo --help | --version\n"
    "\n"
    "Vumo, a 3D block puzzle. Plays the intro film Vumo.avi from the program's own folder, then\n"
    "SCENE (default scene001.vum) with seiten.dat, sterne.dat and steuerung.dat, all read from\n"
    "the current folder. Keys, files, environment and exit codes: man 6 vumo.\n";

// A standard stream that was closed when the program started is opened on /dev/null, before
// anything else opens a file: otherwise the next file opened (the X connection, say) would take
// its number, and whatever a library writes to standard error would land in it.
void OpenClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself, the lower ones being open by now.
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) _exit(kExitFailure);
    }
}

// The environment variable's value; empty when unset. The environment is read here only, and
// what it says is passed down.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// What the game is told of the run: a headless script's run keeps progress only where
// VUMO_PROGRESS says.
vumo::GameSettings GameSettingsOf(std::vector<std::string> args, bool headless) {
    vumo::GameSettings settings;
    settings.args = std::move(args);
    settings.progress = {Environment("VUMO_PROGRESS"), Environment("XDG_DATA_HOME"),
                         Environment("HOME"), headless};
    return settings;
}

vumo::PlatformSettings PlatformSettingsOf() {
    return {Environment("VUMO_WINDOWED") == "1", Environment("SDL_VIDEODRIVER"),
            Environment("VUMO_HEADLESS_MODE"), std::getenv("SDL_RENDER_DRIVER") != nullptr};
}

// Runs a part of the program; an exception it ends with is its exit code: the code it carries
// (ProgramExit), else 1 after the error box has shown it.
template <typename Part>
int ExitCodeOf(vumo::Platform& platform, Part part) {
    try {
        part();
    } catch (const vumo::ProgramExit& e) {
        return e.code;
    } catch (const std::exception& e) {
        vumo::SetQuitExitCode(kExitFailure);  // a quit signal during the box ends it as closing it
        platform.ShowErrorBox(vumo::LocatedMessage(e));
        return kExitFailure;
    }
    return kExitOk;
}

// Step 1: the face library. Errors here are start-up errors (exit code 217); the box also
// shows the error's own message so that the file's author can mend it. The exit code when the
// program ends here.
std::optional<int> LoadLibrary(vumo::Platform& platform, vumo::FaceLibrary& library) {
    using namespace vumo;
    try {
        LoadFaceLibrary(library, kFaceLibraryFile);
    } catch (const InOutError& e) {
        // A missing library ends the program without a word; one that is there but cannot be
        // read (a folder, a FIFO, a file too large) says why.
        std::error_code ec;
        if (std::filesystem::symlink_status(kFaceLibraryFile, ec).type() !=
            std::filesystem::file_type::not_found) {
            std::cerr << "vumo: cannot read " << kFaceLibraryFile << ": " << e.what() << std::endl;
        }
        return kExitFailure;
    } catch (const std::exception& e) {
        SetQuitExitCode(kExitStartupError);
        platform.ShowErrorBox("Runtime error 217 at start-up: " + LocatedMessage(e));
        return kExitStartupError;
    }
    return std::nullopt;
}

#ifdef __EMSCRIPTEN__

// platform_web.js: the scene now played, by the path the game has.
extern "C" void vumo_web_scene(const char* path);
// platform_web.js: the status lines over the picture, a line each ("" without any), for the page
// to show as text of its own where the picture is too small to read them.
extern "C" void vumo_web_status(const char* lines);
// platform_web.js: the open puzzle list, the chosen row's number on the first line and a row a
// line after it ("" while the list is closed), for the page to show where the picture is small.
extern "C" void vumo_web_list(const char* list);

// What the browser's loop runs on, kept until the page goes: main has returned by then. The loop's
// step is handed it; the page's window.vumo functions carry no argument and find it in g_run.
struct BrowserRun {
    std::unique_ptr<vumo::Platform> platform;
    std::unique_ptr<vumo::FaceLibrary> library;
    std::unique_ptr<vumo::Fonts> fonts;
    std::unique_ptr<vumo::GameRun> game;
    std::optional<vumo::RealTime> clock;
    std::string sceneTold;                  // the scene the page last heard of
    std::vector<std::string> statusTold;    // the status lines it last heard of
    std::optional<size_t> listChosenTold;   // the list's chosen row; none: the list is closed
    std::vector<std::string> listRowsTold;  // and its rows
};

// Lines as one text, a line each.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t n = 0; n < lines.size(); ++n) text += (n == 0 ? "" : "\n") + lines[n];
    return text;
}

std::unique_ptr<BrowserRun> g_run;

// The game is running in the browser's loop.
bool Playing() {
    return g_run && g_run->game && g_run->clock;
}

// After each step: the page hears of a new scene (it keeps it in the address, so that a reload
// plays it again), of new status lines and of the puzzle list opened, moved or closed; and a game
// with nothing new to show rests, its loop paused until a key, the pointer or the next thing due.
void AfterBrowserStep(BrowserRun& run) {
    const vumo::Game& game = run.game->game;
    if (game.puzzle.scenePath != run.sceneTold) {
        run.sceneTold = game.puzzle.scenePath;
        vumo_web_scene(run.sceneTold.c_str());
    }
    // Told only when changed: the texts are made for the page, not once a frame.
    if (game.status.lines != run.statusTold) {
        run.statusTold = game.status.lines;
        vumo_web_status(Joined(run.statusTold).c_str());
    }
    const vumo::PuzzleList& list = game.list;
    const std::optional<size_t> chosen =
        list.open ? std::optional<size_t>(list.selected) : std::nullopt;
    if (chosen != run.listChosenTold || (list.open && list.labels != run.listRowsTold)) {
        run.listChosenTold = chosen;
        run.listRowsTold = list.open ? list.labels : std::vector<std::string>{};
        std::string text;
        if (chosen) text = std::to_string(*chosen) + "\n" + Joined(run.listRowsTold);
        vumo_web_list(text.c_str());
    }
    if (run.clock->shown && !game.state.redraw) {
        vumo::RestWebLoop(vumo::SecondsUntilDue(game, *run.clock, run.platform->Now()));
    }
}

void BrowserStep(void* arg) {
    BrowserRun& run = *static_cast<BrowserRun*>(arg);
    bool going = false;
    const int code = ExitCodeOf(*run.platform, [&] {
        going = vumo::MainLoopStep(run.game->game, *run.platform, *run.clock);
    });
    if (going) {
        AfterBrowserStep(run);
        return;
    }
    emscripten_cancel_main_loop();
    emscripten_force_exit(code);
}

// Steps 1 and 3; the game runs on after main returns, one loop step per display frame.
int Run(const std::vector<std::string>& args) {
    using namespace vumo;
    g_run = std::make_unique<BrowserRun>();
    BrowserRun& run = *g_run;
    run.platform = MakePlatform(nullptr, PlatformSettingsOf());
    run.library = std::make_unique<FaceLibrary>();
    if (const std::optional<int> code = LoadLibrary(*run.platform, *run.library)) return *code;
    run.fonts = std::make_unique<Fonts>(Environment("VUMO_FONT_DIR"));
    const int code = ExitCodeOf(*run.platform, [&] {
        run.game = StartGame(*run.platform, *run.library, *run.fonts,
                             GameSettingsOf(args, !Environment("VUMO_SCRIPT").empty()));
    });
    if (code != kExitOk || !run.game) return code;
    run.clock.emplace(*run.platform);
    // 0 frames a second: once a display frame, as the browser paints.
    emscripten_set_main_loop_arg(BrowserStep, &run, 0, false);
    return kExitOk;
}

#else

int Run(const std::vector<std::string>& args) {
    using namespace vumo;

    // A typo in a test script must never pass silently, so the whole script is read first.
    std::optional<Script> script;
    try {
        script = ReadScript(Environment("VUMO_SCRIPT"));
    } catch (const ScriptError& e) {
        std::cerr << e.what() << std::endl;
        return kScriptErrorExitCode;
    }
    // One platform from the first intro frame to the game's end: one window, closed on return.
    const std::unique_ptr<Platform> platform =
        MakePlatform(script ? &*script : nullptr, PlatformSettingsOf());

    FaceLibrary library;
    if (const std::optional<int> code = LoadLibrary(*platform, library)) return *code;
    // The text of the intro's notice and of the game, each font file read once.
    Fonts fonts(Environment("VUMO_FONT_DIR"));

    // Step 2: the intro video; a headless script that runs out during it ends the program as
    // Escape in the game would. Step 3: the game.
    return ExitCodeOf(*platform, [&] {
        if (RunIntro(*platform, IntroVideoPath(), fonts) == IntroEnd::kFinished) {
            RunGame(*platform, library, fonts, GameSettingsOf(args, script.has_value()));
        }
    });
}

#endif

}  // namespace

int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    // First of all: a quit signal from here on ends the run as Escape does.
    vumo::CatchQuitSignals();
#endif
    OpenClosedStandardStreams();
    // Output to a reader that went away is a write error, reported where it happens, not a
    // silent end of the program.
    signal(SIGPIPE, SIG_IGN);
#ifndef __EMSCRIPTEN__
    vumo::IgnoreFileSizeSignal();
#endif
    // The rasterizer's instruction set, before anything is drawn.
    vumo::LimitRasterIsa(Environment("VUMO_RASTER_ISA"));
    // The only two options, checked before anything else runs; any other first argument is
    // the scene file.
    if (argc > 1 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return kExitOk;
    }
    if (argc > 1 && std::string_view(argv[1]) == "--version") {
        std::cout << "vumo " << VUMO_VERSION << "\n";
        return kExitOk;
    }
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#ifdef __EMSCRIPTEN__
    const int code = Run(args);
    // The page hears of the end through Module.onExit, which a plain return from main does not
    // reach while the runtime stays for the loop.
    if (!Playing()) emscripten_force_exit(code);
    return code;
#else
    return Run(args);
#endif
}

#ifdef __EMSCRIPTEN__

// What the page's window.vumo asks of the running game.

// 1 when the game is at rest, its last change on the canvas and no key waiting for it (AtRest).
extern "C" EMSCRIPTEN_KEEPALIVE int vumo_still() {
    return Playing() && !vumo::WebKeysPending() && vumo::AtRest(g_run->game->game, *g_run->clock)
               ? 1
               : 0;
}

// The pictures presented so far.
extern "C" EMSCRIPTEN_KEEPALIVE double vumo_frames() {
    return Playing() ? static_cast<double>(g_run->game->game.frameCount) : 0.0;
}

// Renders the current scene's frame `count` times into a buffer of its own, as the game draws
// it, and returns the median milliseconds of one; the game's own picture and redraw stay as
// they were. -1 without a running game or for a count outside 1..kMostTimedFrames.
constexpr int kMostTimedFrames = 10000;
extern "C" EMSCRIPTEN_KEEPALIVE double vumo_time_frames(int count) {
    if (!Playing() || count < 1 || count > kMostTimedFrames) return -1.0;
    vumo::Game& game = g_run->game->game;
    std::vector<uint16_t> buffer(game.renderBuffer.size());
    const bool redraw = game.state.redraw;
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const double start = emscripten_get_now();
        vumo::RenderScene(game, vumo::ImageView(buffer, vumo::kBufferWidth, vumo::kBufferHeight));
        times.push_back(emscripten_get_now() - start);
    }
    game.state.redraw = redraw;
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
}

#endif
