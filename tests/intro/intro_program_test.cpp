// The real program, headless: the intro before the game, driven by the script, with the video
// found beside the executable and never in the current folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/intro/intro_sandbox.h"
#include "tests/intro/test_videos.h"

namespace vumo::test {
namespace {

namespace fs = std::filesystem;

bool IsBlue(uint16_t v) {
    return (v >> 11) <= 3 && (v & 31) >= 27;
}
bool IsRed(uint16_t v) {
    return (v >> 11) >= 27 && (v & 31) <= 3;
}

// The game's first picture, reached by skipping an intro that has no video.
const Shot& GameStart() {
    static const Shot shot = [] {
        ProgramSandbox box(std::nullopt);
        const RunResult r = box.Run("key esc\nframe\nshot game.png\n");
        EXPECT_EQ(r.code, 0) << r.err;
        return ReadShot(box.Work() / "game.png");
    }();
    return shot;
}

struct PlayCase {
    const char* name;
    TestVideo video;
    const char* script;  // shows the intro in intro.png when it can, the game in game.png
    bool showsPicture;   // intro.png holds the video's first picture
};

void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class IntroThenGame : public testing::TestWithParam<PlayCase> {};

TEST_P(IntroThenGame, TheGameFollowsTheIntro) {
    const PlayCase& c = GetParam();
    ProgramSandbox box(TestVideoPath(c.video));
    const RunResult r = box.Run(c.script);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (c.showsPicture) {
        // The 320x120 picture fills rows 120-359 of the panel at (80, 60).
        const Shot intro = ReadShot(box.Work() / "intro.png");
        EXPECT_TRUE(IsBlue(intro.At(240, 300)));
        EXPECT_TRUE(IsRed(intro.At(560, 300)));
        EXPECT_EQ(intro.At(400, 150), 0);
        EXPECT_EQ(intro.At(40, 300), 0);
    }
    EXPECT_TRUE(ReadShot(box.Work() / "game.png") == GameStart());
}

constexpr const char* kPlayToTheEnd = "frame\nshot intro.png\nframe 1000\nframe\nshot game.png\n";
constexpr const char* kSkipWithEscape =
    "frame 3\nshot intro.png\nkey a\nkey esc\nframe\nshot game.png\n";

INSTANTIATE_TEST_SUITE_P(
    Videos, IntroThenGame,
    testing::Values(
        PlayCase{"cinepak_to_the_end", TestVideo::kCinepakWithSound, kPlayToTheEnd, true},
        PlayCase{"msvideo1_to_the_end", TestVideo::kMsVideo1, kPlayToTheEnd, true},
        PlayCase{"mjpeg_to_the_end", TestVideo::kMjpeg, kPlayToTheEnd, true},
        PlayCase{"pal8_to_the_end", TestVideo::kPalettized, kPlayToTheEnd, true},
        PlayCase{"truncated_to_the_end", TestVideo::kTruncated, kPlayToTheEnd, false},
        PlayCase{"corrupt_to_the_end", TestVideo::kCorrupt, kPlayToTheEnd, false},
        PlayCase{"cinepak_skipped", TestVideo::kCinepakWithSound, kSkipWithEscape, true},
        PlayCase{"pal8_skipped", TestVideo::kPalettized, kSkipWithEscape, true},
        PlayCase{"empty_skipped", TestVideo::kEmpty, kSkipWithEscape, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntroProgram, WithoutAVideoBesideTheProgramTheNoticeWaitsForEscape) {
    // The current folder holds a playable Vumo.avi; it must not be the one looked for.
    ProgramSandbox box(std::nullopt);
    const RunResult r = box.Run(
        "frame\nshot notice.png\nframe 1000\nkey r\nshot still.png\nkey esc\nframe\nshot "
        "game.png\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const Shot notice = ReadShot(box.Work() / "notice.png");
    const BrightPixels bright = FindBright(notice, 110, 12);
    EXPECT_GT(bright.count, 100) << "white text";
    EXPECT_TRUE(bright.allNearCentre);
    EXPECT_TRUE(ReadShot(box.Work() / "still.png") == notice);
    EXPECT_TRUE(ReadShot(box.Work() / "game.png") == GameStart());
}

TEST(IntroProgram, WithoutAUsableVideoModuleTheIntroIsAsWithoutAVideoAndSaysWhy) {
    // The notice of an intro without a video.
    ProgramSandbox plain(std::nullopt);
    ASSERT_EQ(plain.Run("frame\nshot notice.png\n").code, 0);
    const Shot notice = ReadShot(plain.Work() / "notice.png");

    struct Case {
        const char* name;
        std::optional<fs::path> module;
        const char* says;
    };
    const fs::path notALibrary = plain.Path("not-a-library.so");
    WriteFile(notALibrary, std::string(4096, 'x'));
    const Case cases[] = {
        {"missing", std::nullopt, "cannot open shared object file: No such file or directory"},
        {"not a library", notALibrary, "invalid ELF header"},
        {"another version", fs::path(VUMO_OTHER_VERSION_MODULE),
         "is of another version than the program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A playable film beside the program: the intro shows the notice until Escape.
        ProgramSandbox box(TestVideoPath(TestVideo::kMjpeg), c.module);
        const RunResult r =
            box.Run("frame\nshot notice.png\nframe 30\nkey esc\nframe\nshot game.png\n");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.err.starts_with("vumo: the intro cannot play its film: ")) << r.err;
        EXPECT_NE(r.err.find(std::string(kFilmModuleFile) + " beside the program"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(ReadShot(box.Work() / "notice.png") == notice);
        EXPECT_TRUE(ReadShot(box.Work() / "game.png") == GameStart());
    }
}

TEST(IntroProgram, ScriptRunningOutDuringTheIntroEndsTheProgramBeforeTheGame) {
    // Without the control panel image the game would fail with an error: it never starts.
    ProgramSandbox box(TestVideoPath(TestVideo::kMjpeg));
    fs::remove(box.Work() / "steuerung.dat");
    RunResult r = box.Run("frame 3\nkey x\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // Once the video has ended, the game starts and meets the missing file.
    r = box.Run("frame 21\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("steuerung.dat"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vumo::test
