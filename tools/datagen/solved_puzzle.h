#pragma once
// A sample puzzle as it looks solved, for the pictures the generator draws of it.

#include <memory>
#include <string>
#include <vector>

#include "model/face_library.h"
#include "model/matrix.h"
#include "model/model.h"
#include "scenes.h"

namespace vumo::datagen {

struct SolvedPuzzle {
    FaceLibrary library;
    Scene scene;
};

// The puzzle of puzzles titled title (e.g. "Burg") with every piece in its cavity and no piece
// current, its board's visible faces collected. Throws VumoError when it is missing or does not
// load.
std::unique_ptr<SolvedPuzzle> LoadSolvedPuzzle(const std::vector<PuzzleDef>& puzzles,
                                               const std::string& title, const TrigTables& trig);

}  // namespace vumo::datagen
