// vumo-check [--faces FACEFILE] SCENE...
// Loads each scene with the game's loaders and prints one JSON object per scene and line: its
// counts and every problem with file and line. Exit status 0 when no scene has a problem, 1
// when one has, 2 on bad usage.

#include <iostream>
#include <string>
#include <vector>

#include "geometry/error_box.h"
#include "geometry/face_library.h"
#include "scene_check.h"

namespace {

constexpr const char* kUsage = "usage: vumo-check [--faces FACEFILE] SCENE...\n";

int BadUsage(const std::string& why) {
    std::cerr << "vumo-check: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string facesPath = vumo::kFaceLibraryFile;
    std::vector<std::string> scenes;
    bool options = true;
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--faces") {
            if (n + 1 >= argc) return BadUsage("--faces needs a file");
            facesPath = argv[++n];
        } else if (options && arg.rfind("--faces=", 0) == 0) {
            facesPath = arg.substr(8);
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::cout << kUsage;
            return 0;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return BadUsage("unknown option " + arg);
        } else {
            scenes.push_back(arg);
        }
    }
    if (scenes.empty()) return BadUsage("no scene file given");
    if (facesPath.empty()) return BadUsage("--faces needs a file");

    // Keyword errors are reported with their line; no box, no standard-error noise.
    vumo::SetErrorBoxHandler([](const std::string&) {});

    vumo::FaceLibraryCheck faces;
    vumo::CheckFaceLibrary(facesPath, faces);
    bool anyProblem = false;
    for (const std::string& scene : scenes) {
        const vumo::SceneReport report = vumo::CheckScene(faces, scene);
        anyProblem = anyProblem || !report.problems.empty();
        std::cout << vumo::ReportJson(report) << '\n';
    }
    std::cout.flush();
    return anyProblem ? 1 : 0;
}
