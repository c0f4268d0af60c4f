#include "render/frame.h"

#include <new>
#include <stdexcept>

#include "model/errors.h"
#include "model/numeric.h"
#include "render/draw_list.h"
#include "render/images.h"
#include "render/piece_outline.h"
#include "render/shade.h"

namespace vumo {
namespace {

// Clears the redraw flag when the frame ends, however it ends.
struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

void BuildMatrices(Renderer& r, const TrigTables& trig, const ViewState& view) {
    const auto& ca = view.cameraAngles;
    const auto& cs = view.cameraScale;
    r.cameraMatrix =
        BuildMatrix(trig, ca[0], ca[1], ca[2], static_cast<double>(cs[0]),
                    static_cast<double>(cs[1]), static_cast<double>(cs[2]), 0.0, 0.0, 0.0);
    // The offset is summed as an integer, then made a double.
    double t[3];
    for (int k = 0; k < 3; ++k) t[k] = WrapAdd(view.boardOffset[k], view.moveProgress[k]);
    const auto& ta = view.turnAngles;
    r.objectMatrix = BuildMatrix(trig, ta[0], ta[1], ta[2], 1.0, 1.0, 1.0, t[0], t[1], t[2]);
}

// Phase A: resize, fill and sort the draw list. A failure abandons the rest silently; the list
// keeps what it holds at that point (new entries from the resize are zero).
void CollectAndSort(Renderer& r, const Scene& scene, bool pieceOpaque, const PieceMarks& marks) {
    try {
        r.glowList.clear();
        if (!marks.glowCentres.empty()) {
            BuildGlowTriangles(r.glowTriangles, scene, marks);
            for (TDreieck& t : r.glowTriangles) r.glowList.push_back(&t);
        }
        const auto glowCount = static_cast<int32_t>(r.glowList.size());
        const int64_t total = static_cast<int64_t>(scene.pieceFaceCount) +
                              static_cast<int64_t>(scene.gridFaceCount) + glowCount;
        const size_t n = total > 0 ? static_cast<size_t>(total) : 0;
        r.drawList.resize(n);
        PrepareSortScratch(r.sortScratch, n);
        AddToDrawList(r.drawList, r.drawCount, scene.pieceFaceList, scene.pieceFaceCount, false,
                      r.objectMatrix, r.cameraMatrix, pieceOpaque);
        r.overlay.clear();
        r.drawCount = static_cast<int32_t>(
            MarkPieceEntries(std::span(r.drawList).first(static_cast<size_t>(r.drawCount)), scene,
                             marks, r.overlay));
        AddToDrawList(r.drawList, r.drawCount, scene.gridFaceList, scene.gridFaceCount, true,
                      r.objectMatrix, r.cameraMatrix);
        const auto glowStart = static_cast<size_t>(r.drawCount);
        // The glow moves and turns with the board, so it takes the board's transform.
        AddToDrawList(r.drawList, r.drawCount, r.glowList, glowCount, true, r.objectMatrix,
                      r.cameraMatrix);
        // The glow is drawn over everything, after the cubes inside the board.
        r.glowOverlay.assign(r.drawList.begin() + static_cast<ptrdiff_t>(glowStart),
                             r.drawList.begin() + r.drawCount);
        for (TDrawEntry& e : r.glowOverlay) ApplyLook(e, CubeLook::kHintGlow);
        r.drawCount = static_cast<int32_t>(glowStart);
        if (marks.Empty()) {
            SortDrawList(r.drawList, r.sortScratch);
        } else {
            // The entries that moved to the overlays or were dropped leave their places at the
            // end unused.
            r.drawList.resize(static_cast<size_t>(r.drawCount));
            SortDrawList(r.drawList, r.sortScratch);
            for (std::vector<TDrawEntry>* over : {&r.overlay, &r.glowOverlay}) {
                SortDrawList(*over, r.sortScratch);
                r.drawList.insert(r.drawList.end(), over->begin(), over->end());
            }
        }
    } catch (const VumoError&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

// Phase B: every entry of the list's full length. A failure ends the pass at that entry.
void DrawAll(const Renderer& r, ImageView target) {
    try {
        for (const TDrawEntry& e : r.drawList) DrawFace(target, e);
    } catch (const VumoError&) {
    }
}

// Phase C (puzzle play): the current piece's outline over everything, so that it shows even
// where the board covers it, and the hint's over that. A failure ends the outlines.
void DrawOutlines(Renderer& r, const Scene& scene, const PieceMarks& marks, ImageView target) {
    try {
        if (marks.outline) DrawPieceOutline(target, scene, r.cameraMatrix, marks, r.outlineEdges);
        if (!marks.glowCentres.empty()) {
            DrawGlowOutline(target, marks, r.objectMatrix, r.cameraMatrix, r.outlineEdges);
        }
    } catch (const VumoError&) {
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void RenderFrame(Renderer& renderer, const Scene& scene, const TrigTables& trig,
                 const ViewState& view, const FrameTargets& targets, bool& redraw,
                 const PieceMarks& marks) {
    ClearOnExit clear{redraw};
    BuildMatrices(renderer, trig, view);
    if (targets.backdrop) ShowBackdrop(targets.renderBuffer, *targets.backdrop);
    renderer.drawCount = 0;
    CollectAndSort(renderer, scene, view.pieceOpaque, marks);
    DrawAll(renderer, targets.renderBuffer);
    DrawOutlines(renderer, scene, marks, targets.renderBuffer);
    if (targets.controlPanel) ShowPanel(targets.renderBuffer, *targets.controlPanel);
}

}  // namespace vumo
