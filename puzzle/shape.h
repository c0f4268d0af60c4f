#pragma once
// Shapes of cubes on the grid, apart from where they lie: the 24 turns of a cube and their 24
// mirror images as whole-number matrices, a shape turned or mirrored, and a shape moved to the
// origin so that equal shapes compare equal. The packing search, the generator and the board's
// turns all take their turns from here.

#include <array>
#include <cstdint>
#include <vector>

#include "model/board_turn.h"

namespace vumo {

// A cube of a shape: 64 bits an axis, so that any int32 cell turns and shifts without overflow.
using ShapeCube = std::array<int64_t, 3>;
using CellShape = std::vector<ShapeCube>;

// The 24 turns of a cube (rotations), the identity first, each once: the board's turns
// (AllBoardTurns is this list).
const std::vector<BoardTurn>& CubeTurns();

// The 48 symmetries of a cube: the 24 turns, then each of them after the mirror i -> -i.
const std::vector<BoardTurn>& CubeSymmetries();

// True for the 24 mirrored symmetries (determinant -1).
bool Mirrors(const BoardTurn& m);

// m · c for each cube.
CellShape Transformed(const BoardTurn& m, const CellShape& shape);

// Moved so that each axis starts at 0, and sorted: shapes equal up to a shift compare equal.
CellShape Normalised(CellShape shape);

// The distinct normalised turns of a shape, sorted: the first names its shape up to a turn.
std::vector<CellShape> Orientations(const CellShape& shape);

// The shape of grid cells.
CellShape ShapeOf(const std::vector<GridCell>& cells);

}  // namespace vumo
