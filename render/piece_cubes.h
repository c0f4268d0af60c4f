#pragma once
// Which cells a group of cubes takes (the current piece's, or a hint's), to tell their outer
// faces from those two of them share.

#include <algorithm>
#include <utility>
#include <vector>

#include "model/board_turn.h"
#include "model/model.h"
#include "model/numeric.h"

namespace vumo {

class PieceCubes {
  public:
    // The cubes centred there.
    explicit PieceCubes(std::vector<TVektor> centres) : centres_(std::move(centres)) {
        std::sort(centres_.begin(), centres_.end(), Less);
    }
    // The cubes of scene.currentCubes.
    explicit PieceCubes(const Scene& scene) : PieceCubes(Centres(scene)) {}

    // The centres of scene.currentCubes, in their order.
    static std::vector<TVektor> Centres(const Scene& scene) {
        std::vector<TVektor> centres;
        for (const TWuerfel* cube = scene.currentCubes; cube; cube = cube->next) {
            centres.push_back(CellCentre(cube->cell, scene.gridSize));
        }
        return centres;
    }

    // A cube of the piece is centred there.
    bool Has(const TVektor& centre) const {
        return std::binary_search(centres_.begin(), centres_.end(), centre, Less);
    }

    // The centre of the cell next to centre's along the unit direction d (wrapping, as a
    // hostile scene's cells may lie anywhere).
    static TVektor Beside(const TVektor& centre, const TVektor& d) {
        return {WrapAdd(centre.x, kCubeEdge * d.x), WrapAdd(centre.y, kCubeEdge * d.y),
                WrapAdd(centre.z, kCubeEdge * d.z)};
    }

    // The face of the cube centred there that looks along d is shared with another cube of the
    // piece: it lies inside the piece.
    bool Inner(const TVektor& centre, const TVektor& d) const { return Has(Beside(centre, d)); }

  private:
    static bool Less(const TVektor& a, const TVektor& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.z < b.z;
    }

    std::vector<TVektor> centres_;
};

}  // namespace vumo
