#pragma once
// One complete picture of the scene: backdrop, depth-sorted triangles, control panel.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/matrix.h"
#include "model/model.h"
#include "render/draw_list.h"
#include "render/image_view.h"
#include "render/piece_marks.h"
#include "render/piece_outline.h"

namespace vumo {

// The camera's angles (whole degrees about x, y, z) of the front view: the board seen from
// above its front corner, the view every scene starts with.
inline constexpr std::array<int32_t, 3> kFrontCamera{305, 45, 0};

// What the game state contributes to a frame.
struct ViewState {
    std::array<int32_t, 3> cameraAngles = kFrontCamera;
    std::array<int32_t, 3> cameraScale{1, 1, 1};
    std::array<int32_t, 3> turnAngles{};    // running board turn, whole degrees
    std::array<int32_t, 3> boardOffset{};   // settled board offset, multiples of 35
    std::array<int32_t, 3> moveProgress{};  // running board move
    bool pieceOpaque = false;               // the piece fits: drawn opaque, not translucent
};

// The three pictures: the 1000x800 render buffer drawn into, and the 600x600 backdrop and
// 200x600 control panel copied into it (either may be left out).
struct FrameTargets {
    ImageView renderBuffer;
    std::optional<ConstImageView> backdrop;
    std::optional<ConstImageView> controlPanel;
};

// What persists between frames: the draw list's storage, and the matrices of the last frame.
struct Renderer {
    std::vector<TDrawEntry> drawList;
    int32_t drawCount = 0;
    TMatrix cameraMatrix;
    TMatrix objectMatrix;
    SortScratch sortScratch;  // the sort's storage, kept so that a frame allocates nothing
    std::vector<TDreieck> glowTriangles;  // a hint's glowing cubes, rebuilt each marked frame
    std::vector<TDreieck*> glowList;
    std::vector<TDrawEntry> overlay;        // piece entries drawn over the finished scene
    std::vector<TDrawEntry> glowOverlay;    // the glow's entries, drawn over those
    std::vector<OutlineEdge> outlineEdges;  // the outlines' edges: the piece's, the hint's
};

// Draws one frame and clears redraw, whatever happens on the way. marks: how puzzle play marks
// the current piece (none: the frame the game always drew).
void RenderFrame(Renderer& renderer, const Scene& scene, const TrigTables& trig,
                 const ViewState& view, const FrameTargets& targets, bool& redraw,
                 const PieceMarks& marks = {});

}  // namespace vumo
