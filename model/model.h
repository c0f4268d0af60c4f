#pragma once
// The records of a scene: triangles, cube faces, cubes, stones and the grid, and the scene
// that owns them. Records link to each other through plain pointers (they only look); the
// stores of a Scene or a FaceLibrary own them. A std::deque never moves what it holds, so the
// links stay valid while records are added.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vumo {

// Model space: a cube's edge is 35 units, and each of its faces lies 17 units from its centre.
inline constexpr int32_t kCubeEdge = 35;
inline constexpr int32_t kSideDistance = 17;

struct TVektor {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    friend bool operator==(const TVektor&, const TVektor&) = default;
};

// Grid indices (first, second, third: x, y, z) of a cell.
struct GridCell {
    int32_t i = 0, j = 0, k = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// A triangle without its link: the form a draw-list entry has.
struct TDrawEntry {
    TVektor p1, p2, p3;
    TVektor normal1, normal2, normal3;
    TVektor faceNormal;
    uint8_t red = 0;    // 0..31
    uint8_t green = 0;  // 0..63
    uint8_t blue = 0;   // 0..31
    uint8_t slot = 0;   // colour slot 1 or 2 (template triangles only)
    uint8_t translucent = 0;
};

// A triangle of a list: a template triangle, or a scene triangle of a cube face.
struct TDreieck : TDrawEntry {
    TDreieck* next = nullptr;
};

// One face of a cube.
struct TWSeite {
    TDreieck* triangles = nullptr;
    std::string name;  // template name as written in the scene file
};

// The six face slots, numbered as the file formats and the grid walk number them.
enum FaceSlot : int { kZMinus = 1, kXPlus = 2, kZPlus = 3, kXMinus = 4, kYPlus = 5, kYMinus = 6 };

struct TWuerfel {
    std::string name;              // name of the stone it belongs to
    GridCell cell;                 // the indices from its cube line, as stored (low 16 bits)
    std::array<TWSeite, 6> faces;  // slots 1..6: zMinus, xPlus, zPlus, xMinus, yPlus, yMinus
    TWuerfel* next = nullptr;
    TWuerfel* prev = nullptr;

    TWSeite& Face(FaceSlot slot) { return faces[slot - 1]; }
    const TWSeite& Face(FaceSlot slot) const { return faces[slot - 1]; }
};

struct TStein {
    TWuerfel* cubes = nullptr;
    int32_t triangleCount = 0;
    TStein* next = nullptr;
    TStein* prev = nullptr;
    std::string name;  // from the stone's header line; kept even when it has no cubes
};

// The grid: (N + 1)^3 cells indexed [i][j][k], each the ground-stone cube placed there or none.
// The cells lie with i varying fastest, then j, then k: the order the face-list walk visits
// them in, so that the walk reads memory in sequence.
struct TGitter {
    int32_t extent = 0;  // N + 1 cells per dimension; 0 before the first load
    std::vector<TWuerfel*> cells;

    bool Empty() const { return cells.empty(); }
    static size_t Index(int32_t extent, int32_t i, int32_t j, int32_t k) {
        return (static_cast<size_t>(k) * static_cast<size_t>(extent) + static_cast<size_t>(j)) *
                   static_cast<size_t>(extent) +
               static_cast<size_t>(i);
    }
    TWuerfel*& At(int32_t i, int32_t j, int32_t k) { return cells[Index(extent, i, j, k)]; }
    TWuerfel* At(int32_t i, int32_t j, int32_t k) const { return cells[Index(extent, i, j, k)]; }
};

// Where one piece belongs when the puzzle is solved: the cells, in the board's own indices,
// that its cubes fill. line: the block's header line in the file.
struct PieceSolution {
    std::string name;
    int32_t line = 0;
    std::vector<GridCell> cells;
    // Worked out once when the scene loads (PrepareSolution), because the game judges the fit
    // after every settled move: whether the entry has as many cells as its piece has cubes (an
    // entry that has not never fits), and the centres of its cells, sorted.
    bool prepared = false;
    bool matchesPiece = false;
    std::vector<std::array<int64_t, 3>> sortedCentres{};
};

// The optional solution block after the last piece block. The i-th entry belongs to the i-th
// piece block of the file. line: the line of its "loesung" keyword.
struct SceneSolution {
    int32_t line = 0;
    std::vector<PieceSolution> pieces;
};

// Everything one loaded scene consists of, with the face lists built for the current piece.
struct Scene {
    uint16_t gridSize = 0;
    TGitter grid;
    TStein* groundStones = nullptr;
    TStein* pieces = nullptr;
    TStein* currentPiece = nullptr;
    TWuerfel* currentCubes = nullptr;
    int32_t groundTriangleCount = 0;
    int32_t pieceTriangleCount = 0;
    std::optional<SceneSolution>
        solution;  // none when the file has no block (or an unreadable one)
    // The "titel" line right after a solution block that was read; none without one.
    std::optional<std::string> title;

    std::vector<TDreieck*> gridFaceList;
    int32_t gridFaceCount = 0;
    std::vector<TDreieck*> pieceFaceList;
    int32_t pieceFaceCount = 0;

    // Owners of the records the lists above link.
    std::deque<TDreieck> triangleStore;
    std::deque<TWuerfel> cubeStore;
    std::deque<TStein> stoneStore;
};

// Releases the stones, cubes and triangles and the grid. The face lists, their counts and
// currentPiece are left for the loader and the game setup to set again.
void FreeScene(Scene& scene);

}  // namespace vumo
