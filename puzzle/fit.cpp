/*
 * Decides whether a piece lies over its solution cells for a given turn and offset of the board,
 * and finds the poses that would bring given cells together. Both compare sorted lists of cube
 * centres, so the order of the cubes plays no part. A pose means turn first, then shift.
 */
#include "puzzle/fit.h"

#include <algorithm>
#include <limits>

#include "model/matrix.h"
#include "model/numeric.h"
#include "puzzle/shape.h"

namespace vumo {

namespace {

bool InInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// The bake follows the turns made so far, so it multiplies from the left. The angles must be
// multiples of 90 degrees: at 45, an entry of 0.707 would round to 1 and leave no rotation.
BoardTurn AfterBake(const BoardTurn& turn, int32_t a, int32_t b, int32_t c) {
    // The very matrix the bake turns the triangles with, its entries rounded as the bake rounds
    // the coordinates it produces.
    const TMatrix m = BuildMatrix(StandardTrigTables(), a, b, c, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    BoardTurn bake{};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) bake[r][col] = RoundHalfEven(m.m[r][col]);
    }
    return TurnProduct(bake, turn);
}

const std::vector<BoardTurn>& AllBoardTurns() {
    return CubeTurns();
}

bool PieceFits(const Scene& scene, const TStein& piece, const BoardTurn& turn,
               const TVektor& offset) {
    const PieceSolution* solution = SolutionOf(scene, piece);
    if (!solution || (solution->prepared && !solution->matchesPiece)) return false;
    const BoardTurn back = InverseTurn(turn);
    std::vector<ModelPoint> carried;
    for (const TWuerfel* cube = piece.cubes; cube; cube = cube->next) {
        // An entry made by hand, not prepared, may still be far larger than the piece.
        if (carried.size() == solution->cells.size()) return false;
        const ModelPoint c = CellCentrePoint(cube->cell, scene.gridSize);
        carried.push_back(
            Turned(back, ModelPoint{c[0] - offset.x, c[1] - offset.y, c[2] - offset.z}));
    }
    // The loop stops a piece with too many cubes; this refuses one with too few.
    if (carried.size() != solution->cells.size()) return false;
    std::sort(carried.begin(), carried.end());
    return solution->prepared ? carried == solution->sortedCentres
                              : carried == SortedCentres(scene.gridSize, solution->cells);
}

std::vector<BoardPose> FittingPoses(int32_t gridSize, const std::vector<GridCell>& cells,
                                    const std::vector<GridCell>& target) {
    std::vector<BoardPose> poses;
    // The shift below reads the first point of both lists, so empty input must end here.
    if (cells.empty() || cells.size() != target.size()) return poses;
    const std::vector<ModelPoint> view = SortedCentres(gridSize, cells);
    const std::vector<ModelPoint> own = SortedCentres(gridSize, target);
    // A symmetric shape can match under several turns, and each gives its own pose.
    for (const BoardTurn& turn : AllBoardTurns()) {
        std::vector<ModelPoint> turned;
        turned.reserve(own.size());
        for (const ModelPoint& p : own) turned.push_back(Turned(turn, p));
        std::sort(turned.begin(), turned.end());
        // Sorting commutes with a shift, so the smallest points must meet.
        const ModelPoint shift{view[0][0] - turned[0][0], view[0][1] - turned[0][1],
                               view[0][2] - turned[0][2]};
        // With view[0] at (36, 0, 0) and turned[0] at (0, 0, 36) the shift is (36, 0, -36), and
        // the other pairs must differ by the same. The pose stores int32, so a turn whose shift is
        // out of that range is skipped.
        bool same = InInt32(shift[0]) && InInt32(shift[1]) && InInt32(shift[2]);
        for (size_t n = 0; same && n < view.size(); ++n) {
            same = view[n] == ModelPoint{turned[n][0] + shift[0], turned[n][1] + shift[1],
                                         turned[n][2] + shift[2]};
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
