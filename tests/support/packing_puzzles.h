#pragma once
// Classic packing puzzles with published counts, for the tests and the benchmarks: the Soma
// cube and the twelve pentominoes in boxes.

#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"

namespace vumo::testing {

using PieceCells = std::vector<GridCell>;

// The cells of an ni x nj x nk box with its low corner at (i, j, k).
inline std::vector<GridCell> BoxCells(int i, int j, int k, int ni, int nj, int nk) {
    std::vector<GridCell> cells;
    for (int a = 0; a < ni; ++a) {
        for (int b = 0; b < nj; ++b) {
            for (int c = 0; c < nk; ++c) cells.push_back({i + a, j + b, k + c});
        }
    }
    return cells;
}

// The seven Soma pieces: the L tromino and the six tetracubes that are not straight or square.
// The three that leave the plane put a cube above the corner or above one of its two ends;
// the two ends give mirror images.
inline std::vector<PieceCells> SomaPieces() {
    return {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},             // V
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},  // L
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}},  // T
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}},  // S
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // branch
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}},  // screw
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}},  // its mirror image
    };
}

// The twelve pentominoes, flat in i and j; in space each is its own mirror image.
inline std::vector<PieceCells> Pentominoes() {
    const char* const rows[12][3] = {
        {"#####", "", ""},    // I
        {"####", "#", ""},    // L
        {"####", " #", ""},   // Y
        {"###", "  ##", ""},  // N
        {"###", "##", ""},    // P
        {"###", "# #", ""},   // U
        {"###", " #", " #"},  // T
        {"#", "#", "###"},    // V
        {"#", "##", " ##"},   // W
        {" #", "###", " #"},  // X
        {" ##", "##", " #"},  // F
        {"##", " #", " ##"},  // Z
    };
    std::vector<PieceCells> pieces;
    for (const auto& piece : rows) {
        PieceCells cells;
        for (int j = 0; j < 3; ++j) {
            const std::string row = piece[j];
            for (int i = 0; i < static_cast<int>(row.size()); ++i) {
                if (row[static_cast<size_t>(i)] == '#') cells.push_back({i, j, 0});
            }
        }
        pieces.push_back(std::move(cells));
    }
    return pieces;
}

// A puzzle of the pieces in a box at 1,1,1 of a grid large enough, and its published counts:
// all packings, and up to the box's symmetries.
struct ClassicPacking {
    const char* name;
    int gridSize;
    std::vector<GridCell> region;
    std::vector<PieceCells> pieces;
    uint64_t packings;
    uint64_t distinct;
    int32_t symmetries;
};

inline ClassicPacking SomaCube() {
    return {"soma", 4, BoxCells(1, 1, 1, 3, 3, 3), SomaPieces(), 11520, 240, 48};
}

inline ClassicPacking PentominoBox(int ni, int nj, int nk, uint64_t packings, uint64_t distinct) {
    return {"pentominoes", 11, BoxCells(1, 1, 1, ni, nj, nk), Pentominoes(), packings, distinct, 8};
}

// 2x3x10: 12 up to symmetry; 2x5x6: 264; 3x4x5: 3940 (a benchmark: minutes with a plain search).
inline ClassicPacking Pentominoes2x3x10() {
    return PentominoBox(2, 3, 10, 96, 12);
}
inline ClassicPacking Pentominoes2x5x6() {
    return PentominoBox(2, 5, 6, 2112, 264);
}
inline ClassicPacking Pentominoes3x4x5() {
    return PentominoBox(3, 4, 5, 31520, 3940);
}

}  // namespace vumo::testing
