/*
 * Turns a puzzle drawn as layers of text into the text of a scene file, and refuses a drawing that
 * breaks the rules. SceneText drives the rest: it validates first, because the map lookup relies
 * on correct row lengths, then writes ground, pieces, solution and title in that order. A piece's
 * start comes from its solution cells, turned and shifted. Faults surface as a VumoError that
 * opens with the puzzle's file name.
 */
#include "scenes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "model/errors.h"
#include "text_file.h"

namespace vumo::datagen {
namespace {

// Indices count from 1 and rows are stored far side first, so with gridSize 4 (size 3) k = 3 reads
// row 0 and k = 1 reads row 2. Positions outside the grid or above the top layer read as empty,
// but row lengths are not checked here, so the size checks of ValidatePuzzle must come first.
char At(const PuzzleDef& p, int i, int j, int k) {
    const int size = p.gridSize - 1;
    if (i < 1 || i > size || j < 1 || k < 1 || k > size) return '.';
    if (j > static_cast<int>(p.layers.size())) return '.';
    return p.layers[j - 1][size - k][i - 1];
}

bool IsGround(const PuzzleDef& p, char c) {
    return std::any_of(p.ground.begin(), p.ground.end(),
                       [c](const GroundStoneDef& g) { return g.symbol == c; });
}

[[noreturn]] void Fail(const PuzzleDef& p, const std::string& what) {
    throw VumoError(p.file + ": " + what);
}

std::string CellText(const Cell& c) {
    return "(" + std::to_string(c.i) + ", " + std::to_string(c.j) + ", " + std::to_string(c.k) +
           ")";
}

// Quarter turns about one axis through the origin, on grid indices.
Cell Turn(Cell c, char axis) {
    // The results can be zero or negative: (1, 1, 2) about 'y' gives (2, 1, -1). StartCells shifts
    // them afterwards.
    switch (axis) {
        case 'x':
            return Cell{c.i, c.k, -c.j};
        case 'y':
            return Cell{c.k, c.j, -c.i};
        default:
            return Cell{c.j, -c.i, c.k};
    }
}

std::string Hex(unsigned colour) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06X", colour & 0xFFFFFFu);
    return buffer;
}

std::string SideText(const SideLook& look) {
    return look.face + "," + Hex(look.colour1) + "," + Hex(look.colour2);
}

// One cube line: indices, then the sides in file order -x, +x, +y, -y, -z, +z.
std::string CubeLine(const Cell& c, const SideLook& top, const SideLook& side,
                     const SideLook& bottom) {
    return std::to_string(c.i) + "," + std::to_string(c.j) + "," + std::to_string(c.k) + "," +
           SideText(side) + "," + SideText(side) + "," + SideText(top) + "," + SideText(bottom) +
           "," + SideText(side) + "," + SideText(side);
}

int Height(const PuzzleDef& p) {
    int top = 0;
    const int size = p.gridSize - 1;
    // j only rises, so the last filled cell found gives the highest filled layer. Cavity cells
    // count as well as ground; blank layers on top do not.
    for (int j = 1; j <= static_cast<int>(p.layers.size()); ++j)
        for (int k = 1; k <= size; ++k)
            for (int i = 1; i <= size; ++i)
                if (At(p, i, j, k) != '.') top = j;
    return top;
}

}  // namespace

std::vector<Cell> CellsOf(const PuzzleDef& puzzle, char symbol) {
    std::vector<Cell> cells;
    const int size = puzzle.gridSize - 1;
    for (int j = 1; j <= static_cast<int>(puzzle.layers.size()); ++j)
        for (int k = size; k >= 1; --k)
            for (int i = 1; i <= size; ++i)
                if (At(puzzle, i, j, k) == symbol) cells.push_back(Cell{i, j, k});
    return cells;
}

