#pragma once
// Exact-cover packing: fill a set of free region cells exactly with pieces, each piece in any
// of the 24 turns of a cube and any shift by whole cells. Hints search for one packing of the
// pieces not yet set; the scene checker counts the packings of a whole puzzle.
//
// A packing is the set of cells each piece takes. Pieces of the same shape (up to one of the 24
// turns; a mirror image is another shape) are interchangeable: packings that only swap them are
// one packing. The pieces of one shape form one kind with a count, so identical pieces are never
// tried in swapped order. Two searches give the same answers: the fast one over bit masks of the
// free cells (up to 128 of them; beyond, it is the other) and the plain reference, Algorithm X
// over dancing links. Counting also gives the packings up to the region's own symmetries.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"

namespace vumo {

// Limits of a problem, far above any puzzle the game holds (a few dozen cells), so that a
// hostile scene is refused rather than given unbounded memory: the link table stays within
// 16 MB; building it and searching take the bound's time (PackingBound).
inline constexpr int32_t kMaxPackingPieces = 64;
inline constexpr int32_t kMaxPackingCells = 4096;  // free cells
inline constexpr int32_t kMaxPieceCubes = 64;
// Placements times (cubes + 1): the size of the link table, 16 bytes a node.
inline constexpr int64_t kMaxPackingNodes = int64_t{1} << 20;

// One shape and the pieces of it.
struct PackingKind {
    std::vector<int32_t> pieces;  // indices into the problem's pieces, ascending
    int32_t cubes = 0;
};

// A problem ready to search. Placements are stored as rows: row r covers the cells
// rowCells[rowStart[r] .. rowStart[r + 1]) (indices into cells) with a piece of rowKind[r].
// A symmetry of the free cells (a turn, or a mirror image, and a shift that maps them onto
// themselves) that carries every packing into a packing: a mirror image only when each kind's
// mirror image is a kind with as many pieces.
struct PackingSymmetry {
    std::vector<int32_t> cellImage;  // per free cell, the free cell it goes to
    std::vector<int32_t> kindImage;  // per kind, the kind its pieces become
};

struct PackingProblem {
    int32_t gridSize = 0;
    std::vector<GridCell> cells;  // the free cells, sorted by CellLess, each once
    int32_t pieceCount = 0;
    std::vector<PackingKind> kinds;
    bool volumeMatches = false;  // the pieces' cubes add up to the free cells (else no packing)
    std::vector<int32_t> rowKind;
    std::vector<int32_t> rowStart{0};
    std::vector<uint16_t> rowCells;
    std::vector<PackingSymmetry> symmetries;  // the identity first
};

struct PackingBuild {
    std::optional<PackingProblem> problem;  // none when the input is refused or the bound ran out
    std::string error;                      // why there is none
    bool stopped = false;                   // the bound ended the build first: nothing is known
    uint64_t lookups = 0;                   // cube look-ups made building the placements
};

// What may end a build or a search early. The defaults bound nothing; the scene checker passes
// a deadline (for the build and the count alike), the game and the tests work budgets
// (deterministic).
struct PackingBound {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    uint64_t nodeBudget = UINT64_MAX;    // placements tried at most
    uint64_t lookupBudget = UINT64_MAX;  // cube look-ups building the placements at most

    static PackingBound Within(std::chrono::steady_clock::duration d) {
        return {std::chrono::steady_clock::now() + d, UINT64_MAX, UINT64_MAX};
    }
    static PackingBound Work(uint64_t lookups, uint64_t nodes) {
        return {std::chrono::steady_clock::time_point::max(), nodes, lookups};
    }
    static PackingBound Nodes(uint64_t budget) { return Work(UINT64_MAX, budget); }
};

// Builds the problem of filling freeCells (duplicates are dropped) with pieces (each its cubes'
// cells in any frame: only the shape counts). Refused: a grid size outside 1..kMaxGridSize, a free
// cell outside the indices 0..gridSize, more than 64 pieces or 4096 free cells, a piece with no
// cubes, more than 64 or two in one cell, and placements that need more than
// kMaxPackingNodes links. Pieces whose cubes do not add up to the free cells give a problem
// with no packing, without placements. Building the placements looks up each cube of each turn
// of each shape at each free cell (up to 64 x 24 x 4096 x 64 look-ups, seconds): the bound's
// look-up budget and deadline end it early, as stopped.
PackingBuild MakePackingProblem(int32_t gridSize, const std::vector<GridCell>& freeCells,
                                const std::vector<std::vector<GridCell>>& pieces,
                                const PackingBound& bound = {});

struct PackingFound {
    // For each piece (by its index in the problem) the cells it takes, sorted by CellLess; none
    // when the search found no packing.
    std::optional<std::vector<std::vector<GridCell>>> pieces;
    bool stopped = false;  // the bound ended the search first: none does not mean there is none
    uint64_t nodes = 0;    // placements tried
};

enum class PackingSearch {
    kFast,       // bit masks up to 128 free cells; symmetric packings counted once a class
    kReference,  // dancing links over every placement, every packing visited
};

// One packing of the problem. The first one found; which one depends only on the problem and
// the search.
PackingFound FindPacking(const PackingProblem& problem, const PackingBound& bound,
                         PackingSearch search = PackingSearch::kFast);

struct PackingCount {
    uint64_t count = 0;
    // The packings up to the problem's symmetries (exact when neither capped nor stopped).
    uint64_t distinct = 0;
    int32_t symmetryOrder = 1;  // how many symmetries the problem has, the identity included
    bool capped = false;        // the count reached the cap: there may be more
    bool stopped = false;       // the bound ended the search first: there may be more
    uint64_t nodes = 0;         // placements tried
};

inline constexpr uint64_t kDefaultPackingCap = 1000;

// Counts the distinct packings, up to cap (a cap of 0 counts nothing and says capped; a count
// that passes the cap is given as the cap). The fast search fixes one piece (alone of its kind
// and mapped to itself by every symmetry) to one placement of each class of placements the
// symmetries carry into each other, and weighs each packing it finds by the class's size: both
// counts stay exact.
PackingCount CountPackings(const PackingProblem& problem, const PackingBound& bound,
                           uint64_t cap = kDefaultPackingCap,
                           PackingSearch search = PackingSearch::kFast);

}  // namespace vumo
