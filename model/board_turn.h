#pragma once
// Board turns as whole-number matrices, and where the grid's cells lie in model space. The fit,
// the region, the pieces set into the board, the loader and the hint marks all place cubes by
// these rules, so that they always agree to the unit.
//
// A cube at grid indices (i, j, k) is centred on c(i, j, k) = ((i - h)·35, (j - h)·35, (h - k)·35)
// with h = N div 2 (the cube edge is kCubeEdge).

#include <array>
#include <cstdint>
#include <optional>

#include "model/model.h"

namespace vumo {

// The board's present turn as a rotation matrix [row][column] of entries 0, 1 and -1:
// model direction = turn · board-own direction.
using BoardTurn = std::array<std::array<int32_t, 3>, 3>;

// A point in model units, wide enough for any int32 index times the cube edge, plus any offset.
using ModelPoint = std::array<int64_t, 3>;

BoardTurn IdentityTurn();

// a · b: first b, then a.
BoardTurn TurnProduct(const BoardTurn& a, const BoardTurn& b);

// The turn back: a rotation's inverse is its transpose.
BoardTurn InverseTurn(const BoardTurn& turn);

// turn · v.
ModelPoint Turned(const BoardTurn& turn, const ModelPoint& v);
TVektor Turned(const BoardTurn& turn, const TVektor& v);

// c(cell) for a grid of size gridSize, the indices taken as given.
ModelPoint CellCentrePoint(const GridCell& cell, int32_t gridSize);

// The same in the model's own vectors, for cells of a loaded scene (indices 0..N).
TVektor CellCentre(const GridCell& cell, int32_t gridSize);

// The cell whose centre p is; none when p is not the centre of a cell or its indices leave
// int32.
std::optional<GridCell> CentreCell(const ModelPoint& p, int32_t gridSize);

}  // namespace vumo
