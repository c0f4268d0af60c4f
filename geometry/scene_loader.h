#pragma once
// The scene file: grid size, ground stones and pieces, each cube dressed from the face library.

#include <cstdint>
#include <string>
#include <vector>

#include "face_library.h"
#include "model.h"

namespace vumo {

// The largest grid size accepted: (N + 1)^3 cells must stay within 2^27.
inline constexpr int32_t kMaxGridSize = 511;

// What a load saw, for tools that check scene files by hand-written line.
struct LoadProblem {
    std::string file;
    int32_t line = 0;  // 1-based; 0 when the problem concerns the file as a whole
    std::string message;
};

// One cube the loader built, with the line it came from and its stored indices.
struct CubeRecord {
    int32_t line = 0;
    bool ground = false;
    const TWuerfel* cube = nullptr;
    uint16_t i = 0, j = 0, k = 0;
};

struct SceneLoadTrace {
    // When set, an error in a cube line (a bad index, an unknown template, a ground cube outside
    // the grid) is recorded in errors and the line skipped, so that one pass finds them all.
    // Errors of other lines still throw.
    bool keepGoing = false;
    std::vector<LoadProblem> errors;  // the recorded cube-line errors and any keyword error
    std::vector<CubeRecord> cubes;    // file order
    // Why the optional solution block after the pieces could not be read. The game then goes on
    // without it (the scene never fits); a check reports these as warnings.
    std::vector<LoadProblem> solutionProblems;
};

// Loads the scene file name: the grid line, the ground stones, the pieces and then, when the
// line after the last piece block starts with the keyword "loesung", the solution block:
//     loesung,P       P blocks follow, the i-th for the i-th piece block of the file
//     NAME,C          the piece's name, then C lines "i,j,k": the cells it fills when solved
// A block that cannot be read leaves scene.solution empty and never fails the load.
// False after a keyword error (already shown through ErrorBox).
// Conversion errors, unknown templates, out-of-range ground cubes, oversized grids and
// unreadable files throw.
// Errors carry the file and line they arose on (VumoError::File, VumoError::Line).
bool LoadScene(Scene& scene, const FaceLibrary& library, const std::string& name);

// The same, also filling trace (when not null) for an author's check of the file.
bool LoadScene(Scene& scene, const FaceLibrary& library, const std::string& name,
               SceneLoadTrace* trace);

// Loads scene text as if read from the file name (which only appears in messages).
bool LoadSceneText(Scene& scene, const FaceLibrary& library, const std::string& name,
                   std::string text, SceneLoadTrace* trace = nullptr);

// Builds face.triangles from the template named face.name, placed at reference point (x, y, z)
// with the signed axis selectors mapX, mapY, mapZ, in colours colour1 / colour2.
void PlaceFace(Scene& scene, const FaceLibrary& library, int32_t x, int32_t y, int32_t z,
               int32_t mapX, int32_t mapY, int32_t mapZ, TWSeite& face, uint32_t colour1,
               uint32_t colour2, bool ground, int32_t& stoneTriangleCount);

}  // namespace vumo
