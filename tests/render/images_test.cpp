#include "render/images.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/screen_layout.h"
#include "tests/support/guarded_buffer.h"

namespace vumo {
namespace {

using test::GuardedBuffer;

// An image whose pixel i holds i + 1 (never 0, never the guard pattern for these sizes).
std::vector<uint16_t> Numbered(int width, int height) {
    std::vector<uint16_t> image(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint16_t>(i % 40000 + 1);
    return image;
}

TEST(Images, BackdropAndPanelLandOnTheirRectangles) {
    struct Case {
        void (*show)(uint16_t*, const uint16_t*);
        int left, width;
    };
    const Case cases[] = {{ShowBackdrop, 300, 600}, {ShowPanel, 100, 200}};
    for (const Case& c : cases) {
        const std::vector<uint16_t> image = Numbered(c.width, 600);
        GuardedBuffer buf(0);
        c.show(buf.Pixels(), image.data());
        EXPECT_TRUE(buf.GuardsIntact());
        for (int y = 0; y < kBufferHeight; ++y) {
            for (int x = 0; x < kBufferWidth; ++x) {
                const bool inside = x >= c.left && x < c.left + c.width && y >= 100 && y < 700;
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
    ShowBackdrop(buf.Pixels(), backdrop.data());
    ShowPanel(buf.Pixels(), panel.data());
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
    const std::vector<uint16_t> buffer = Numbered(kBufferWidth, kBufferHeight);
    std::vector<uint16_t> screen(static_cast<size_t>(kShownWidth) * kShownHeight, 0);
    CopyShownRegion(buffer.data(), screen.data());
    for (int y = 0; y < kShownHeight; ++y) {
        for (int x = 0; x < kShownWidth; ++x) {
            ASSERT_EQ(screen[static_cast<size_t>(y) * kShownWidth + x],
                      buffer[static_cast<size_t>(y + 100) * kBufferWidth + (x + 100)])
                << x << "," << y;
        }
    }
}

TEST(CopyRows, CopiesAtLeastOneRowAndSkipsAsTold) {
    const std::vector<uint32_t> src = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint32_t> dst(12, 0);
    // Two words per row, one word skipped in the source and two in the destination.
    CopyRows(src.data(), dst.data(), 2, 2, 4, 8);
    EXPECT_EQ(dst, (std::vector<uint32_t>{1, 2, 0, 0, 4, 5, 0, 0, 0, 0, 0, 0}));
    std::vector<uint32_t> one(4, 0);
    CopyRows(src.data(), one.data(), 0, 1, 0, 0);  // a count below one still copies one row
    EXPECT_EQ(one, (std::vector<uint32_t>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace vumo
