#pragma once
// Runs the real vumo binary in a scratch folder with the fixture data, and reads its shots.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::e2e {

namespace fs = std::filesystem;

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A shot as RGB565 again: the PNG's channels were widened by bit replication, so the top bits
// give the original values back exactly.
struct Shot {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> pixels;
    uint16_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
    friend bool operator==(const Shot&, const Shot&) = default;
};

inline uint16_t To565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline Shot ReadShot(const fs::path& path) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return shot;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
        return shot;
    }
    shot.width = image.width;
    shot.height = image.height;
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        shot.pixels[i] = To565(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    return shot;
}

// A raw little-endian RGB565 image file as pixels.
inline std::vector<uint16_t> ReadRawImage(const fs::path& path) {
    const std::string bytes = ReadText(path);
    std::vector<uint16_t> pixels(bytes.size() / 2);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return pixels;
}

// Raw RGB565 images with a pattern in every pixel, so that misplaced copies show.
inline std::string PatternImage(int width, int height, int seed) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(width) * height * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t v = static_cast<uint16_t>((((x / 8 + seed) & 31) << 11) |
                                                     (((y / 4) & 63) << 5) | ((x + y) & 31));
            bytes.push_back(static_cast<char>(v & 0xFF));
            bytes.push_back(static_cast<char>(v >> 8));
        }
    }
    return bytes;
}

// A scratch folder holding the fixture data: seiten.dat, scene001.vum and the two images.
class Sandbox {
  public:
    Sandbox() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = fs::temp_directory_path() / ("vumo_e2e_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* file : {"seiten.dat", "scene001.vum"}) {
            fs::copy_file(fs::path(VUMO_E2E_FIXTURES) / file, dir_ / file);
        }
        WriteText(dir_ / "sterne.dat", PatternImage(600, 600, 0));
        WriteText(dir_ / "steuerung.dat", PatternImage(200, 600, 7));
    }
    ~Sandbox() {
        if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const fs::path& Dir() const { return dir_; }
    fs::path Path(const std::string& name) const { return dir_ / name; }

    // Runs vumo headless with script (written to run.txt after a line that skips the intro).
    // env is extra "NAME=value" words; args go on the command line.
    RunResult Run(const std::string& script, const std::string& args = "",
                  const std::string& env = "") const {
        // The intro comes first; with no video beside the binary it waits for Escape.
        WriteText(dir_ / "run.txt", "key esc\n" + script);
        return RunCommand("VUMO_SCRIPT=run.txt " + env, args);
    }

    // Runs vumo with the given environment words (no script unless they set one).
    RunResult RunCommand(const std::string& env, const std::string& args) const {
        const std::string command = "cd '" + dir_.string() +
                                    "' && env -u VUMO_SCRIPT -u VUMO_WINDOWED " + env + " '" +
                                    VUMO_BINARY + "' " + args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        RunResult result;
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        result.out = ReadText(dir_ / "stdout.txt");
        result.err = ReadText(dir_ / "stderr.txt");
        return result;
    }

  private:
    fs::path dir_;
};

}  // namespace vumo::e2e
