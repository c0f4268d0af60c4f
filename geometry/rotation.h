#pragma once
// Board rotation and the two visible-face lists the renderer draws.

#include <cstdint>

#include "matrix.h"
#include "model.h"

namespace vumo {

// Turns the collected triangles (ground stones when board is true, else the current piece)
// by BuildMatrix(a, b, c) when any angle is nonzero, and rebuilds both face lists and counts.
void RotateAndCollectFaces(Scene& scene, const TrigTables& trig, int32_t a, int32_t b, int32_t c,
                           bool board);

// currentCubes := the current piece's cubes (none without a current piece), then rebuilds the
// lists with no turn.
void SelectPieceAndCollectFaces(Scene& scene, const TrigTables& trig);

}  // namespace vumo
