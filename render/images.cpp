#include "render/images.h"

#include <cstring>
#include <string>

#include "render/screen_layout.h"

namespace vumo {

// The backdrop fills the view window and the panel the strip left of it.
static_assert(kBackdropWidth == kViewRight - kViewLeft &&
              kBackdropHeight == kViewBottom - kViewTop);
static_assert(kPanelWidth == kViewLeft - kPanelLeft && kPanelHeight == kBackdropHeight);

void CopyImage(ConstImageView from, ImageView to) {
    if (from.Width() != to.Width() || from.Height() != to.Height()) {
        throw VumoError("cannot copy a " + std::to_string(from.Width()) + "x" +
                        std::to_string(from.Height()) + " picture into a " +
                        std::to_string(to.Width()) + "x" + std::to_string(to.Height()) + " one");
    }
    // A row is one block copy; a loop over the pixels would copy them one at a time.
    for (int32_t y = 0; y < from.Height(); ++y) {
        std::memcpy(to.Row(y).data(), from.Row(y).data(), from.Row(y).size_bytes());
    }
}

void ShowBackdrop(ImageView renderBuffer, ConstImageView backdrop) {
    CopyImage(backdrop, renderBuffer.Sub(kViewLeft, kViewTop, kBackdropWidth, kBackdropHeight));
}

void ShowPanel(ImageView renderBuffer, ConstImageView controlPanel) {
    CopyImage(controlPanel, renderBuffer.Sub(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight));
}

void CopyShownRegion(ConstImageView renderBuffer, ImageView screen) {
    CopyImage(renderBuffer.Sub(kShownLeft, kShownTop, kShownWidth, kShownHeight), screen);
}

}  // namespace vumo
