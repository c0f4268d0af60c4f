/*
 * Checks the views that lay a width, a height and a stride over a pixel vector owned by the
 * caller. Construction and Sub must refuse shapes that do not fit, and the accepted ones must
 * reach the right pixels. Most checks fill the vector with its own indices, so a value read
 * through a view tells which pixel was addressed.
 */
#include "render/image_view.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model/errors.h"

namespace vumo {
namespace {

TEST(ImageView, RefusesPixelsThatCannotHoldThePicture) {
    struct Case {
        size_t pixels;
        int32_t width, height, stride;
        bool fits;
    };
    // The last pixel needed is the end of the last row, so the vector must hold (height - 1) *
    // stride + width pixels: 2 * 4 + 2 = 10 for the 2 x 3 picture.
    const Case cases[] = {
        {12, 4, 3, 4, true},   {11, 4, 3, 4, false},  // gap-free: every row whole
        {10, 2, 3, 4, true},   {9, 2, 3, 4, false},   // the last row needs no gap after it
        {0, 0, 5, 0, true},    {0, 5, 0, 5, true},    // nothing to hold
        {100, 4, 3, 3, false}, {100, -1, 3, 4, false}, {100, 4, -1, 4, false},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> pixels(c.pixels);
        // The view is built inside the lambda, so that a throw happens within the EXPECT macro.
        const auto make = [&] { return ImageView(pixels, c.width, c.height, c.stride); };
        if (c.fits) {
            EXPECT_NO_THROW(make()) << c.pixels << " pixels, " << c.width << "x" << c.height;
        } else {
            EXPECT_THROW(make(), VumoError)
                << c.pixels << " pixels, " << c.width << "x" << c.height;
        }
    }
}

// Rows lie stride pixels apart, in a view made with its stride, in a rectangle of it and in the
// read-only view of either: pixel (x, y) is pixel first + y * stride + x of the picture.
TEST(ImageView, RowsLieStridePixelsApart) {
    std::vector<uint16_t> pixels(7 * 5);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i);
    const ImageView padded(pixels, 4, 5, 7);
    struct Case {
        const char* what;
        ConstImageView view;
        size_t first;
    };
    // Nested rectangles add their corners: (1, 2) and (1, 1) make (2, 3), which is pixel 3 * 7 + 2
    // = 23.
    const Case cases[] = {
        {"a stride wider than the width", padded, 0},
        {"a rectangle of it", padded.Sub(1, 2, 3, 3), 2 * 7 + 1},
        {"a rectangle of the rectangle", padded.Sub(1, 2, 3, 3).Sub(1, 1, 2, 2), 3 * 7 + 2},
        {"read only", ConstImageView(padded.Sub(2, 1, 2, 4)), 1 * 7 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.view.Stride(), 7);
        for (int32_t y = 0; y < c.view.Height(); ++y) {
            // A row spans the width and not the stride, so the gap pixels stay out of it.
            ASSERT_EQ(c.view.Row(y).size(), static_cast<size_t>(c.view.Width()));
            for (int32_t x = 0; x < c.view.Width(); ++x) {
                EXPECT_EQ(c.view.At(x, y), pixels[c.first + static_cast<size_t>(y) * 7 + x])
                    << x << ", " << y;
            }
        }
    }
}

TEST(ImageView, RectanglesAddressTheLargerPictureAndStayInsideIt) {
    std::vector<uint16_t> pixels(6 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i);
    const ImageView whole(pixels, 6, 4);
    const ImageView inner = whole.Sub(2, 1, 3, 2);
    EXPECT_EQ(inner.Stride(), 6);
    EXPECT_EQ(inner.Row(1).size(), 3u);
    EXPECT_EQ(inner.At(0, 0), 8);
    EXPECT_EQ(inner.At(2, 1), 16);
    const ConstImageView corner = ConstImageView(inner).Sub(1, 1, 2, 1);
    EXPECT_EQ(corner.At(1, 0), 16);
    // Writing through a const view changes the vector: (1, 1) here is (3, 2) in the whole picture,
    // pixel 2 * 6 + 3 = 15.
    inner.At(1, 1) = 99;
    EXPECT_EQ(pixels[15], 99);

    // An empty rectangle may start at the far corner, just past the last pixel.
    EXPECT_NO_THROW(whole.Sub(6, 4, 0, 0));
    // Negative corners and sizes are refused, as are sums past the edge: 4 + 3 = 7 columns of 6,
    // and 2 + 3 = 5 rows of 4.
    for (const auto& [left, top, width, height] :
         {std::array{-1, 0, 1, 1}, std::array{0, -1, 1, 1}, std::array{4, 0, 3, 1},
          std::array{0, 2, 1, 3}, std::array{0, 0, -1, 1}}) {
        EXPECT_THROW(whole.Sub(left, top, width, height), VumoError)
            << left << "," << top << " " << width << "x" << height;
    }
}

}  // namespace
}  // namespace vumo
