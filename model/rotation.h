#pragma once
// Board rotation and the two visible-face lists the renderer draws.

#include <array>
#include <cstdint>

#include "model/matrix.h"
#include "model/model.h"

namespace vumo {

// Turns the collected triangles (ground stones when board is true, else the current piece)
// by BuildMatrix(a, b, c) when any angle is nonzero, and rebuilds both face lists and counts.
// The piece's list holds every face of every cube, cube after cube, in kPieceFaceOrder.
void RotateAndCollectFaces(Scene& scene, const TrigTables& trig, int32_t a, int32_t b, int32_t c,
                           bool board);

// The order in which the piece's list takes each cube's faces.
inline constexpr std::array<FaceSlot, 6> kPieceFaceOrder{kZMinus, kZPlus, kXMinus,
                                                         kXPlus,  kYPlus, kYMinus};

// currentCubes := the current piece's cubes (none without a current piece), then rebuilds the
// lists with no turn.
void SelectPieceAndCollectFaces(Scene& scene, const TrigTables& trig);

}  // namespace vumo