void ValidatePuzzle(const PuzzleDef& p) {
    const int size = p.gridSize - 1;
    if (size < 1) Fail(p, "grid too small");
    if (static_cast<int>(p.layers.size()) > size) Fail(p, "more layers than the grid holds");
    // These shape checks must pass before the first call of At, which would otherwise index past a
    // short row.
    for (const auto& layer : p.layers) {
        if (static_cast<int>(layer.size()) != size) Fail(p, "a layer has the wrong number of rows");
        for (const auto& row : layer) {
            if (static_cast<int>(row.size()) != size)
                Fail(p, "row \"" + row + "\" has the wrong length");
        }
    }
    for (int j = 1; j <= static_cast<int>(p.layers.size()); ++j) {
        for (int k = 1; k <= size; ++k) {
            for (int i = 1; i <= size; ++i) {
                const char c = At(p, i, j, k);
                const Cell cell{i, j, k};
                if (c == '.') continue;
                const bool ground = IsGround(p, c);
                const bool piece = std::any_of(p.pieces.begin(), p.pieces.end(),
                                               [c](const PieceDef& d) { return d.letter == c; });
                if (!ground && !piece) Fail(p, "unknown symbol '" + std::string(1, c) + "'");
                // Testing only the cell directly below is enough: every filled cell gets the same
                // test, so each column is filled down to layer 1.
                if (j > 1 && At(p, i, j - 1, k) == '.')
                    Fail(p, "cell " + CellText(cell) + " hangs in the air");
                if (piece) {
                    // Looks at all layers above, not just the next, so ground is caught even with
                    // another piece's cell in between.
                    for (int above = j + 1; above <= static_cast<int>(p.layers.size()); ++above) {
                        if (IsGround(p, At(p, i, above, k)))
                            Fail(p, "ground stands above the cavity at " + CellText(cell));
                    }
                }
            }
        }
    }
    for (const auto& piece : p.pieces) {
        const auto cells = CellsOf(p, piece.letter);
        if (cells.empty()) Fail(p, "piece " + piece.name + " has no cells");
        // Flood fill from the first cell along the six neighbours.
        std::vector<Cell> reached{cells.front()};
        // reached is list and queue at once: it grows while n walks it. r is taken anew for each
        // candidate because push_back may move the elements.
        for (size_t n = 0; n < reached.size(); ++n) {
            for (const auto& other : cells) {
                const Cell& r = reached[n];
                const int distance =
                    std::abs(r.i - other.i) + std::abs(r.j - other.j) + std::abs(r.k - other.k);
                if (distance == 1 &&
                    std::find(reached.begin(), reached.end(), other) == reached.end())
                    reached.push_back(other);
            }
        }
        // Only cells of the piece enter reached, and none twice, so equal counts mean that every
        // cell was reached.
        if (reached.size() != cells.size()) Fail(p, "piece " + piece.name + " falls apart");
    }
}

std::vector<Cell> StartCells(const PuzzleDef& puzzle, const PieceDef& piece) {
    auto cells = CellsOf(puzzle, piece.letter);
    for (auto& c : cells) {
        for (int q = 0; q < piece.quarterTurns; ++q) c = Turn(c, piece.axis);
    }
    // front() needs at least one cell, which ValidatePuzzle ensures for every piece.
    Cell low = cells.front();
    Cell high = cells.front();
    for (const auto& c : cells) {
        low = Cell{std::min(low.i, c.i), std::min(low.j, c.j), std::min(low.k, c.k)};
        high = Cell{std::max(high.i, c.i), std::max(high.j, c.j), std::max(high.k, c.k)};
    }
    const int centre = puzzle.gridSize / 2;
    // Halves are cut toward zero, so for an even width the sign matters: with gridSize 4, columns
    // 1 and 2 move to 2 and 3, but turned columns -2 and -1 move to 1 and 2.
    const int di = centre - (low.i + high.i) / 2;
    const int dk = centre - (low.k + high.k) / 2;
    // The lowest cube goes one layer above the highest filled one: with a height of 2 and low.j =
    // -3, dj is 6 and the piece's bottom lands on layer 3.
    const int dj = Height(puzzle) + 1 - low.j;
    for (auto& c : cells) c = Cell{c.i + di, c.j + dj, c.k + dk};
    return cells;
}

std::string SceneText(const PuzzleDef& puzzle, bool solved) {
    ValidatePuzzle(puzzle);
    // Every cell a file names, raised by the puzzle's lift.
    const auto lifted = [&puzzle](std::vector<Cell> cells) {
        // A raised cell may reach j = gridSize, one layer above the highest the map can hold; the
        // message shows the cell as already raised.
        for (Cell& c : cells) {
            c.j += puzzle.lift;
            if (c.j > puzzle.gridSize)
                Fail(puzzle, "the lift raises " + CellText(c) + " off the grid");
        }
        return cells;
    };
    CrLfText out;
    out.Line("spielraumgroesse," + std::to_string(puzzle.gridSize));
    out.Line("grundsteine," + std::to_string(puzzle.ground.size()));
    for (const auto& stone : puzzle.ground) {
        const auto cells = lifted(CellsOf(puzzle, stone.symbol));
        out.Line(stone.name + "," + std::to_string(cells.size()));
        for (const auto& c : cells) out.Line(CubeLine(c, stone.top, stone.side, stone.bottom));
    }
    out.Line("spielsteine," + std::to_string(puzzle.pieces.size()));
    for (const auto& piece : puzzle.pieces) {
        // solved changes this block only; the solution block below is the same either way.
        const auto cells =
            lifted(solved ? CellsOf(puzzle, piece.letter) : StartCells(puzzle, piece));
        out.Line(piece.name + "," + std::to_string(cells.size()));
        for (const auto& c : cells) out.Line(CubeLine(c, piece.look, piece.look, piece.look));
    }
    // Where each piece belongs: its cavity, in the board's own indices.
    out.Line("loesung," + std::to_string(puzzle.pieces.size()));
    for (const auto& piece : puzzle.pieces) {
        const auto cells = lifted(CellsOf(puzzle, piece.letter));
        out.Line(piece.name + "," + std::to_string(cells.size()));
        for (const auto& c : cells) {
            out.Line(std::to_string(c.i) + "," + std::to_string(c.j) + "," + std::to_string(c.k));
        }
    }
    // The title the status line and the puzzle list show.
    out.Line("titel," + puzzle.title);
    return out.Str();
}

}  // namespace vumo::datagen
