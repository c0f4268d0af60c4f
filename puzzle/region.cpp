#include "puzzle/region.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

namespace vumo {
namespace {

// The board's own cell under the view cell of a piece's cube; none when the carried point is
// not a cell centre or lies outside the grid's indices 0..N.
std::optional<GridCell> CarriedCell(int32_t gridSize, const GridCell& cell, const BoardTurn& turn,
                                    const TVektor& offset) {
    // The arithmetic of PieceFits.
    const ModelPoint c = CellCentrePoint(cell, gridSize);
    const ModelPoint shifted{c[0] - offset.x, c[1] - offset.y, c[2] - offset.z};
    const std::optional<GridCell> own = CentreCell(Turned(InverseTurn(turn), shifted), gridSize);
    if (!own) return std::nullopt;
    for (const int32_t x : {own->i, own->j, own->k}) {
        if (x < 0 || x > gridSize) return std::nullopt;
    }
    return own;
}

bool InGrid(const Scene& scene, const GridCell& c) {
    const int32_t n = scene.gridSize;
    return c.i >= 0 && c.i <= n && c.j >= 0 && c.j <= n && c.k >= 0 && c.k <= n;
}

// Whether scene.grid holds a cube at c (a cell of the grid's indices 0..N). The extent is
// checked as well: a scene that failed to load may leave the grid empty.
bool GridHolds(const Scene& scene, const GridCell& c) {
    const int32_t e = scene.grid.extent;
    if (c.i >= e || c.j >= e || c.k >= e) return false;
    return scene.grid.At(c.i, c.j, c.k) != nullptr;
}

std::vector<GridCell> SortedUnique(std::vector<GridCell> cells) {
    std::sort(cells.begin(), cells.end(), CellLess);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

bool Contains(const std::vector<GridCell>& sorted, const GridCell& c) {
    return std::binary_search(sorted.begin(), sorted.end(), c, CellLess);
}

}  // namespace

bool CellLess(const GridCell& a, const GridCell& b) {
    return std::tie(a.i, a.j, a.k) < std::tie(b.i, b.j, b.k);
}

std::vector<GridCell> PuzzleRegion(const Scene& scene) {
    std::vector<GridCell> cells;
    if (!scene.solution) return cells;
    for (const PieceSolution& piece : scene.solution->pieces) {
        cells.insert(cells.end(), piece.cells.begin(), piece.cells.end());
    }
    return SortedUnique(std::move(cells));
}

std::vector<GridCell> FreeRegionCells(const Scene& scene, const std::vector<GridCell>& taken) {
    const std::vector<GridCell> takenSorted = SortedUnique(taken);
    std::vector<GridCell> free;
    for (const GridCell& c : PuzzleRegion(scene)) {
        if (InGrid(scene, c) && !GridHolds(scene, c) && !Contains(takenSorted, c)) {
            free.push_back(c);
        }
    }
    return free;
}

RegionFit FitInRegion(const Scene& scene, const std::vector<GridCell>& taken, const TStein& piece,
                      const BoardTurn& turn, const TVektor& offset) {
    const std::vector<GridCell> takenSorted = SortedUnique(taken);
    const std::vector<GridCell> free = FreeRegionCells(scene, taken);
    RegionFit fit;
    std::vector<GridCell> landed;
    for (const GridCell& cell : PieceCells(piece)) {
        const std::optional<GridCell> own = CarriedCell(scene.gridSize, cell, turn, offset);
        CubeLanding where = CubeLanding::kFreeSpace;
        if (own && (GridHolds(scene, *own) || Contains(takenSorted, *own))) {
            where = CubeLanding::kBoard;
        } else if (own && Contains(free, *own)) {
            where = CubeLanding::kFreeRegion;
            landed.push_back(*own);
        }
        fit.cubes.push_back(where);
    }
    // Two cubes of one cell (a faulty piece) would claim a region cell twice: no fit then.
    const size_t freeCubes = landed.size();
    fit.fits = !fit.cubes.empty() && freeCubes == fit.cubes.size() &&
               SortedUnique(landed).size() == freeCubes;
    if (fit.fits) fit.cells = std::move(landed);
    return fit;
}

}  // namespace vumo
