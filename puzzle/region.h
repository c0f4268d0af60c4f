#pragma once
// The puzzle's region (the cells its solution block fills) and where the current piece's cubes
// land in it, for hints: a piece may fit the region somewhere other than its own solution
// cells, as long as the pieces left can still fill the rest.

#include <cstdint>
#include <vector>

#include "model/model.h"
#include "puzzle/fit.h"

namespace vumo {

// The order the region's cell lists are kept in: by i, then j, then k.
bool CellLess(const GridCell& a, const GridCell& b);

// The union of the solution block's cells, sorted by CellLess, each cell once; empty without a
// block. The cells are as the block gives them, even outside the grid.
std::vector<GridCell> PuzzleRegion(const Scene& scene);

// The region cells a piece may still take: inside the grid (indices 0..N), not holding a ground
// cube (or anything else scene.grid holds) and not in taken, sorted by CellLess. taken: the
// cells the pieces already set fill, in any order, duplicates allowed; the game tracks them, so
// they need not be in scene.grid yet. It holds at most the scene's cubes.
std::vector<GridCell> FreeRegionCells(const Scene& scene, const std::vector<GridCell>& taken);

// Where one cube of the current piece lands in the board's own frame.
enum class CubeLanding : uint8_t {
    kBoard,       // on a ground cube or a cell a set piece takes
    kFreeSpace,   // anywhere else: outside the region, outside the grid, or off the cell centres
    kFreeRegion,  // on a free region cell
};

struct RegionFit {
    std::vector<CubeLanding> cubes;  // one per cube, in the order of PieceCells(piece)
    bool fits = false;            // the piece has cubes and they land on distinct free region cells
    std::vector<GridCell> cells;  // when it fits: the region cells its cubes land on
};

// Carries the piece's cells into the board's own frame by the board's turn and settled offset
// exactly as PieceFits does, and says where each cube lands. taken as for FreeRegionCells.
RegionFit FitInRegion(const Scene& scene, const std::vector<GridCell>& taken, const TStein& piece,
                      const BoardTurn& turn, const TVektor& offset);

}  // namespace vumo
