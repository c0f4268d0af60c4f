/*
 * Builds the puzzle in memory: the generator's own face and scene texts go through the game's
 * parsers. The library is parsed first because the scene loader takes it as input.
 */
#include "solved_puzzle.h"

#include <algorithm>

#include "faces.h"
#include "model/errors.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "scenes.h"

namespace vumo::datagen {

std::unique_ptr<SolvedPuzzle> LoadSolvedPuzzle(const std::vector<PuzzleDef>& puzzles,
                                               const std::string& title, const TrigTables& trig) {
    auto solved = std::make_unique<SolvedPuzzle>();
    ParseFaceLibrary(solved->library, FaceLibraryText(FaceTemplates()));
    const auto puzzle = std::find_if(puzzles.begin(), puzzles.end(),
                                     [&](const PuzzleDef& p) { return p.title == title; });
    if (puzzle == puzzles.end()) throw VumoError("no puzzle titled " + title);
    LoadSceneText(solved->scene, solved->library, puzzle->file, SceneText(*puzzle, true));
    // Cleared before the call below, which works from the scene's current piece when it collects
    // the faces.
    solved->scene.currentPiece = nullptr;
    SelectPieceAndCollectFaces(solved->scene, trig);
    return solved;
}

}  // namespace vumo::datagen
