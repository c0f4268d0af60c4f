#pragma once
// A puzzle within the packing limits whose placements take seconds to build without a bound:
// 64 pieces, each a 4x4x4 block less 5 cells (each piece its own shape), filling a 16^3 box less
// those cells, piece n in the n-th 4x4x4 block.

#include <algorithm>
#include <vector>

#include "model/model.h"

namespace vumo::testing {

inline constexpr int kLargePackingGrid = 16;

// Each piece's cells, in its block of the box.
inline std::vector<std::vector<GridCell>> LargePackingPieces() {
    std::vector<std::vector<GridCell>> pieces;
    for (int n = 0; n < 64; ++n) {
        // The missing cells: a corner, three beside it and one that tells the pieces apart.
        const std::vector<GridCell> missing{
            {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {n % 4, 1 + n / 16, (n / 4) % 4}};
        const GridCell at{4 * (n % 4), 4 * ((n / 4) % 4), 4 * (n / 16)};
        std::vector<GridCell> piece;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                for (int k = 0; k < 4; ++k) {
                    const GridCell c{i, j, k};
                    if (std::find(missing.begin(), missing.end(), c) != missing.end()) continue;
                    piece.push_back({at.i + i, at.j + j, at.k + k});
                }
            }
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace vumo::testing
