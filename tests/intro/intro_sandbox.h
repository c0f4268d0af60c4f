#pragma once
// The intro suite's game folder: a copy of the real vumo binary in a folder of its own with its
// video module (or without, when asked) and with or without a Vumo.avi beside it, the game's data
// in another folder that is the current one, and that folder holds a decoy Vumo.avi which the
// program must never play. Runs through the harness in tests/support/program.h.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/intro/film.h"
#include "tests/intro/test_videos.h"
#include "tests/support/program.h"

namespace vumo::test {

class ProgramSandbox : public Sandbox {
  public:
    // `video`: the file to place beside the binary as Vumo.avi; none leaves it without one.
    // `videoModule`: the file to place beside it as the video module.
    explicit ProgramSandbox(
        const std::optional<std::filesystem::path>& video,
        const std::optional<std::filesystem::path>& videoModule = VUMO_VIDEO_MODULE) {
        namespace fs = std::filesystem;
        fs::create_directories(Bin());
        fs::create_directories(Work());
        fs::copy_file(VUMO_BINARY, Binary());
        if (videoModule) fs::copy_file(*videoModule, Bin() / kFilmModuleFile);
        if (video) fs::copy_file(*video, Bin() / "Vumo.avi");
        for (const char* file : {"seiten.dat", "scene001.vum", "sterne.dat", "steuerung.dat"}) {
            fs::copy_file(fs::path(VUMO_DATA_DIR) / file, Work() / file);
        }
        fs::copy_file(TestVideoPath(TestVideo::kMjpeg), Work() / "Vumo.avi");
    }

    std::filesystem::path Bin() const { return Path("bin"); }
    std::filesystem::path Work() const { return Path("work"); }
    std::filesystem::path Binary() const { return Bin() / "vumo"; }

    // Runs headless with `script`; shots land in Work().
    RunResult Run(const std::string& script) const {
        return RunScript(Binary(), script, {}, {}, Work());
    }
};

// Bright pixels (all channels at least 3/4) and whether all of them lie within the box of
// half-width dx and half-height dy around the screen's centre (400, 300).
struct BrightPixels {
    int count = 0;
    bool allNearCentre = true;
};

inline BrightPixels FindBright(const Shot& shot, int dx, int dy) {
    BrightPixels found;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const uint16_t v = shot.At(x, y);
            if ((v >> 11) < 24 || ((v >> 5) & 63) < 48 || (v & 31) < 24) continue;
            ++found.count;
            if (std::abs(x - 400) > dx || std::abs(y - 300) > dy) found.allNearCentre = false;
        }
    }
    return found;
}

}  // namespace vumo::test
