/*
 * Applies whole-number board turns to points and converts between grid cells and their centres in
 * model space. CellCentrePoint works in 64 bits and CellCentre narrows its result for TVektor
 * users; CentreCell undoes CellCentrePoint, provided both are given the same gridSize. With no
 * rounding involved, turning a point and then applying InverseTurn gives back the same point.
 */
#include "model/board_turn.h"

#include <limits>

namespace vumo {

BoardTurn IdentityTurn() {
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

BoardTurn TurnProduct(const BoardTurn& a, const BoardTurn& b) {
    BoardTurn out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    }
    return out;
}

BoardTurn InverseTurn(const BoardTurn& turn) {
    BoardTurn t{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) t[r][c] = turn[c][r];
    }
    return t;
}

ModelPoint Turned(const BoardTurn& turn, const ModelPoint& v) {
    ModelPoint out{};
    for (int r = 0; r < 3; ++r) out[r] = turn[r][0] * v[0] + turn[r][1] * v[1] + turn[r][2] * v[2];
    return out;
}

TVektor Turned(const BoardTurn& turn, const TVektor& v) {
    return {turn[0][0] * v.x + turn[0][1] * v.y + turn[0][2] * v.z,
            turn[1][0] * v.x + turn[1][1] * v.y + turn[1][2] * v.z,
            turn[2][0] * v.x + turn[2][1] * v.y + turn[2][2] * v.z};
}

ModelPoint CellCentrePoint(const GridCell& cell, int32_t gridSize) {
    const int64_t h = gridSize / 2;
    // The third index runs against z, hence h - k. With gridSize 5, h is 2 and cell (3, 2, 0)
    // gives (35, 0, 70).
    return {(cell.i - h) * kCubeEdge, (cell.j - h) * kCubeEdge, (h - cell.k) * kCubeEdge};
}

TVektor CellCentre(const GridCell& cell, int32_t gridSize) {
    const ModelPoint p = CellCentrePoint(cell, gridSize);
    return {static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2])};
}

std::optional<GridCell> CentreCell(const ModelPoint& p, int32_t gridSize) {
    // The remainder is zero for negative multiples too (-70 passes, -71 leaves -1), so the
    // divisions below are exact.
    if (p[0] % kCubeEdge != 0 || p[1] % kCubeEdge != 0 || p[2] % kCubeEdge != 0)
        return std::nullopt;
    const int64_t h = gridSize / 2;
    const ModelPoint index{p[0] / kCubeEdge + h, p[1] / kCubeEdge + h, h - p[2] / kCubeEdge};
    for (int64_t x : index) {
        // A distant p can give indices past int32; they are refused before the casts could alter
        // them.
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
            return std::nullopt;
    }
    return GridCell{static_cast<int32_t>(index[0]), static_cast<int32_t>(index[1]),
                    static_cast<int32_t>(index[2])};
}

}  // namespace vumo
