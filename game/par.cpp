/*
 * Runs the solver on each call and keeps only its key string's length.
 */
#include "game/par.h"

#include "puzzle/solver.h"

namespace vumo {

int32_t PuzzlePar(const Scene& scene) {
    const std::optional<std::string> keys = SolvePuzzle(scene);
    return keys ? static_cast<int32_t>(keys->size()) : 0;
}

}  // namespace vumo
