#pragma once
// A picture as everything that draws into or reads from one addresses it: width x height RGB565
// pixels in rows stride pixels apart. A stride wider than the width is a rectangle inside a
// larger picture, drawn into without touching the pixels around it. Like std::span, it refers to
// pixels it does not own and is passed by value; ImageView writes, ConstImageView only reads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "model/errors.h"

namespace vumo {

template <class Pixel>
class BasicImageView {
  public:
    BasicImageView() = default;

    // Gap-free rows of width pixels.
    BasicImageView(std::span<Pixel> pixels, int32_t width, int32_t height)
        : BasicImageView(pixels, width, height, width) {}

    // pixels starts with pixel (0, 0) and must reach the last row's last pixel; a picture too
    // large for it is a caller's error, refused before any pixel is touched.
    BasicImageView(std::span<Pixel> pixels, int32_t width, int32_t height, int32_t stride)
        : pixels_(pixels.data()), width_(width), height_(height), stride_(stride) {
        const bool empty = width <= 0 || height <= 0;
        if (width < 0 || height < 0 || stride < width ||
            (!empty &&
             pixels.size() < static_cast<size_t>(height - 1) * static_cast<size_t>(stride) +
                                 static_cast<size_t>(width))) {
            throw VumoError("image view: " + std::to_string(pixels.size()) +
                            " pixels cannot hold a " + std::to_string(width) + "x" +
                            std::to_string(height) + " picture with stride " +
                            std::to_string(stride));
        }
    }

    // Any view reads as a read-only one.
    template <class Writable>
    requires(std::is_same_v<const Writable, Pixel> && !std::is_same_v<Writable, Pixel>)
        BasicImageView(BasicImageView<Writable> view)  // NOLINT(google-explicit-constructor)
        : pixels_(view.Row(0).data()),
          width_(view.Width()),
          height_(view.Height()),
          stride_(view.Stride()) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Stride() const { return stride_; }  // pixels from one row's start to the next's

    // Row y, 0 <= y < Height() (not checked: rows are addressed in the pixel loops).
    std::span<Pixel> Row(int64_t y) const {
        return {pixels_ + y * stride_, static_cast<size_t>(width_)};
    }
    Pixel& At(int32_t x, int32_t y) const { return Row(y)[static_cast<size_t>(x)]; }

    // The width x height rectangle with its top left at (left, top), which must lie inside.
    BasicImageView Sub(int32_t left, int32_t top, int32_t width, int32_t height) const {
        if (left < 0 || top < 0 || width < 0 || height < 0 || left > width_ - width ||
            top > height_ - height) {
            throw VumoError("image view: " + std::to_string(width) + "x" + std::to_string(height) +
                            " at (" + std::to_string(left) + ", " + std::to_string(top) +
                            ") lies outside a " + std::to_string(width_) + "x" +
                            std::to_string(height_) + " picture");
        }
        BasicImageView sub = *this;
        sub.pixels_ = pixels_ + static_cast<ptrdiff_t>(top) * stride_ + left;
        sub.width_ = width;
        sub.height_ = height;
        return sub;
    }

  private:
    Pixel* pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
};

using ImageView = BasicImageView<uint16_t>;
using ConstImageView = BasicImageView<const uint16_t>;

}  // namespace vumo
