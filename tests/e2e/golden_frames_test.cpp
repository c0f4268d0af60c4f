// Whole frames of puzzles of the campaign (without their solution blocks), made headlessly by the
// game and compared pixel for pixel with the PNGs in fixtures/golden/. A change anywhere on the
// road from the scene file to the screen (loader, rotation, sort, shading, rasterizer, images,
// presentation) that moves a single pixel fails here. When a frame is meant to change, the failing
// run leaves the new shots in its sandbox folder (named in the failure); copy them over the
// fixtures after looking at them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"

namespace vumo::e2e {
namespace {

const fs::path kGolden = fs::path(VUMO_E2E_FIXTURES) / "golden";

struct GoldenRun {
    const char* name;
    std::string scene;
    std::string script;              // after the Escape that skips the intro
    std::vector<std::string> shots;  // written by the script, each compared with its fixture
};

void PrintTo(const GoldenRun& run, std::ostream* os) {
    *os << run.name;
}

class GoldenFrames : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenFrames, EveryPixelMatchesTheFixture) {
    const GoldenRun& run = GetParam();
    Sandbox box;
    for (const char* file : {"seiten.dat", "sterne.dat", "steuerung.dat"}) {
        fs::copy_file(fs::path(VUMO_SAMPLE_DATA) / file, box.Path(file),
                      fs::copy_options::overwrite_existing);
    }
    // Without its solution block: the frames are the board as the game has always drawn it, with
    // none of what a block adds over the view (the status line).
    const std::string scene = ReadFile(fs::path(VUMO_SAMPLE_DATA) / run.scene);
    const size_t block = scene.find("\r\nloesung,");
    ASSERT_NE(block, std::string::npos) << "the campaign's puzzles have a solution block";
    WriteFile(box.Path(run.scene), scene.substr(0, block + 2));
    const RunResult result = box.Run(run.script, run.scene);
    ASSERT_EQ(result.code, 0) << result.err;

    for (const std::string& name : run.shots) {
        SCOPED_TRACE(name + " in " + box.Dir().string());
        const Shot want = ReadShot(kGolden / name);
        const Shot got = ReadShot(box.Path(name));
        ASSERT_EQ(got.width, 800);
        ASSERT_EQ(got.height, 600);
        ASSERT_EQ(want.width, got.width);
        ASSERT_EQ(want.height, got.height);
        size_t differing = 0;
        int firstX = 0, firstY = 0;
        for (int y = 0; y < got.height; ++y) {
            for (int x = 0; x < got.width; ++x) {
                if (got.At(x, y) == want.At(x, y)) continue;
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        EXPECT_EQ(differing, 0u) << "first at (" << firstX << ", " << firstY << "): 0x" << std::hex
                                 << got.At(firstX, firstY) << " instead of 0x"
                                 << want.At(firstX, firstY);
    }
}

// Erste Schritte (scene003) at the start, after "n", and a tilt stopped at 42 degrees (6 of its
// 13 ticks) on the second piece; Festung (scene037), the largest drawn puzzle, at the start.
const GoldenRun kRuns[] = {
    {"ErsteSchritte",
     "scene003.vum",
     "frame\nshot erste_schritte_start.png\n"
     "key n\nframe\nshot erste_schritte_next.png\n"
     "key 7\ntick 6\nframe\nshot erste_schritte_turn.png\n",
     {"erste_schritte_start.png", "erste_schritte_next.png", "erste_schritte_turn.png"}},
    {"Festung", "scene037.vum", "frame\nshot festung_start.png\n", {"festung_start.png"}},
};

INSTANTIATE_TEST_SUITE_P(SampleData, GoldenFrames, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vumo::e2e
