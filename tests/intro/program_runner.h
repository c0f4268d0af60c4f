#pragma once
// Runs a copy of the real vumo binary: the copy sits in its own folder (with or without a
// Vumo.avi beside it), the game's data in another folder that is the current one, and that
// folder holds a decoy Vumo.avi which the program must never play.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vumo::test {

struct ProgramResult {
    int code = -1;
    std::string err;
};

// An 800x600 RGB565 picture read back from a shot (the PNG's top bits are the 565 values).
struct ShotPixels {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    friend bool operator==(const ShotPixels&, const ShotPixels&) = default;
};

class ProgramSandbox {
  public:
    // `video`: the file to place beside the binary as Vumo.avi; none leaves it without one.
    explicit ProgramSandbox(const std::optional<std::filesystem::path>& video);
    ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    const std::filesystem::path& Bin() const { return bin_; }
    const std::filesystem::path& Work() const { return work_; }
    std::filesystem::path Binary() const { return bin_ / "vumo"; }

    // Runs headless with `script`; shots land in Work().
    ProgramResult RunScript(const std::string& script) const;

  private:
    std::filesystem::path root_, bin_, work_;
};

ShotPixels ReadShotPng(const std::filesystem::path& path);

// Bright pixels (all channels at least 3/4) and whether all of them lie within the box of
// half-width dx and half-height dy around the screen's centre (400, 300).
struct BrightPixels {
    int count = 0;
    bool allNearCentre = true;
};
BrightPixels FindBright(const ShotPixels& shot, int dx, int dy);

}  // namespace vumo::test
