/*
 * Rates puzzles and checks that they can be played, using the game's own loader, solver and
 * renderer. The checker's constructor builds the face library, trig tables and sky that the later
 * calls share. Solving and view checks first turn a puzzle into scene text and load it into a
 * fresh Scene, while packing counts work on the bare grid cells. Measuring combines the solver's
 * key string with the reference packing count into one difficulty, and throws when either gives no
 * usable result.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>

#include "faces.h"
#include "image.h"
#include "model/errors.h"
#include "model/face_library.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "puzzle/fit.h"
#include "puzzle/solver.h"
#include "render/frame.h"
#include "render/screen_layout.h"
#include "sky.h"

namespace vumo::datagen {
namespace {

GridCell ToGrid(const Cell& c) {
    return GridCell{c.i, c.j, c.k};
}

// A character with no board key counts as no turn; the cast keeps characters above 127 from
// reaching the lookup as negative values.
bool IsTurnKey(char c) {
    const BoardKey* key = FindBoardKey(static_cast<unsigned char>(c));
    return key && key->turn;
}

}  // namespace

struct PuzzleChecker::Tables {
    FaceLibrary library;
    TrigTables trig;
    std::vector<uint16_t> backdrop;
};

// The library is parsed from the same text, and the sky made with the same size and seed, as the
// data files main.cpp writes.
PuzzleChecker::PuzzleChecker() : tables_(std::make_unique<Tables>()) {
    ParseFaceLibrary(tables_->library, FaceLibraryText(FaceTemplates()));
    FillTrigTables(tables_->trig);
    tables_->backdrop = ToRgb565(MakeSky(kSkySize, kSkySize, kSkySeed));
}

// Defined here because unique_ptr can only delete Tables where the type is complete.
PuzzleChecker::~PuzzleChecker() = default;

// Adds ten points per tenfold of search nodes, rounded down: 5 pieces, 20 cubes, 4 turn keys and
// 1500 nodes give 50 + 20 + 20 + 31 = 121. Zero nodes are raised to 1, as the logarithm of 0 is
// not finite.
int Difficulty(int pieces, int cubes, int turnKeys, uint64_t searchNodes) {
    const double tenfolds = std::log10(static_cast<double>(std::max<uint64_t>(searchNodes, 1)));
    return 10 * pieces + cubes + 5 * turnKeys + static_cast<int>(std::floor(10.0 * tenfolds));
}

std::vector<GridCell> CavityCells(const PuzzleDef& puzzle) {
    std::vector<GridCell> cells;
    for (const auto& piece : puzzle.pieces) {
        for (const Cell& c : CellsOf(puzzle, piece.letter)) cells.push_back(ToGrid(c));
    }
    return cells;
}

// The cavity is the union of the pieces' own cells, so the drawn solution itself defines the space
// to be filled.
PackingCount PuzzleChecker::CountCavity(const PuzzleDef& puzzle, uint64_t cap,
                                        PackingSearch search) const {
    std::vector<std::vector<GridCell>> pieces;
    for (const auto& piece : puzzle.pieces) {
        std::vector<GridCell> cells;
        for (const Cell& c : CellsOf(puzzle, piece.letter)) cells.push_back(ToGrid(c));
        pieces.push_back(std::move(cells));
    }
    const PackingBuild build = MakePackingProblem(puzzle.gridSize, CavityCells(puzzle), pieces);
    if (!build.problem) throw VumoError(puzzle.file + ": the counter refuses it: " + build.error);
    return CountPackings(*build.problem, PackingBound::Nodes(kCountNodeBudget), cap, search);
}

std::optional<std::string> PuzzleChecker::SolutionKeys(const PuzzleDef& puzzle) const {
    Scene scene;
    LoadSceneText(scene, tables_->library, puzzle.file, SceneText(puzzle));
    return SolvePuzzle(scene);
}

bool PuzzleChecker::StartsInView(const PuzzleDef& puzzle) const {
    return StartsInView(puzzle.file, SceneText(puzzle));
}

bool PuzzleChecker::StartsInView(const std::string& name, const std::string& sceneText) const {
    Scene scene;
    LoadSceneText(scene, tables_->library, name, sceneText);
    // A zero-filled panel will do, since the pixels tested below start at kViewLeft.
    const std::vector<uint16_t> panel(
        static_cast<size_t>(kViewLeft - kPanelLeft) * (kViewBottom - kViewTop), 0);
    std::vector<uint16_t> pixels(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
    const ImageView buffer(pixels, kBufferWidth, kBufferHeight);
    const ConstImageView backdrop(tables_->backdrop, kSkySize, kSkySize);
    const auto drawn = [&](int32_t x, int32_t y) {
        return buffer.At(x, y) != backdrop.At(x - kViewLeft, y - kViewTop);
    };
    // Each piece is drawn as the current one, with a new Renderer and a full redraw, so no
    // renderer state carries over from the piece before.
    for (TStein* piece = scene.pieces; piece; piece = piece->next) {
        scene.currentPiece = piece;
        SelectPieceAndCollectFaces(scene, tables_->trig);
        Renderer renderer;
        bool redraw = true;
        RenderFrame(renderer, scene, tables_->trig, ViewState{},
                    {buffer, backdrop,
                     ConstImageView(panel, kViewLeft - kPanelLeft, kViewBottom - kViewTop)},
                    redraw);
        for (int32_t y = kViewTop; y < kViewBottom; ++y) {
            for (int32_t x = kViewLeft; x < kViewRight; ++x) {
                // Above kStatusBottom the whole row must show bare sky; below it only the
                // outermost columns and the bottom row must.
                const bool edge = x == kViewLeft || x == kViewRight - 1 || y == kViewBottom - 1;
                if ((edge || y < kStatusBottom) && drawn(x, y)) return false;
            }
        }
    }
    return true;
}

PuzzleMeasure PuzzleChecker::Measure(const PuzzleDef& puzzle) const {
    PuzzleMeasure m;
    m.pieces = static_cast<int>(puzzle.pieces.size());
    m.cubes = static_cast<int>(CavityCells(puzzle).size());
    const std::optional<std::string> keys = SolutionKeys(puzzle);
    if (!keys) throw VumoError(puzzle.file + ": the solver finds no way to set every piece");
    m.par = static_cast<int>(keys->size());
    m.turnKeys = static_cast<int>(std::count_if(keys->begin(), keys->end(), IsTurnKey));
    // The difficulty weighs the placements the reference search tries: a measure of the puzzle
    // that does not move with the fast search's tuning.
    const PackingCount count = CountCavity(puzzle, kDefaultPackingCap, PackingSearch::kReference);
    // Running out of nodes is an error, but reaching the packing cap is not: the count then stands
    // as a lower bound, marked by packingsCapped.
    if (count.stopped)
        throw VumoError(puzzle.file + ": counting its packings takes more than " +
                        std::to_string(kCountNodeBudget) + " placements");
    m.packings = count.count;
    m.packingsCapped = count.capped;
    m.searchNodes = count.nodes;
    m.difficulty = Difficulty(m.pieces, m.cubes, m.turnKeys, m.searchNodes);
    return m;
}

}  // namespace vumo::datagen
