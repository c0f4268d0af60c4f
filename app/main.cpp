// vumo: the program entry and its run sequence.
//
//   1. Load the face library "seiten.dat" (missing: exit 1, silently; malformed: the run-time
//      error box with the error's message, exit 217).
//   2. The intro video.
//   3. The game, until Escape (exit 0).
//
// The intro and the game are two loops over one platform (game/framework/platform.h): one
// window from the intro's first frame to the game's end. SIGTERM or SIGINT ends either as
// Escape would (exit 0).
//
// An error that nothing else handles ends the program through the error box with exit code 1.
// A malformed headless script (VUMO_SCRIPT) ends it with exit code 2 before anything else runs.

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/intro/intro.h"
#include "game/framework/framework.h"
#include "game/framework/script.h"
#include "game/game.h"
#include "geometry/error_box.h"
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

int Run(const std::vector<std::string>& args) {
    using namespace vumo;
    CatchQuitSignals();
    SetErrorBoxHandler(ShowPlatformErrorBox);

    // A typo in a test script must never pass silently, so the whole script is read first.
    try {
        ActiveScript();
    } catch (const ScriptError& e) {
        std::cerr << e.what() << std::endl;
        return kScriptErrorExitCode;
    }

    // Step 1: the face library. Errors here are start-up errors (exit code 217); the box also
    // shows the error's own message so that the file's author can mend it.
    FaceLibrary library;
    try {
        if (!LoadFaceLibrary(library)) return kExitFailure;
    } catch (const std::exception& e) {
        ErrorBox(std::string("Runtime error 217 at start-up: ") + e.what());
        return kExitStartupError;
    }

    // Step 2: the intro video; a headless script that runs out during it ends the program as
    // Escape in the game would. Step 3: the game.
    int code = kExitOk;
    try {
        if (RunIntro(ActivePlatform(), IntroVideoPath()) == IntroEnd::kFinished) {
            auto game = std::make_unique<Game>();
            RunGame(*game, library, args);
        }
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const ScriptError& e) {
        std::cerr << e.what() << std::endl;
        code = kScriptErrorExitCode;
    } catch (const std::exception& e) {
        ErrorBox(LocatedMessage(e));
        code = kExitFailure;
    }
    GM_shutdown();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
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
