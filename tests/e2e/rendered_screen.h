#pragma once
// The screen the game's own renderer makes of a scene, to hold headless shots against: of a
// scene as loaded, or of a puzzle file arranged as the keys would leave it.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "model/face_library.h"
#include "model/matrix.h"
#include "model/model.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "puzzle/board_set.h"
#include "render/frame.h"
#include "render/images.h"
#include "render/screen_layout.h"

namespace vumo::e2e {

// One frame of scene in view over the sandbox's backdrop and panel, cut to the 800x600 screen
// as a shot shows it; marks as puzzle play gives them.
inline Shot RenderedScreen(const Sandbox& box, const Scene& scene, const TrigTables& trig,
                           const ViewState& view, const PieceMarks& marks = {}) {
    const auto backdrop = ReadRawImage(box.Path("sterne.dat"));
    const auto panel = ReadRawImage(box.Path("steuerung.dat"));
    std::vector<uint16_t> buffer(1000 * 800, 0);
    Renderer renderer;
    bool redraw = true;
    RenderFrame(renderer, scene, trig, view,
                {ImageView(buffer, 1000, 800), ConstImageView(backdrop, 600, 600),
                 ConstImageView(panel, 200, 600)},
                redraw, marks);
    Shot shot{800, 600, std::vector<uint16_t>(800 * 600)};
    CopyShownRegion(ConstImageView(buffer, 1000, 800), ImageView(shot.pixels, 800, 600));
    return shot;
}

// What prepare may change: the view, the pieces it sets (kept in set while the scene lives) and
// the board's turns.
struct Arrangement {
    Scene& scene;
    ViewState& view;
    std::deque<SetPiece>& set;
    const TrigTables& trig;
    void Set(const TStein& piece, const TVektor& offset) {
        ASSERT_TRUE(SetIntoBoard(scene, piece, IdentityTurn(), offset, set));
    }
    // A settled quarter turn as the game bakes it, over the faces the board shows now.
    void Turn(int32_t a, int32_t b, int32_t c) {
        SelectPieceAndCollectFaces(scene, trig);
        RotateAndCollectFaces(scene, trig, a, b, c, true);
    }
};

// The rows of the shown screen the status line may take: the top of the view window.
inline constexpr int kStatusRows = kStatusBottom - 100;
inline constexpr int kViewColumn = 200;  // the view window's first column on the screen

// The shot with the status line's rows of the view window blanked, for comparing the board of a
// scene with a solution block, whose status line says how many keys were used.
inline Shot WithoutStatus(Shot shot) {
    for (int y = 0; y < kStatusRows && y < shot.height; ++y) {
        for (int x = kViewColumn; x < shot.width; ++x) {
            shot.pixels[static_cast<size_t>(y) * shot.width + x] = 0;
        }
    }
    return shot;
}

// The screen the renderer itself makes of the scene file after prepare, as the headless shot
// would show it; a scene with a solution block without its status line, and with its piece's
// outline and, when view.pieceOpaque, the fitting look, as puzzle play marks it.
inline Shot ExpectedShot(const Sandbox& box, const std::string& sceneFile,
                         const std::function<void(Arrangement&)>& prepare,
                         const PieceMarks& marks = {}) {
    FaceLibrary library;
    EXPECT_NO_THROW(LoadFaceLibrary(library, box.Path("seiten.dat").string()));
    Scene scene;
    EXPECT_NO_THROW(LoadScene(scene, library, box.Path(sceneFile).string()));
    TrigTables trig;
    FillTrigTables(trig);
    scene.currentPiece = scene.pieces;
    ViewState view;
    std::deque<SetPiece> set;
    Arrangement setup{scene, view, set, trig};
    prepare(setup);
    SelectPieceAndCollectFaces(scene, trig);
    if (!scene.solution) return RenderedScreen(box, scene, trig, view, marks);
    // Puzzle play outlines its piece, and a piece that fits takes the fitting look.
    PieceMarks puzzle = marks;
    puzzle.outline = true;
    if (view.pieceOpaque && puzzle.cubes.empty()) {
        for (const TWuerfel* c = scene.currentCubes; c; c = c->next) {
            puzzle.cubes.push_back(CubeLook::kFits);
        }
    }
    return WithoutStatus(RenderedScreen(box, scene, trig, view, puzzle));
}

inline void Untouched(Arrangement&) {}

}  // namespace vumo::e2e
