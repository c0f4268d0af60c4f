/*
 * Checks the small graphics layer from its surfaces to its picture files: copying between 16-bit
 * memory surfaces, the error left by a mode request before init, and the RGB565 to PNG writer.
 * Pixels are numbered by position so that a copy shows where each one came from, and the written
 * PNG is read back through libpng to compare its bytes.
 */
#include "game/framework/framework.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/framework/png_writer.h"

namespace vumo {
namespace {

// Pixel i holds base + i, so a value tells its place: in a surface 10 wide with base 0, 68 is
// column 8, row 6. The single running index relies on rows without padding.
MGLDC* Surface(int32_t w, int32_t h, uint16_t base) {
    MGLDC* dc = MGL_createMemoryDC(w, h, 16, &kRgb565Format);
    for (int32_t i = 0; i < w * h; ++i) dc->surface[i] = static_cast<uint16_t>(base + i);
    return dc;
}

TEST(Framework, MemorySurfacesAreGapFreeAndBlitCopiesTheHalfOpenRectangle) {
    MGLDC* src = Surface(10, 8, 0);
    MGLDC* dst = Surface(4, 3, 1000);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->bytesPerLine, 20);
    // Columns 2..5, rows 1..3 of src land at (0, 0): exactly the 4x3 destination.
    MGL_bitBltCoord(dst, src, 2, 1, 6, 4, 0, 0, 0);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(dst->surface[y * 4 + x], (y + 1) * 10 + (x + 2)) << x << "," << y;
        }
    }
    // A rectangle reaching past both surfaces is clipped, never written outside.
    MGLDC* small = Surface(4, 3, 1000);
    // Only 2x2 pixels are left in the source from (8, 6), and as many in the destination from (2,
    // 1), so 68 to 79 land in its lower right corner.
    MGL_bitBltCoord(small, src, 8, 6, 20, 20, 2, 1, 0);
    EXPECT_EQ(small->surface[1 * 4 + 2], 6 * 10 + 8);
    EXPECT_EQ(small->surface[2 * 4 + 3], 7 * 10 + 9);
    EXPECT_EQ(small->surface[0], 1000);
    EXPECT_EQ(small->surface[1 * 4 + 1], 1005);
    EXPECT_EQ(MGL_createMemoryDC(10, 10, 8, &kRgb565Format), nullptr);
}

TEST(Framework, ModeRequestsFailWithATextBeforeInit) {
    // Clears any init left by an earlier test in the same process.
    GM_shutdown();
    GMModeInfo mode;
    EXPECT_EQ(GM_findMode(&mode, 800, 600, 16), 0);
    EXPECT_EQ(MGL_result(), grNoInit);
    EXPECT_STRNE(MGL_errorMsg(MGL_result()), "");
}

TEST(PngWriter, WidensEveryChannelByBitReplication) {
    // The top bits are repeated below: 16 is 10000 and becomes 10000100, or 132; with six bits, 32
    // becomes 10000010, or 130.
    EXPECT_EQ(Widen5(0), 0);
    EXPECT_EQ(Widen5(31), 255);
    EXPECT_EQ(Widen5(16), 132);
    EXPECT_EQ(Widen6(63), 255);
    EXPECT_EQ(Widen6(32), 130);
    EXPECT_EQ(Widen6(1), 4);

    // 0x8410 holds 16, 32 and 16 in its channels, so it must come back as 132, 130, 132.
    const std::vector<uint16_t> pixels = {0xF800, 0x07E0, 0x001F, 0x8410, 0xFFFF, 0x0000};
    const auto path =
        (std::filesystem::temp_directory_path() / "vumo_png_writer_test.png").string();
    WritePng565(path, pixels.data(), 3, 2);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // The format must be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it: 3 x 2
    // pixels of 3 bytes make 18.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    std::filesystem::remove(path);
    const std::vector<uint8_t> expected = {255, 0,   0,   0,   255, 0,   0, 0, 255,
                                           132, 130, 132, 255, 255, 255, 0, 0, 0};
    EXPECT_EQ(rgb, expected);
}

TEST(PngWriter, UnwritablePathNamesTheFile) {
    const uint16_t pixel = 0;
    try {
        WritePng565("/nonexistent-dir/shot.png", &pixel, 1, 1);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/shot.png"), std::string::npos);
    }
}

}  // namespace
}  // namespace vumo
