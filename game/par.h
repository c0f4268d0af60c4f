#pragma once
// The par of a puzzle: how many keys the solver's way through it takes.

#include <cstdint>

#include "model/model.h"

namespace vumo {

// The keys of SolvePuzzle (the keyCount of vumo-check --solve); 0 when it finds none.
int32_t PuzzlePar(const Scene& scene);

}  // namespace vumo
