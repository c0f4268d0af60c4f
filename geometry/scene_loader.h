#pragma once
// The scene file: grid size, ground stones and pieces, each cube dressed from the face library.

#include <string>

#include "face_library.h"
#include "model.h"

namespace vumo {

// The largest grid size accepted: (N + 1)^3 cells must stay within 2^27.
inline constexpr int32_t kMaxGridSize = 511;

// Loads the scene file name. False after a keyword error (already shown through ErrorBox).
// Conversion errors, unknown templates, out-of-range ground cubes, oversized grids and
// unreadable files throw.
bool LoadScene(Scene& scene, const FaceLibrary& library, const std::string& name);

// Builds face.triangles from the template named face.name, placed at reference point (x, y, z)
// with the signed axis selectors mapX, mapY, mapZ, in colours colour1 / colour2.
void PlaceFace(Scene& scene, const FaceLibrary& library, int32_t x, int32_t y, int32_t z,
               int32_t mapX, int32_t mapY, int32_t mapZ, TWSeite& face, uint32_t colour1,
               uint32_t colour2, bool ground, int32_t& stoneTriangleCount);

}  // namespace vumo
