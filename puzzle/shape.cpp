/*
 * Builds the turn and symmetry tables of a cube, each once on first use and shared by const
 * reference, and brings shapes into a comparable form. Orientations runs a shape through each
 * turn, normalises the results and drops repeats, so shapes that differ only by a shift or a turn
 * give equal lists.
 */
#include "puzzle/shape.h"

#include <algorithm>

#include "puzzle/fit.h"

namespace vumo {

const std::vector<BoardTurn>& CubeTurns() {
    static const std::vector<BoardTurn> turns = [] {
        std::vector<BoardTurn> all{IdentityTurn()};
        // The board's own quarter turns about x and z reach all 24, in the order the board
        // meets them.
        for (size_t n = 0; n < all.size(); ++n) {
            // The list grows while it is walked, hence the index: push_back may move the elements,
            // which would break an iterator.
            for (const BoardTurn& next :
                 {AfterBake(all[n], 90, 0, 0), AfterBake(all[n], 0, 0, 90)}) {
                if (std::find(all.begin(), all.end(), next) == all.end()) all.push_back(next);
            }
        }
        return all;
    }();
    return turns;
}

const std::vector<BoardTurn>& CubeSymmetries() {
    static const std::vector<BoardTurn> all = [] {
        std::vector<BoardTurn> out = CubeTurns();
        const BoardTurn mirror{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        // Appended in the order of CubeTurns, so the mirrored partner of turn n stands at n + 24.
        for (const BoardTurn& t : CubeTurns()) out.push_back(TurnProduct(t, mirror));
        return out;
    }();
    return all;
}

bool Mirrors(const BoardTurn& m) {
    const int64_t det = int64_t{m[0][0]} * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                        int64_t{m[0][1]} * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                        int64_t{m[0][2]} * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det < 0;
}

CellShape Transformed(const BoardTurn& m, const CellShape& shape) {
    CellShape out;
    out.reserve(shape.size());
    for (const ShapeCube& c : shape) out.push_back(Turned(m, ModelPoint{c[0], c[1], c[2]}));
    return out;
}

CellShape Normalised(CellShape shape) {
    if (shape.empty()) return shape;
    // Starting from a real cube needs a non-empty shape. Cubes (2,5,1) and (1,5,1) have the low
    // corner (1,5,1) and become (0,0,0) and (1,0,0) after sorting.
    ShapeCube low = shape.front();
    for (const ShapeCube& c : shape) {
        for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], c[a]);
    }
    for (ShapeCube& c : shape) {
        for (int a = 0; a < 3; ++a) c[a] -= low[a];
    }
    std::sort(shape.begin(), shape.end());
    return shape;
}

std::vector<CellShape> Orientations(const CellShape& shape) {
    std::vector<CellShape> all;
    for (const BoardTurn& t : CubeTurns()) all.push_back(Normalised(Transformed(t, shape)));
    std::sort(all.begin(), all.end());
    // unique drops only neighbouring repeats, so the sort must come first. A single cube ends with
    // one orientation, a straight row of three with three.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

CellShape ShapeOf(const std::vector<GridCell>& cells) {
    CellShape shape;
    shape.reserve(cells.size());
    for (const GridCell& c : cells) shape.push_back({c.i, c.j, c.k});
    return shape;
}

}  // namespace vumo
