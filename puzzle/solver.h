#pragma once
// The keys that solve a puzzle: from the start of a scene, the game's own turn, move,
// next-piece and set keys that set every piece in the place its solution block gives it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/model.h"
#include "puzzle/board_keys.h"
#include "puzzle/fit.h"

namespace vumo {

// The board's pose after the settled turn or move of key.
BoardPose AfterKey(const BoardPose& pose, const BoardKey& key);

// The fewest turn keys that take the board's turn from one turn to another (empty when equal).
std::string TurnKeysBetween(const BoardTurn& from, const BoardTurn& to);

// The most pieces SolvePuzzle takes on: far above any real puzzle (the samples have at most six),
// while its cost, which grows with the square of the pieces, stays at a few milliseconds.
inline constexpr size_t kMaxSolvedPieces = 100;

// Why SolvePuzzle would refuse the scene as no puzzle, or none when it takes it on: more pieces
// than kMaxSolvedPieces, a piece without a cube (it has no place to reach), or a piece cube
// outside the grid's indices 0 to N (its place lies beyond any board, and the moves to it run
// into the thousands).
std::optional<std::string> SolveRefusal(const Scene& scene);

// A key sequence from the start of the scene (the last piece of the file current, the board
// unturned and unmoved) that sets every piece: for each piece "n" until it is current, the
// fewest turn keys to the turn of its pose, then the fewest move keys to its offset, then
// kSetKey. The pieces are taken cheapest first (fewest keys to set next, ties in "n" order),
// the board keeping its turn and offset from one to the next. After a set the next unset piece
// in "n" order is current. None when the scene has no solution block, SolveRefusal refuses it,
// or some piece has no pose in which it fits.
std::optional<std::string> SolvePuzzle(const Scene& scene);

}  // namespace vumo
