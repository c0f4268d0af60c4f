#pragma once
// Puzzles: boards of ground stones with cavities, and the pieces that fill them. The samples
// are drawn as text in puzzles/ (drawing.h).

#include <string>
#include <vector>

namespace vumo::datagen {

// How one kind of cube side looks: a face template and its two colours (0xRRGGBB).
struct SideLook {
    std::string face;
    unsigned colour1 = 0;
    unsigned colour2 = 0;
};

// A ground stone: every cell of the board map that shows its symbol.
struct GroundStoneDef {
    char symbol = '#';
    std::string name;
    SideLook top, side, bottom;
};

// A piece: every cell of the board map that shows its letter (its place in the solution).
// It starts above the board, turned by quarterTurns quarter turns about axis ('x', 'y', 'z';
// 0 for none).
struct PieceDef {
    char letter = 'A';
    std::string name;
    SideLook look;
    char axis = 0;
    int quarterTurns = 0;
};

struct PuzzleDef {
    std::string file;  // "scene001.vum"
    std::string title;
    std::string difficulty;
    int gridSize = 4;
    // layers[0] is the bottom layer (j = 1). Each layer lists its rows from the far side
    // (k = N - 1) to the near side (k = 1); the characters of a row run along i = 1 .. N - 1.
    // '.' is empty, a symbol of a ground stone is ground, a letter is a piece's cavity.
    std::vector<std::vector<std::string>> layers;
    std::vector<GroundStoneDef> ground;
    std::vector<PieceDef> pieces;
    // Empty layers below the bottom layer: the board sits that many cubes higher, so that a
    // large board leaves the view window's bottom edge free at the start.
    int lift = 0;
};

struct Cell {
    int i = 0;
    int j = 0;
    int k = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Checks that the map is a sound puzzle: the right size, every ground cube within 1 .. N - 1,
// every piece in one connected part, no ground above a cavity, nothing hanging in the air.
// Throws VumoError naming the puzzle and the fault.
void ValidatePuzzle(const PuzzleDef& puzzle);

// The cells that show the symbol, bottom layer first, far row first, in order of i.
std::vector<Cell> CellsOf(const PuzzleDef& puzzle, char symbol);

// Where a piece starts: its solution cells turned as the piece says, then set down one layer
// above the board, centred over the middle of the grid.
std::vector<Cell> StartCells(const PuzzleDef& puzzle, const PieceDef& piece);

// The scene file text (CR LF line ends), with the solution block that gives every piece its
// cavity. With solved, every piece already sits in its cavity.
std::string SceneText(const PuzzleDef& puzzle, bool solved = false);

}  // namespace vumo::datagen
