#pragma once
// The puzzle generator: from a level and a seed, a board with a cavity open to the viewer, cut
// into pieces of 2 to 6 cubes that fill it in exactly one way, the pieces starting turned above
// the board. The same level and seed always give the same puzzle, on every machine.

#include <cstdint>
#include <string>
#include <vector>

#include "measure.h"
#include "scenes.h"

namespace vumo::datagen {

// The levels the generator knows, 1 .. kGeneratorLevels: more pieces, larger grids, deeper
// cavities and more turned pieces as the level rises. The campaign draws on levels up to 12;
// levels 13 to 16 give 9 to 12 pieces.
inline constexpr int kGeneratorLevels = 16;
// The levels a campaign plan may ask for: the game's puzzles keep to 8 pieces.
inline constexpr int kCampaignLevels = 12;

// The candidates tried for one puzzle before the generator gives up on the seed.
inline constexpr int kMaxCandidates = 20000;

struct GeneratedPuzzle {
    PuzzleDef puzzle;
    PuzzleMeasure measure;
    int candidates = 0;  // tried before this one passed, this one included
};

// Whether some turn of the 24 but the identity maps the cells onto themselves after a shift.
// Such a turn carries every packing of a region into another (or onto itself), so the
// generator's cavities have none.
bool HasTurnSymmetry(const std::vector<GridCell>& cells);

// A puzzle of the level (1 .. kGeneratorLevels) from the seed, with the title given (or, when
// it is empty, one of the generator's names picked by the seed), written as file. It is kept
// only when the counter finds exactly one packing of its cavity, the solver sets every piece
// and the whole puzzle lies in the view window at its start. Throws VumoError for a level out
// of range or when no candidate of kMaxCandidates passes.
GeneratedPuzzle GeneratePuzzle(int level, uint64_t seed, const std::string& title,
                               const std::string& file, const PuzzleChecker& checker);

}  // namespace vumo::datagen
