#pragma once
// The solution block's plain data: the pieces in file order, their cells, each piece's entry in
// the block and the sorted centres the fit compares with. The loader prepares the block with it.

#include <cstdint>
#include <vector>

#include "model/board_turn.h"
#include "model/model.h"

namespace vumo {

// The centres of the cells (board_turn.h), sorted: a shape's cells as points to compare.
std::vector<ModelPoint> SortedCentres(int32_t gridSize, const std::vector<GridCell>& cells);

// 0-based index of piece in file order (scene.pieces lists the last piece of the file first);
// -1 if absent.
int32_t PieceFileIndex(const Scene& scene, const TStein* piece);

// The pieces in file order.
std::vector<const TStein*> PiecesInFileOrder(const Scene& scene);

// The cells of the piece's cubes, as their cube lines give them (the order of its cube list).
std::vector<GridCell> PieceCells(const TStein& piece);

// The solution entry of the piece (none without a block or without an entry for it).
const PieceSolution* SolutionOf(const Scene& scene, const TStein& piece);

// Marks each solution entry of the scene (see PieceSolution): whether its cell count matches
// its piece's cubes, and the sorted centres of a matching one. The loader calls it.
void PrepareSolution(Scene& scene);

}  // namespace vumo
