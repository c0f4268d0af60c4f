#include "render/images.h"

#include <cstring>

#include "render/screen_layout.h"

namespace vumo {
namespace {

constexpr int32_t kBytesPerPixel = 2;
constexpr int32_t kBytesPerWord = 4;

// The backdrop fills the view window and the panel the strip left of it.
static_assert(kBackdropWidth == kViewRight - kViewLeft &&
              kBackdropHeight == kViewBottom - kViewTop);
static_assert(kPanelWidth == kViewLeft - kPanelLeft && kPanelHeight == kBackdropHeight);

// Copies a gap-free image of width x height pixels to (left, top) of the render buffer.
void ShowImage(uint16_t* renderBuffer, const uint16_t* image, int32_t left, int32_t top,
               int32_t width, int32_t height) {
    const int32_t rowBytes = width * kBytesPerPixel;
    CopyRows(image, renderBuffer + top * kBufferWidth + left, height, rowBytes / kBytesPerWord, 0,
             (kBufferWidth - width) * kBytesPerPixel);
}

}  // namespace

void CopyRows(const void* src, void* dst, int32_t rows, int32_t wordsPerRow, int32_t srcSkip,
              int32_t dstSkip) {
    auto* s = static_cast<const unsigned char*>(src);
    auto* d = static_cast<unsigned char*>(dst);
    const size_t rowBytes = static_cast<size_t>(wordsPerRow) * kBytesPerWord;
    // The remaining count is tested after each row; the addresses only advance when another row
    // follows, so they never point past the images.
    for (;;) {
        std::memcpy(d, s, rowBytes);
        if (--rows <= 0) break;
        s += rowBytes + srcSkip;
        d += rowBytes + dstSkip;
    }
}

void ShowBackdrop(uint16_t* renderBuffer, const uint16_t* backdrop) {
    ShowImage(renderBuffer, backdrop, kViewLeft, kViewTop, kBackdropWidth, kBackdropHeight);
}

void ShowPanel(uint16_t* renderBuffer, const uint16_t* controlPanel) {
    ShowImage(renderBuffer, controlPanel, kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
}

void CopyShownRegion(const uint16_t* renderBuffer, uint16_t* screen) {
    CopyRows(renderBuffer + kShownTop * kBufferWidth + kShownLeft, screen, kShownHeight,
             kShownWidth * kBytesPerPixel / kBytesPerWord,
             (kBufferWidth - kShownWidth) * kBytesPerPixel, 0);
}

}  // namespace vumo
