/*
 * Checks the copies that put the backdrop and the panel into the render buffer and take the shown
 * region out of it, and the general CopyImage. Sources are mostly numbered pixel by pixel, so a
 * copy shifted by a row or a column gives wrong values. Targets start with a known fill, which
 * shows what was left untouched.
 */
#include "render/images.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/errors.h"
#include "render/image_view.h"
#include "render/screen_layout.h"
#include "tests/support/guarded_buffer.h"

namespace vumo {
namespace {

using test::GuardedBuffer;

// An image whose pixel i holds i + 1 (never 0, never the guard pattern for these sizes).
std::vector<uint16_t> Numbered(int width, int height) {
    std::vector<uint16_t> image(static_cast<size_t>(width) * height);
    // The remainder keeps the numbers between 1 and 40000, within 16 bits; after that they start
    // again.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint16_t>(i % 40000 + 1);
    return image;
}

TEST(Images, BackdropAndPanelLandOnTheirRectangles) {
    struct Case {
        void (*show)(ImageView, ConstImageView);
        int left, width;
    };
    const Case cases[] = {{ShowBackdrop, 300, 600}, {ShowPanel, 100, 200}};
    for (const Case& c : cases) {
        const std::vector<uint16_t> image = Numbered(c.width, 600);
        // The fill of 0 does not occur in the numbered image, so a 0 read back means that the
        // pixel was not written.
        GuardedBuffer buf(0);
        c.show(buf.View(), ConstImageView(image, c.width, 600));
        EXPECT_TRUE(buf.GuardsIntact());
        for (int y = 0; y < kBufferHeight; ++y) {
            for (int x = 0; x < kBufferWidth; ++x) {
                const bool inside = x >= c.left && x < c.left + c.width && y >= 100 && y < 700;
                // Buffer pixel (301, 101) lies one row and one column into the backdrop, so it
                // must show image[601], which holds 602.
                const uint16_t expected =
                    inside ? image[static_cast<size_t>(y - 100) * c.width + (x - c.left)] : 0;
                ASSERT_EQ(buf.At(x, y), expected) << x << "," << y << " width " << c.width;
            }
        }
    }
}

TEST(Images, FirstAndLastPixelsOfTheFiles) {
    std::vector<uint16_t> backdrop(600 * 600, 0), panel(200 * 600, 0);
    backdrop.front() = 0x001F;  // bytes 1F 00: pure blue
    backdrop.back() = 0xF800;   // bytes 00 F8: pure red
    panel.front() = 0x1234;
    panel.back() = 0x4321;
    GuardedBuffer buf(7);
    ShowBackdrop(buf.View(), ConstImageView(backdrop, 600, 600));
    // The panel goes in second, so a panel one column too wide would overwrite the backdrop's
    // first column; in the other order the backdrop would hide that.
    ShowPanel(buf.View(), ConstImageView(panel, 200, 600));
    EXPECT_EQ(buf.At(300, 100), 0x001F);
    EXPECT_EQ(buf.At(899, 699), 0xF800);
    EXPECT_EQ(buf.At(100, 100), 0x1234);
    EXPECT_EQ(buf.At(299, 699), 0x4321);
    EXPECT_EQ(buf.At(299 + 1, 100), 0x001F);  // the panel stops short of the view window
    EXPECT_EQ(buf.At(900, 100), 7);
    EXPECT_EQ(buf.At(99, 100), 7);
    EXPECT_EQ(buf.At(500, 99), 7);
}

TEST(Images, TheScreenIsTheShownRegionOfTheRenderBuffer) {
    const std::vector<uint16_t> pixels = Numbered(kBufferWidth, kBufferHeight);
    const ConstImageView buffer(pixels, kBufferWidth, kBufferHeight);
    std::vector<uint16_t> screen(static_cast<size_t>(kShownWidth) * kShownHeight, 0);
    CopyShownRegion(buffer, ImageView(screen, kShownWidth, kShownHeight));
    for (int y = 0; y < kShownHeight; ++y) {
        for (int x = 0; x < kShownWidth; ++x) {
            // The screen's (0, 0) is the buffer's (100, 100).
            ASSERT_EQ(screen[static_cast<size_t>(y) * kShownWidth + x], buffer.At(x + 100, y + 100))
                << x << "," << y;
        }
    }
}

TEST(CopyImage, CopiesRowsBetweenStridesAndRefusesOtherSizes) {
    // A 3x2 rectangle out of a 5-pixel-wide picture into one 4 pixels wide: the pixels between
    // the rows stay as they were on both sides.
    const std::vector<uint16_t> from = Numbered(5, 3);
    std::vector<uint16_t> to(4 * 3, 0);
    // The rectangle starts at pixel 1 * 5 + 1 = 6, which holds 7, so its rows are 7, 8, 9 and 12,
    // 13, 14.
    const ConstImageView source = ConstImageView(from, 5, 3).Sub(1, 1, 3, 2);
    CopyImage(source, ImageView(to, 4, 3).Sub(0, 1, 3, 2));
    EXPECT_EQ(to, (std::vector<uint16_t>{0, 0, 0, 0, 7, 8, 9, 0, 12, 13, 14, 0}));
    EXPECT_EQ(from, Numbered(5, 3));

    // The vector has room for both targets (4 and 9 of its 12 pixels), so it is the mismatch with
    // the 3 x 2 source that is refused.
    EXPECT_THROW(CopyImage(source, ImageView(to, 2, 2)), VumoError);
    EXPECT_THROW(CopyImage(source, ImageView(to, 3, 3)), VumoError);
}

}  // namespace
}  // namespace vumo
