#pragma once
// Puzzle play in pure geometry: the board's turn, where each piece belongs, and whether the
// current piece fits its place.
//
// With c the cell centres of board_turn.h: the current piece stays in the view at c(p) for its
// cells p. A board cube of own cell s is drawn at turn·c(s) + offset. The piece fits when
// { turn⁻¹·(c(p) - offset) : p } equals { c(s) : s one of its solution cells }.

#include <array>
#include <cstdint>
#include <vector>

#include "model/board_turn.h"
#include "model/model.h"
#include "model/solution.h"

namespace vumo {

// The turn after RotateAndCollectFaces(scene, trig, a, b, c, true) has baked a quarter turn
// (a, b, c each 0 or ±90, in whole degrees about x, y and z).
BoardTurn AfterBake(const BoardTurn& turn, int32_t a, int32_t b, int32_t c);

// The 24 turns of a cube, the identity first.
const std::vector<BoardTurn>& AllBoardTurns();

// True when the piece's cells, carried into the board's own frame by the board's turn and
// offset (the settled offset, model units, multiples of 35), are exactly its solution cells.
// False without a solution block or without a block entry for the piece, and at once for an
// entry whose cell count is not the piece's cube count. Costs O(piece cubes) with a prepared
// entry, whatever the size of the entry.
bool PieceFits(const Scene& scene, const TStein& piece, const BoardTurn& turn,
               const TVektor& offset);

// A settled state of the board: its turn and its offset.
struct BoardPose {
    BoardTurn turn = IdentityTurn();
    TVektor offset;
    friend bool operator==(const BoardPose&, const BoardPose&) = default;
};

// Every pose of the board in which cells (a piece's, in the view) lie exactly on target (its
// solution cells, in the board's own indices), one per turn that admits one, in the order of
// AllBoardTurns. Empty when the shapes differ or an offset would leave the int32 range. The
// offsets are whole multiples of 35.
std::vector<BoardPose> FittingPoses(int32_t gridSize, const std::vector<GridCell>& cells,
                                    const std::vector<GridCell>& target);

}  // namespace vumo
