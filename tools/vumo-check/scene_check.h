#pragma once
// Checks scene files the way the game would load them, and adds the limits the loader itself
// does not test. Every problem names its file and 1-based line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/face_library.h"

namespace vumo {

// At most this many problems of one kind are listed; one more problem then counts the rest
// ("... and N more like this"). A file of millions of one fault (a 64 MB solution block of bad
// cells) then gives a report of a few kilobytes, not of gigabytes.
inline constexpr size_t kMaxProblemsPerKind = 20;

struct CheckProblem {
    std::string file;
    int32_t line = 0;      // 0: the file as a whole
    std::string severity;  // "error" (the game would stop) or "warning"
    std::string message;
};

struct FaceLibraryCheck {
    std::string path;
    FaceLibrary library;
    bool loaded = false;
    std::vector<CheckProblem> problems;
};

struct PieceSummary {
    std::string name;
    int32_t cubes = 0;
    int32_t triangles = 0;
};

struct SceneReport {
    std::string scene;    // the path as given
    bool loaded = false;  // false: the counts below mean nothing and are not reported
    int32_t gridSize = 0;
    int32_t templates = 0;
    int32_t groundStones = 0;
    std::vector<PieceSummary> pieces;  // in the order of the pieces list
    int32_t groundTriangles = 0;
    int32_t pieceTriangles = 0;
    int32_t visibleGroundTriangles = 0;
    std::vector<CheckProblem> problems;
    bool solveAsked = false;                  // the report then carries "solution"
    std::optional<std::string> solutionKeys;  // the keys that solve it; none without a valid block
    // The distinct packings of the region (asked with a cap): "packings" and, when the count
    // reached the cap, "packingsCapped". None when they could not be counted (a problem says
    // why).
    std::optional<uint64_t> packings;
    bool packingsCapped = false;
    // With packings: "packingsDistinct", the packings up to the region's own symmetries (the
    // turns and mirror images that map it onto itself; a mirror only where every piece's mirror
    // image is a piece too), and "symmetryOrder", how many such symmetries there are.
    uint64_t packingsDistinct = 0;
    int32_t symmetryOrder = 1;
};

// How long counting may take for one scene before it stops with a warning, unless asked
// otherwise, and the longest it may be asked to take.
inline constexpr int32_t kDefaultCountSeconds = 5;
inline constexpr int32_t kMaxCountSeconds = 3600;

// What to count, when counting is asked for.
struct CountRequest {
    uint64_t cap = 0;
    std::chrono::seconds time{kDefaultCountSeconds};
};

// Reads and checks the face library at path.
void CheckFaceLibrary(const std::string& path, FaceLibraryCheck& faces);

// Loads the scene at path with the face library and checks it, its solution block included.
// With solve, also works out the keys that solve it when the block is valid; with count,
// counts the packings of the block's region by all the pieces, up to its cap and within its
// time.
SceneReport CheckScene(const FaceLibraryCheck& faces, const std::string& path, bool solve = false,
                       std::optional<CountRequest> count = std::nullopt);

// The same for scene text read from path (which then only names it in the report).
SceneReport CheckSceneText(const FaceLibraryCheck& faces, const std::string& path, std::string text,
                           bool solve = false, std::optional<CountRequest> count = std::nullopt);

// The keys as a headless script for the game: "key esc" that ends the intro, then one "key C" a
// key ("key space" for the set key),
// each turn and move followed by the ticks that settle it, and a final "stats".
std::string SolutionScript(const std::string& keys);

// The report as one line of JSON, without the line end.
std::string ReportJson(const SceneReport& report);

}  // namespace vumo
