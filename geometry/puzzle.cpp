/*
 * Decides whether a piece, as turned and shifted in the view, fills the cells its solution names,
 * and finds the poses that would make two sets of cells meet. Cells become cube centres in 64-bit
 * model units, compared as sorted lists so that the order of the cubes does not matter. Solution
 * entries follow the file order of the pieces, while the scene's list runs the other way.
 * PrepareSolution stores the sorted centres that PieceFits compares against; an unprepared entry
 * is sorted during the call instead.
 */
#include "puzzle.h"

#include <algorithm>
#include <limits>

#include "matrix.h"
#include "numeric.h"

namespace vumo {

namespace {

constexpr int64_t kCubeEdge = 35;

using Point = std::array<int64_t, 3>;

// The centre of the cube at cell, in model units. The indices are taken as given: 64 bits hold
// any int32 index times 35.
Point Centre(int32_t gridSize, const GridCell& cell) {
    // k runs against the third axis, hence h - cell.k. With gridSize 9, h is 4 and cell (5, 4, 3)
    // has its centre at (35, 0, 35).
    const int64_t h = gridSize / 2;
    return {(cell.i - h) * kCubeEdge, (cell.j - h) * kCubeEdge, (h - cell.k) * kCubeEdge};
}

Point Apply(const BoardTurn& turn, const Point& v) {
    Point out{};
    for (int r = 0; r < 3; ++r) out[r] = turn[r][0] * v[0] + turn[r][1] * v[1] + turn[r][2] * v[2];
    return out;
}

// turn⁻¹ · v: a rotation's inverse is its transpose.
Point ApplyInverse(const BoardTurn& turn, const Point& v) {
    Point out{};
    for (int r = 0; r < 3; ++r) out[r] = turn[0][r] * v[0] + turn[1][r] * v[1] + turn[2][r] * v[2];
    return out;
}

std::vector<Point> SortedCentres(int32_t gridSize, const std::vector<GridCell>& cells) {
    std::vector<Point> points;
    points.reserve(cells.size());
    for (const GridCell& cell : cells) points.push_back(Centre(gridSize, cell));
    std::sort(points.begin(), points.end());
    return points;
}

BoardTurn Multiply(const BoardTurn& a, const BoardTurn& b) {
    BoardTurn out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    }
    return out;
}

bool InInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

BoardTurn IdentityTurn() {
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

BoardTurn AfterBake(const BoardTurn& turn, int32_t a, int32_t b, int32_t c) {
    // The very matrix the bake turns the triangles with, its entries rounded as the bake rounds
    // the coordinates it produces.
    const TMatrix m = BuildMatrix(StandardTrigTables(), a, b, c, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    BoardTurn bake{};
    for (int r = 0; r < 3; ++r) {
        // Only whole quarter turns survive this rounding: at 45 degrees 0.707 would become 1, and
        // the result would no longer be a rotation, which ApplyInverse relies on.
        for (int col = 0; col < 3; ++col) bake[r][col] = RoundHalfEven(m.m[r][col]);
    }
    // The new bake stands on the left, so it acts after the turns already made; swapped, it would
    // act before them and give another orientation.
    return Multiply(bake, turn);
}

const std::vector<BoardTurn>& AllBoardTurns() {
    static const std::vector<BoardTurn> turns = [] {
        std::vector<BoardTurn> all{IdentityTurn()};
        // The quarter turns about x and z reach all 24 turns of a cube.
        for (size_t n = 0; n < all.size(); ++n) {
            // Both neighbours are computed before the body appends, so a reallocation of the
            // vector cannot disturb them. The outer loop goes by index for the same reason, and
            // ends once no turn yields one that is not in the list yet.
            for (const BoardTurn& next :
                 {AfterBake(all[n], 90, 0, 0), AfterBake(all[n], 0, 0, 90)}) {
                if (std::find(all.begin(), all.end(), next) == all.end()) all.push_back(next);
            }
        }
        return all;
    }();
    return turns;
}

int32_t PieceFileIndex(const Scene& scene, const TStein* piece) {
    int32_t count = 0, fromHead = -1;
    for (const TStein* s = scene.pieces; s; s = s->next, ++count) {
        if (s == piece) fromHead = count;
    }
    // The walk goes on past the piece because the full count is needed: of three pieces, the head
    // is the last in the file, 3 - 1 - 0 = 2.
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
        // An entry without a piece of its number, or with another count of cubes, is marked here
        // so that PieceFits can refuse it before carrying any cube. The stored centres hold for
        // the present gridSize and cells; a change to either needs another call.
        entry.matchesPiece = n < pieces.size() && cubes == entry.cells.size();
        entry.sortedCentres.clear();
        if (entry.matchesPiece) entry.sortedCentres = SortedCentres(scene.gridSize, entry.cells);
    }
}

bool PieceFits(const Scene& scene, const TStein& piece, const BoardTurn& turn,
               const TVektor& offset) {
    const PieceSolution* solution = SolutionOf(scene, piece);
    if (!solution || (solution->prepared && !solution->matchesPiece)) return false;
    std::vector<Point> carried;
    for (const TWuerfel* cube = piece.cubes; cube; cube = cube->next) {
        // An entry made by hand, not prepared, may still be far larger than the piece.
        if (carried.size() == solution->cells.size()) return false;
        const Point c = Centre(scene.gridSize, cube->cell);
        // The view shows a solved point p at turn · p + offset, so the offset must come off before
        // the turn is undone. With no turn and offset (35, 0, 0), a cube at (70, 0, 0) is carried
        // back to (35, 0, 0).
        carried.push_back(ApplyInverse(turn, {c[0] - offset.x, c[1] - offset.y, c[2] - offset.z}));
    }
    if (carried.size() != solution->cells.size()) return false;
    std::sort(carried.begin(), carried.end());
    return solution->prepared ? carried == solution->sortedCentres
                              : carried == SortedCentres(scene.gridSize, solution->cells);
}

std::vector<BoardPose> FittingPoses(int32_t gridSize, const std::vector<GridCell>& cells,
                                    const std::vector<GridCell>& target) {
    std::vector<BoardPose> poses;
    // Empty input must leave here, since the shift below reads the first point of both lists.
    if (cells.empty() || cells.size() != target.size()) return poses;
    const std::vector<Point> view = SortedCentres(gridSize, cells);
    const std::vector<Point> own = SortedCentres(gridSize, target);
    // Each turn is tried on target, so a symmetric shape can give several poses; a single cube
    // fits under all of them.
    for (const BoardTurn& turn : AllBoardTurns()) {
        std::vector<Point> turned;
        turned.reserve(own.size());
        for (const Point& p : own) turned.push_back(Apply(turn, p));
        std::sort(turned.begin(), turned.end());
        // Sorting commutes with a shift, so the smallest points must meet.
        const Point shift{view[0][0] - turned[0][0], view[0][1] - turned[0][1],
                          view[0][2] - turned[0][2]};
        // The pose stores its shift as int32, so a wider one is dropped before the narrowing
        // casts.
        bool same = InInt32(shift[0]) && InInt32(shift[1]) && InInt32(shift[2]);
        for (size_t n = 0; same && n < view.size(); ++n) {
            same = view[n] ==
                   Point{turned[n][0] + shift[0], turned[n][1] + shift[1], turned[n][2] + shift[2]};
        }
        if (same) {
            poses.push_back({turn,
                             {static_cast<int32_t>(shift[0]), static_cast<int32_t>(shift[1]),
                              static_cast<int32_t>(shift[2])}});
        }
    }
    return poses;
}

}  // namespace vumo
