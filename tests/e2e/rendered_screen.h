#pragma once
// The screen the game's own renderer makes of a scene, to hold headless shots against.

#include <vector>

#include "fixtures.h"
#include "geometry/matrix.h"
#include "geometry/model.h"
#include "render/frame.h"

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
    RenderFrame(renderer, scene, trig, view, {buffer.data(), backdrop.data(), panel.data()}, redraw,
                marks);
    Shot shot{800, 600, std::vector<uint16_t>(800 * 600)};
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            shot.pixels[y * 800 + x] = buffer[(y + 100) * 1000 + (x + 100)];
        }
    }
    return shot;
}

}  // namespace vumo::e2e
