#pragma once
// The scene file: grid size, ground stones and pieces, each cube dressed from the face library.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/face_library.h"
#include "model/model.h"

namespace vumo {

// The largest grid size accepted. Far above any puzzle (the samples use N <= 9, a full N = 20
// scene is 6859 cubes), while the (N + 1)^3 grid cells of 8 bytes stay at 16 MB, which the
// face-list walk visits whenever the piece changes or the board turns.
inline constexpr int32_t kMaxGridSize = 127;

// The most cubes a scene holds, ground stones and pieces together: ten times a full N = 20
// scene. Each cube holds its stone's name and six template names, a few hundred bytes.
inline constexpr int32_t kMaxSceneCubes = 65536;

// The most stones (ground stones and pieces together); a stone may have no cube and still costs
// its record, and the game walks the pieces at every "n".
inline constexpr int32_t kMaxSceneStones = 65536;

// The longest stone name: every cube keeps a copy of its stone's name.
inline constexpr size_t kMaxStoneNameLength = 255;

// The most triangles a scene holds: cubes times the triangles of their sides' templates, so
// that a small scene with a template of many triangles could ask for gigabytes. 25 times a full
// N = 20 scene of two-triangle sides (82k); at about 100 bytes each, 200 MB, and a frame of
// them still draws in well under a second.
inline constexpr int32_t kMaxSceneTriangles = 1 << 21;

// The most cube lines a load that keeps going (SceneLoadTrace::keepGoing) skips; the next
// unreadable line then stops it. Each skipped line costs an exception, a few microseconds, so
// that a 64 MB file of bad lines would take a minute; an author's file has a handful.
inline constexpr int32_t kMaxSkippedLines = 100000;

// What a load saw, for tools that check scene files by hand-written line.
struct LoadProblem {
    std::string file;
    int32_t line = 0;  // 1-based; 0 when the problem concerns the file as a whole
    std::string message;
    std::string
        kind;  // what sort of problem, in words: the problems a trace keeps are capped by kind
};

// One cube the loader built, with the line it came from and its stored indices.
struct CubeRecord {
    int32_t line = 0;
    bool ground = false;
    const TWuerfel* cube = nullptr;
    uint16_t i = 0, j = 0, k = 0;
};

// One stone block: its header line.
struct StoneRecord {
    int32_t line = 0;
    bool ground = false;
    const TStein* stone = nullptr;
};

struct SceneLoadTrace {
    // When set, an error in a cube line (a bad index, an unknown template, a ground cube outside
    // the grid) is recorded in errors and the line skipped, so that one pass finds them all.
    // Errors of other lines still throw.
    bool keepGoing = false;
    std::vector<LoadProblem> errors;  // the recorded cube-line errors and any keyword error
    std::vector<CubeRecord> cubes;    // file order
    std::vector<StoneRecord> stones;  // file order
    // Why the optional solution block after the pieces could not be read (the game then goes on
    // without it and the scene never fits), and what the game passes over in a block it reads:
    // cell lines with more than three fields, text after the block. A check reports these as
    // warnings.
    std::vector<LoadProblem> solutionProblems;
    // Of each kind of problem the trace keeps at most this many and only counts the rest, so
    // that a file of millions of bad lines gives a trace of a few kilobytes.
    size_t keepAtMost = SIZE_MAX;
    std::map<std::string, size_t> kept;     // by kind
    std::map<std::string, size_t> leftOut;  // by kind
};

// The kinds of problem a trace holds.
inline constexpr const char* kUnreadableLineKind = "lines the game cannot read";
inline constexpr const char* kUnreadableBlockKind = "solution blocks the game cannot read";
inline constexpr const char* kCellLineCommaKind = "solution cell lines ending in a comma";
inline constexpr const char* kCellLineFieldsKind = "solution cell lines of more than three fields";
inline constexpr const char* kTextAfterBlockKind = "text after the solution block";

// The most characters of a title kept: it stands on one line of the status line and the list.
inline constexpr size_t kMaxTitleLength = 80;

// The title a line "titel,TEXT" gives: TEXT with control characters made blanks and cut to
// kMaxTitleLength bytes (on a UTF-8 character's start, ending in "..."). None for any other line
// and for an empty TEXT.
std::optional<std::string> TitleOfLine(std::string line);

// Loads the scene file name: the grid line, the ground stones, the pieces and then, when the
// line after the last piece block starts with the keyword "loesung", the solution block:
//     loesung,P       P blocks follow, the i-th for the i-th piece block of the file
//     NAME,C          the piece's name, then C lines "i,j,k": the cells it fills when solved
//     titel,TEXT      optional, right after the block: the puzzle's title (scene.title)
// A block that cannot be read leaves scene.solution empty and never fails the load.
// Every error that ends the load throws, carrying the file and line it arose on
// (VumoError::File, VumoError::Line): a missing section keyword KeywordError (the game shows it
// and goes on), conversion errors, unknown templates, out-of-range ground cubes, unreadable files
// (InOutError) and scenes past the limits above (OutOfMemoryError). What was read before the
// error stays in scene. With trace (when not null), an author's check of the file, the load also
// notes what the game passes over, and with trace->keepGoing reads on past unreadable cube lines.
void LoadScene(Scene& scene, const FaceLibrary& library, const std::string& name,
               SceneLoadTrace* trace = nullptr);

// Loads scene text as if read from the file name (which only appears in messages).
void LoadSceneText(Scene& scene, const FaceLibrary& library, const std::string& name,
                   std::string text, SceneLoadTrace* trace = nullptr);

// Builds face.triangles from the template named face.name, placed at reference point (x, y, z)
// with the signed axis selectors mapX, mapY, mapZ, in colours colour1 / colour2.
void PlaceFace(Scene& scene, const FaceLibrary& library, int32_t x, int32_t y, int32_t z,
               int32_t mapX, int32_t mapY, int32_t mapZ, TWSeite& face, uint32_t colour1,
               uint32_t colour2, bool ground, int32_t& stoneTriangleCount);

}  // namespace vumo
