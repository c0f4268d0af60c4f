#pragma once
// A picture scaled to any size by nearest neighbour: pixel (x, y) of a W x H target shows pixel
// (x * w / W, y * h / H), rounded down, of the w x h source. Within the picture's rectangle of
// the screen this is the letterbox's own mapping (platform/letterbox.h, ToPicture), so the pixel
// a pointer lands on is the one shown there; at a whole scale each source pixel becomes a square
// of whole pixels. The target is RGB565 like the source, or 32 bits a pixel with 8-bit channels.
//
// ScaleNearestReference states the rule one pixel at a time; PictureScaler is the form the
// platform presents with, and must give the same pixels.

#include <cstdint>
#include <vector>

#include "render/image_view.h"

namespace vumo {

using ImageView32 = BasicImageView<uint32_t>;

// Where red, green and blue lie in a 32-bit pixel, 8 bits each, and the bits always set (an
// alpha channel, which is opaque).
struct Rgb32Layout {
    int32_t redShift = 16;
    int32_t greenShift = 8;
    int32_t blueShift = 0;
    uint32_t alwaysSet = 0;
    friend bool operator==(const Rgb32Layout&, const Rgb32Layout&) = default;
};

// An RGB565 pixel in that layout. Each channel is widened by repeating its top bits below it,
// so that full red (31) becomes 255 and every value keeps its place: the top 5 (6) bits of the
// result are the channel itself.
constexpr uint32_t ToRgb32(uint16_t pixel, const Rgb32Layout& layout) {
    const uint32_t red = pixel >> 11;
    const uint32_t green = (pixel >> 5) & 63u;
    const uint32_t blue = pixel & 31u;
    return ((red << 3 | red >> 2) << layout.redShift) |
           ((green << 2 | green >> 4) << layout.greenShift) |
           ((blue << 3 | blue >> 2) << layout.blueShift) | layout.alwaysSet;
}

// Every target pixel from its source pixel, one at a time. An empty source or target leaves the
// target as it was.
void ScaleNearestReference(ConstImageView source, ImageView target);
void ScaleNearestReference(ConstImageView source, ImageView32 target, const Rgb32Layout& layout);

// The same pixels, fast: the source column of every target column comes from a table made once
// for each pair of widths, each source row is converted once (to 32 bits through a table of all
// 65536 RGB565 values, made once for each layout) and spread over the target row, and a target
// row that shows the same source row as the one above it is a copy of it.
class PictureScaler {
  public:
    void Scale(ConstImageView source, ImageView target);
    void Scale(ConstImageView source, ImageView32 target, const Rgb32Layout& layout);

  private:
    void PrepareColumns(int32_t sourceWidth, int32_t targetWidth);

    std::vector<int32_t> columns_;  // the source column of each target column
    int32_t columnsSourceWidth_ = -1;
    std::vector<uint32_t> toRgb32_;  // indexed by the RGB565 value
    Rgb32Layout tableLayout_;
    std::vector<uint32_t> row32_;  // one source row converted
};

}  // namespace vumo
