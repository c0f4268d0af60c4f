// vumo: the program entry and its run sequence.
//
//   1. Load the face library "seiten.dat" (missing: exit 1, silently; malformed: the run-time
//      error box with the error's message, exit 217).
//   2. The intro video.
//   3. The game, until Escape (exit 0).
//
// The intro and the game are two loops over one platform (game/framework/platform.h): one
// window from the intro's first frame to the game's end. SIGTERM, SIGINT or SIGHUP ends either
// as Escape would (exit 0). A lost display ends the program with exit code 1.
//
// An error that nothing else handles ends the program through the error box with exit code 1.
// A malformed headless script (VUMO_SCRIPT) ends it with exit code 2 before anything else runs.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/intro/intro.h"
#include "game/framework/platform.h"
#include "game/framework/script.h"
#include "game/game.h"
#include "geometry/error_box.h"
#include "geometry/errors.h"
#include "geometry/face_library.h"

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

int Run(const std::vector<std::string>& args) {
    using namespace vumo;
    CatchQuitSignals();

    // A typo in a test script must never pass silently, so the whole script is read first.
    std::optional<Script> script;
    try {
        script = ScriptFromEnvironment();
    } catch (const ScriptError& e) {
        std::cerr << e.what() << std::endl;
        return kScriptErrorExitCode;
    }
    // One platform from the first intro frame to the game's end: one window, closed on return.
    const std::unique_ptr<Platform> platform = MakePlatform(script ? &*script : nullptr);

    // Step 1: the face library. Errors here are start-up errors (exit code 217); the box also
    // shows the error's own message so that the file's author can mend it.
    FaceLibrary library;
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
        platform->ShowErrorBox(std::string("Runtime error 217 at start-up: ") + e.what());
        return kExitStartupError;
    }

    // Step 2: the intro video; a headless script that runs out during it ends the program as
    // Escape in the game would. Step 3: the game.
    int code = kExitOk;
    try {
        if (RunIntro(*platform, IntroVideoPath()) == IntroEnd::kFinished) {
            RunGame(*platform, library, args);
        }
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const std::exception& e) {
        platform->ShowErrorBox(LocatedMessage(e));
        code = kExitFailure;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    // Output to a reader that went away is a write error, reported where it happens, not a
    // silent end of the program.
    signal(SIGPIPE, SIG_IGN);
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
    return Run(args);
}
