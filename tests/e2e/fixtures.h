#pragma once
// The e2e suite's game folder: the fixture data beside the real vumo binary's run, through the
// harness in tests/support/program.h.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace vumo::e2e {

namespace fs = std::filesystem;

using test::ReadFile;
using test::ReadShot;
using test::RunResult;
using test::Shot;
using test::WriteFile;

// A raw little-endian RGB565 image file as pixels.
inline std::vector<uint16_t> ReadRawImage(const fs::path& path) {
    const std::string bytes = ReadFile(path);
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

// The pixels where two shots differ (all when their sizes differ). The screen of a window and
// the headless picture are both RGB565 widened to 888, each keeping the top bits, so equal
// pictures compare equal.
inline size_t Differences(const Shot& a, const Shot& b) {
    if (a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// A scratch folder holding the fixture data: seiten.dat, scene001.vum and the two images.
class Sandbox : public test::Sandbox {
  public:
    Sandbox() {
        for (const char* file : {"seiten.dat", "scene001.vum"}) {
            fs::copy_file(fs::path(VUMO_E2E_FIXTURES) / file, Path(file));
        }
        WriteFile(Path("sterne.dat"), PatternImage(600, 600, 0));
        WriteFile(Path("steuerung.dat"), PatternImage(200, 600, 7));
    }

    // Runs vumo headless with script (after a line that skips the intro). env and args are
    // blank-separated words (see test::RunOptions).
    RunResult Run(const std::string& script, const std::string& args = "",
                  const std::string& env = "") const {
        // The intro comes first; with no video beside the binary it waits for Escape.
        return RunScript(VUMO_BINARY, "key esc\n" + script, test::Words(args), test::Words(env));
    }

    // Runs vumo with the given environment words (no script unless they set one).
    RunResult RunCommand(const std::string& env, const std::string& args) const {
        test::RunOptions options;
        options.workDir = Dir();
        options.env = test::Words(env);
        return test::RunProgram(VUMO_BINARY, test::Words(args), options);
    }
};

}  // namespace vumo::e2e
