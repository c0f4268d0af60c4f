#pragma once
// Everything one puzzle's play holds, from its load to the next load: the board's turn, the
// pieces set, the fit, the timers of what shows for a while, the counts and the status line's
// facts. It is one value, made whole by each load (the first scene, F2, Page Down and Up, the
// list), so that nothing of one puzzle can carry over to the next.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/board_turn.h"
#include "model/model.h"
#include "puzzle/board_set.h"
#include "puzzle/region.h"

namespace vumo {

// The fit UpdateFit judged last and what it judged: it judges again only when the piece, the
// turn or the offset changes, so that a fit costs its piece's cubes once per settled move, never
// once per tick. Cleared whenever a piece is set or taken out.
struct FitJudgement {
    const TStein* piece = nullptr;
    BoardTurn turn = IdentityTurn();
    TVektor offset;
    RegionFit fit;          // where each cube landed, and whether the piece fits
    bool deadEnd = false;   // it fits, but set there it leaves no packing of the pieces left
    bool searched = false;  // the packing search answered (it may give up on a huge puzzle)
};

// The hint shown last: where its piece goes in a packing, in the board's own cells. It shows
// until the next key that changes the puzzle.
struct PuzzleHint {
    const TStein* piece = nullptr;
    std::vector<GridCell> cells;
};

struct PuzzleSession {
    std::string scenePath;                 // the file the scene came from
    BoardTurn boardTurn = IdentityTurn();  // the turns baked into the board so far
    std::deque<SetPiece> setPieces;        // in the order they were set
    bool fits = false;                     // the current piece fits (see UpdateFit)
    std::optional<FitJudgement> lastFit;
    // The set pieces leave no packing of the pieces not set (judged after each set and take
    // back; false when the search gave up).
    bool deadEnd = false;
    bool solvedShown = false;  // "Solved!" until the board next moves or turns
    int32_t flashTicks = 0;    // logic ticks the refused piece still flashes
    std::optional<PuzzleHint> hint;

    // What the status line tells.
    int32_t keysUsed = 0;             // keys that acted since the puzzle started
    int32_t hintsUsed = 0;            // hints shown since the puzzle started
    std::string notice;               // a passing line; empty for none
    int32_t noticeTicks = 0;          // logic ticks the notice still stays
    int32_t ticksWithoutFit = 0;      // logic ticks since the piece last fitted or a piece was set
    int32_t ticksSinceKey = 0;        // logic ticks since the last key
    std::deque<uint32_t> typedAhead;  // keys typed while the board moves, oldest first
    int32_t par = 0;                  // keys of SolvePuzzle; 0 when it finds none
    uint64_t hash = 0;                // ContentHash of the puzzle file
    int32_t number = 0;               // the puzzle's place in its folder, from 1; 0 unknown
    int32_t count = 0;                // the puzzles of its folder
    bool goalShown = false;           // the goal line stands until the first key acts
    bool solveRecorded = false;       // this solve is in progress already
};

}  // namespace vumo
