#pragma once
// Pieces set into the board: their cubes become cubes of the grid, and come out again.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "model/model.h"
#include "puzzle/fit.h"

namespace vumo {

// A piece set into the board. The grid holds copies of its cubes at cells, in the board's own
// frame; their triangles are stored like the board's, in the board's present coordinates.
struct SetPiece {
    const TStein* piece = nullptr;
    BoardTurn turnAtSet{};        // the board's turn when the piece was set
    std::vector<GridCell> cells;  // one per copied cube, in the order of cubes
    std::deque<TWuerfel> cubes;
    std::deque<TDreieck> triangles;
    int32_t triangleCount = 0;
};

// The board's own cell under the model point centre, for the board's turn and settled offset
// (model units); none when centre is not the centre of a cell.
std::optional<GridCell> BoardCellAt(const TVektor& centre, const BoardTurn& turn,
                                    const TVektor& offset, int32_t gridSize);

// The outward direction of each face slot in model space (index slot - 1).
inline constexpr std::array<TVektor, 6> kSlotDirection{{
    {0, 0, -1},  // kZMinus
    {1, 0, 0},   // kXPlus
    {0, 0, 1},   // kZPlus
    {-1, 0, 0},  // kXMinus
    {0, 1, 0},   // kYPlus
    {0, -1, 0},  // kYMinus
}};

// The face slot whose outward direction is turn * (the direction of slot).
FaceSlot TurnedSlot(const BoardTurn& turn, FaceSlot slot);

// Enters the piece's cubes into the grid where they lie over the board (turn and offset as for
// PieceFits), adds their triangles to the board's count and appends the record that takes them
// out again to set (records never move once appended: the grid points into them). Nothing
// changes and the result is false when a cube is not centred on a cell, lies outside the
// interior cells 1..N-1 or meets a cell that holds a cube already. The caller rebuilds the face
// lists.
bool SetIntoBoard(Scene& scene, const TStein& piece, const BoardTurn& turn, const TVektor& offset,
                  std::deque<SetPiece>& set);

// Takes the piece set last out of the grid again and drops its record; nothing when set is
// empty. The faces of neighbouring cubes that it hid missed the quarter turns the board made
// since; they are turned by them now (turn is the board's present turn). The caller rebuilds
// the face lists.
void TakeOutLast(Scene& scene, std::deque<SetPiece>& set, const BoardTurn& turn);

}  // namespace vumo
