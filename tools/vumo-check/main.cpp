// vumo-check [--faces FACEFILE] [--solve] [--count] [--count-cap K] [--count-seconds S] SCENE...
// vumo-check [--faces FACEFILE] --script SCENE
// Loads each scene with the game's loaders and prints one JSON object per scene and line: its
// counts and every problem with file and line; with --solve also "solution", the keys that
// solve it (Space written as a blank) or null. --script prints the keys that solve the one
// scene as a headless script for the game instead. --count adds "packings", the distinct ways
// to fill the solution block's region with all the pieces (up to K, default 1000, and then
// "packingsCapped": true), "packingsDistinct", those up to the region's own symmetries, and
// "symmetryOrder", how many symmetries it has; a count stops with a warning after S seconds
// (default 5, at most 3600). Exit status 0 when no scene has a problem
// (and, with --script, the scene has a solution), 1 otherwise, 2 on bad usage. FACEFILE is
// seiten.dat of the current folder, or, when there is none, the one beside the first scene.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "model/face_library.h"
#include "puzzle/packing.h"
#include "scene_check.h"

namespace {

constexpr const char* kUsage =
    "usage: vumo-check [--faces FACEFILE] [--solve] [--count] [--count-cap K]\n"
    "                  [--count-seconds S] SCENE...\n"
    "       vumo-check [--faces FACEFILE] --script SCENE\n";

// The largest cap a count may be given: counting past it would take far longer than a check.
constexpr uint64_t kMostCountCap = 1000000000;

int BadUsage(const std::string& why) {
    std::cerr << "vumo-check: " << why << "\n" << kUsage;
    return 2;
}

// The value of a numeric option given as "--name V" or "--name=V" at argv[n] (n moves past a
// separate value); none when arg is not the option. Sets why when the value is missing or not
// a whole number from low to high.
std::optional<uint64_t> NumberOption(const std::string& name, int argc, char** argv, int& n,
                                     uint64_t low, uint64_t high, std::string& why) {
    const std::string arg = argv[n];
    std::string value;
    if (arg == name) {
        if (n + 1 >= argc) {
            why = name + " needs a number from " + std::to_string(low) + " to " +
                  std::to_string(high);
            return 0;
        }
        value = argv[++n];
    } else if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
    } else {
        return std::nullopt;
    }
    uint64_t number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || end != value.data() + value.size() || number < low || number > high) {
        why = name + " needs a number from " + std::to_string(low) + " to " + std::to_string(high) +
              ", not '" + value + "'";
    }
    return number;
}

}  // namespace

int main(int argc, char** argv) {
    std::string facesPath = vumo::kFaceLibraryFile;
    bool facesGiven = false;
    std::vector<std::string> scenes;
    bool options = true, solve = false, script = false;
    std::optional<uint64_t> countCap;
    std::chrono::seconds countTime{vumo::kDefaultCountSeconds};
    std::string why;
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--faces") {
            if (n + 1 >= argc) return BadUsage("--faces needs a file");
            facesPath = argv[++n];
            facesGiven = true;
        } else if (options && arg.rfind("--faces=", 0) == 0) {
            facesPath = arg.substr(8);
            facesGiven = true;
        } else if (options && arg == "--solve") {
            solve = true;
        } else if (options && arg == "--count") {
            if (!countCap) countCap = vumo::kDefaultPackingCap;
        } else if (const auto cap =
                       options ? NumberOption("--count-cap", argc, argv, n, 1, kMostCountCap, why)
                               : std::nullopt) {
            if (!why.empty()) return BadUsage(why);
            countCap = *cap;
        } else if (const auto seconds = options ? NumberOption("--count-seconds", argc, argv, n, 1,
                                                               vumo::kMaxCountSeconds, why)
                                                : std::nullopt) {
            if (!why.empty()) return BadUsage(why);
            countTime = std::chrono::seconds(*seconds);
            if (!countCap) countCap = vumo::kDefaultPackingCap;
        } else if (options && arg == "--script") {
            script = true;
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
    if (script && scenes.size() != 1) return BadUsage("--script takes one scene");
    // Without a face library in the current folder, the one beside the (first) scene: an
    // author checks a puzzle folder, or the installed puzzles, from anywhere.
    std::error_code ec;
    if (!facesGiven && !std::filesystem::exists(facesPath, ec)) {
        facesPath =
            (std::filesystem::path(scenes.front()).parent_path() / vumo::kFaceLibraryFile).string();
    }

    vumo::FaceLibraryCheck faces;
    vumo::CheckFaceLibrary(facesPath, faces);
    if (script) {
        // The script on standard output; the report goes to standard error when there is none.
        const vumo::SceneReport report = vumo::CheckScene(faces, scenes.front(), true);
        if (!report.solutionKeys) {
            std::cerr << vumo::ReportJson(report) << '\n';
            return 1;
        }
        std::cout << vumo::SolutionScript(*report.solutionKeys);
        std::cout.flush();
        return report.problems.empty() ? 0 : 1;
    }
    bool anyProblem = false;
    for (const std::string& scene : scenes) {
        const vumo::SceneReport report = vumo::CheckScene(
            faces, scene, solve,
            countCap ? std::optional(vumo::CountRequest{*countCap, countTime}) : std::nullopt);
        anyProblem = anyProblem || !report.problems.empty();
        std::cout << vumo::ReportJson(report) << '\n';
    }
    std::cout.flush();
    return anyProblem ? 1 : 0;
}
