#include "platform/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace vumo {
namespace {

TEST(PngWriter, WidensEveryChannelByBitReplication) {
    EXPECT_EQ(Widen5(0), 0);
    EXPECT_EQ(Widen5(31), 255);
    EXPECT_EQ(Widen5(16), 132);
    EXPECT_EQ(Widen6(63), 255);
    EXPECT_EQ(Widen6(32), 130);
    EXPECT_EQ(Widen6(1), 4);

    const std::vector<uint16_t> pixels = {0xF800, 0x07E0, 0x001F, 0x8410, 0xFFFF, 0x0000};
    const auto path =
        (std::filesystem::temp_directory_path() / "vumo_png_writer_test.png").string();
    WritePng565(path, ConstImageView(pixels, 3, 2));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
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
        WritePng565("/nonexistent-dir/shot.png", ConstImageView({&pixel, 1}, 1, 1));
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/shot.png"), std::string::npos);
    }
}

// Writes the picture with files limited to 1000 bytes; prints the error and exits with 0 when
// the writer refuses, 1 when it did not notice.
[[noreturn]] void WriteUnderFileSizeLimit(const std::string& path,
                                          const std::vector<uint16_t>& pixels) {
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    try {
        WritePng565(path, ConstImageView(pixels, 800, 600));
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        std::exit(0);
    }
    std::exit(1);
}

// A disk that fills up midway (here a file-size limit of 1000 bytes, which fails a write the way
// a full disk does): the shot is refused with the system's reason, and the file of that name
// keeps what it held, never a torn PNG.
TEST(PngWriter, AFailedWriteSaysWhyAndLeavesTheOldFileWhole) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vumo_png_full_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    std::ofstream(path) << "the earlier shot";
    std::vector<uint16_t> noise(800 * 600);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint16_t>(i * 2654435761u >> 7);

    EXPECT_EXIT(WriteUnderFileSizeLimit(path, noise), ::testing::ExitedWithCode(0),
                "Cannot write \".*shot.png\": File too large");

    std::ifstream kept(path);
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), "the earlier shot");
    // Nothing but the old shot is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vumo
