#include "model/model.h"

#include <algorithm>

namespace vumo {

void FreeScene(Scene& scene) {
    scene.groundStones = nullptr;
    scene.pieces = nullptr;
    // The current piece and the face lists' entries point into the stores released below;
    // they must not outlive them.
    scene.currentPiece = nullptr;
    scene.currentCubes = nullptr;
    scene.gridFaceCount = 0;
    scene.pieceFaceCount = 0;
    std::fill(scene.gridFaceList.begin(), scene.gridFaceList.end(), nullptr);
    std::fill(scene.pieceFaceList.begin(), scene.pieceFaceList.end(), nullptr);
    scene.triangleStore.clear();
    scene.cubeStore.clear();
    scene.stoneStore.clear();
    scene.grid.cells.clear();
    scene.grid.cells.shrink_to_fit();
    scene.grid.extent = 0;
    scene.solution.reset();
    scene.title.reset();
    scene.gridSize = 0;  // no grid, no size: nothing may walk cells that are gone
}

}  // namespace vumo
