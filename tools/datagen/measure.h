#pragma once
// What makes a puzzle hard, and the checks every campaign puzzle passes: one packing of its
// cavity, keys that solve it, and a start that lies wholly in the view window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/packing.h"
#include "scenes.h"

namespace vumo::datagen {

// The most placements the counter tries for one puzzle: far more than any campaign puzzle needs
// (a few thousand), and a bound that never depends on the machine's speed.
inline constexpr uint64_t kCountNodeBudget = 20'000'000;

struct PuzzleMeasure {
    int pieces = 0;
    int cubes = 0;     // the pieces' cubes: the cavity's cells
    int turnKeys = 0;  // turn keys among the solution's keys, one a quarter turn
    int par = 0;       // the solution's keys, Space and "n" included
    uint64_t packings = 0;
    bool packingsCapped = false;  // at least kDefaultPackingCap packings
    uint64_t searchNodes = 0;     // placements the counter tries to count every packing
    int difficulty = 0;           // Difficulty() of the above
};

// The difficulty of a puzzle: 10 a piece, 1 a cube, 5 a turn key of the solution, and 10 for
// every tenfold of the exact-cover search that counts its packings (10 log10 of the placements
// it tries, rounded down). A piece weighs most: each one is another choice of place and turn.
int Difficulty(int pieces, int cubes, int turnKeys, uint64_t searchNodes);

// Loads, solves, counts and draws puzzles with the game's own code, the face library of
// FaceTemplates() and the starry sky of the sample data.
class PuzzleChecker {
  public:
    PuzzleChecker();
    ~PuzzleChecker();
    PuzzleChecker(const PuzzleChecker&) = delete;
    PuzzleChecker& operator=(const PuzzleChecker&) = delete;

    // The packings of the cavity (every piece letter's cells) by all the pieces, up to cap,
    // within kCountNodeBudget placements, by the search given.
    PackingCount CountCavity(const PuzzleDef& puzzle, uint64_t cap,
                             PackingSearch search = PackingSearch::kFast) const;

    // The keys that solve the puzzle from its start, as vumo-check --solve finds them; none when
    // the solver finds none.
    std::optional<std::string> SolutionKeys(const PuzzleDef& puzzle) const;

    // Whether the puzzle lies wholly in the view window at its start, with each of its pieces
    // current in turn: nothing drawn on the window's outermost rows and columns nor under the
    // status line.
    bool StartsInView(const PuzzleDef& puzzle) const;
    // The same for the scene file text, which name names in messages; throws the loader's
    // VumoError when the game does not load it.
    bool StartsInView(const std::string& name, const std::string& sceneText) const;

    // Everything above for a puzzle that loads and solves; throws VumoError naming the puzzle
    // when it does not.
    PuzzleMeasure Measure(const PuzzleDef& puzzle) const;

  private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};

// The cells of every piece letter, and each piece's own cells, as the counter takes them.
std::vector<GridCell> CavityCells(const PuzzleDef& puzzle);

}  // namespace vumo::datagen
