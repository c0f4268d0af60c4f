#include "model/rotation.h"

#include <vector>

#include "model/numeric.h"

namespace vumo {

namespace {

void Turn(TVektor& v, const TMatrix& m) {
    double x = v.x, y = v.y, z = v.z;
    ApplyAsPoint(m, x, y, z);
    v = {RoundHalfEven(x), RoundHalfEven(y), RoundHalfEven(z)};
}

void TurnTriangle(TDreieck& t, const TMatrix& m) {
    Turn(t.p1, m);
    Turn(t.p2, m);
    Turn(t.p3, m);
    Turn(t.faceNormal, m);
    Turn(t.normal1, m);
    Turn(t.normal2, m);
    Turn(t.normal3, m);
}

// Appends the face's triangles to list at count, turning each first when rotate is set. The
// list has room: the caller sized it for every triangle that can be collected.
void CollectFace(const TWSeite& face, TDreieck** list, int32_t& count, bool rotate,
                 const TMatrix& m) {
    for (TDreieck* t = face.triangles; t; t = t->next) {
        if (rotate) TurnTriangle(*t, m);
        list[count++] = t;
    }
}

// Makes sure a list can take every triangle its side of the scene holds. The loader sizes both
// lists, but a load that stopped at a keyword leaves the old lengths while ground stones exist.
void EnsureCapacity(std::vector<TDreieck*>& list, int32_t needed) {
    if (needed > 0 && list.size() < static_cast<size_t>(needed)) {
        list.resize(static_cast<size_t>(needed), nullptr);
    }
}

}  // namespace

void RotateAndCollectFaces(Scene& scene, const TrigTables& trig, int32_t a, int32_t b, int32_t c,
                           bool board) {
    const TMatrix m = BuildMatrix(trig, a, b, c, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    const bool turning = a != 0 || b != 0 || c != 0;

    // Grid pass: the interior cells, k outermost and i innermost. The walk takes its bounds
    // from the grid itself, so it never leaves the cells that exist (none before a load, one
    // for N = 0).
    EnsureCapacity(scene.gridFaceList, scene.groundTriangleCount);
    int32_t count = 0;
    {
        const bool rotate = turning && board;
        const int32_t extent = scene.grid.extent;
        const int32_t n = extent - 1;
        TWuerfel* const* cells = scene.grid.cells.data();
        TDreieck** list = scene.gridFaceList.data();
        const ptrdiff_t row = extent;
        const ptrdiff_t layer = static_cast<ptrdiff_t>(extent) * extent;
        if (n >= 2 && scene.grid.cells.size() == static_cast<size_t>(layer) * extent) {
            for (int32_t k = 1; k < n; ++k) {
                for (int32_t j = 1; j < n; ++j) {
                    const ptrdiff_t base = k * layer + j * row;
                    for (int32_t i = 1; i < n; ++i) {
                        TWuerfel* const* cell = cells + base + i;
                        const TWuerfel* cube = *cell;
                        if (!cube) continue;
                        if (!cell[layer]) CollectFace(cube->Face(kZMinus), list, count, rotate, m);
                        if (!cell[-layer]) CollectFace(cube->Face(kZPlus), list, count, rotate, m);
                        if (!cell[-1]) CollectFace(cube->Face(kXMinus), list, count, rotate, m);
                        if (!cell[1]) CollectFace(cube->Face(kXPlus), list, count, rotate, m);
                        if (!cell[-row]) CollectFace(cube->Face(kYMinus), list, count, rotate, m);
                        if (!cell[row]) CollectFace(cube->Face(kYPlus), list, count, rotate, m);
                    }
                }
            }
        }
    }
    scene.gridFaceCount = count;

    // Piece pass: every face of every cube of the current piece, no visibility test.
    EnsureCapacity(scene.pieceFaceList, scene.pieceTriangleCount);
    count = 0;
    if (scene.currentPiece) {
        const bool rotate = turning && !board;
        TDreieck** list = scene.pieceFaceList.data();
        for (const TWuerfel* cube = scene.currentCubes; cube; cube = cube->next) {
            for (FaceSlot slot : kPieceFaceOrder) {
                CollectFace(cube->Face(slot), list, count, rotate, m);
            }
        }
    }
    scene.pieceFaceCount = count;
}

void SelectPieceAndCollectFaces(Scene& scene, const TrigTables& trig) {
    scene.currentCubes = scene.currentPiece ? scene.currentPiece->cubes : nullptr;
    RotateAndCollectFaces(scene, trig, 0, 0, 0, true);
}

}  // namespace vumo
