/*
 * Pairs each entry of the solution block with a piece by position in the file, not by name. The
 * loader prepends pieces to scene.pieces, so the helpers turn list order back into file order.
 * PrepareSolution needs both pieces and block in place before it runs.
 */
#include "model/solution.h"

#include <algorithm>

namespace vumo {

std::vector<ModelPoint> SortedCentres(int32_t gridSize, const std::vector<GridCell>& cells) {
    std::vector<ModelPoint> points;
    points.reserve(cells.size());
    for (const GridCell& cell : cells) points.push_back(CellCentrePoint(cell, gridSize));
    // Sorted, so that the same cells listed in another order give an equal result.
    std::sort(points.begin(), points.end());
    return points;
}

int32_t PieceFileIndex(const Scene& scene, const TStein* piece) {
    int32_t count = 0, fromHead = -1;
    for (const TStein* s = scene.pieces; s; s = s->next, ++count) {
        if (s == piece) fromHead = count;
    }
    // The head was read last: of three pieces it has fromHead 0 and index 3 - 1 - 0 = 2.
    return fromHead < 0 ? -1 : count - 1 - fromHead;
}

std::vector<const TStein*> PiecesInFileOrder(const Scene& scene) {
    std::vector<const TStein*> pieces;
    for (const TStein* s = scene.pieces; s; s = s->next) pieces.push_back(s);
    std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

std::vector<GridCell> PieceCells(const TStein& piece) {
    std::vector<GridCell> cells;
    for (const TWuerfel* cube = piece.cubes; cube; cube = cube->next) cells.push_back(cube->cell);
    return cells;
}

const PieceSolution* SolutionOf(const Scene& scene, const TStein& piece) {
    if (!scene.solution) return nullptr;
    const int32_t index = PieceFileIndex(scene, &piece);
    // The block may hold fewer entries than the scene has pieces.
    if (index < 0 || static_cast<size_t>(index) >= scene.solution->pieces.size()) return nullptr;
    return &scene.solution->pieces[static_cast<size_t>(index)];
}

void PrepareSolution(Scene& scene) {
    if (!scene.solution) return;
    const std::vector<const TStein*> pieces = PiecesInFileOrder(scene);
    std::vector<PieceSolution>& entries = scene.solution->pieces;
    for (size_t n = 0; n < entries.size(); ++n) {
        PieceSolution& entry = entries[n];
        size_t cubes = 0;
        if (n < pieces.size()) {
            for (const TWuerfel* cube = pieces[n]->cubes; cube; cube = cube->next) ++cubes;
        }
        entry.prepared = true;
        // Only the counts are compared; an entry past the last piece never matches, even with no
        // cells.
        entry.matchesPiece = n < pieces.size() && cubes == entry.cells.size();
        entry.sortedCentres.clear();
        if (entry.matchesPiece) entry.sortedCentres = SortedCentres(scene.gridSize, entry.cells);
    }
}

}  // namespace vumo
