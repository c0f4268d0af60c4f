// The table of bad input: the real program, run headless in a folder of game files with one
// thing broken, ends with the exit code and the message that failure calls for, or carries on
// where it should. Error boxes reach standard error as "Error: <message>".

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace vumo::testing {
namespace {

namespace fs = std::filesystem;

struct BadInput {
    const char* name;
    std::function<void(const TempDir&)> breakGame;
    int exitCode;
    // Text that one "Error: " line of standard error must hold; null: standard error stays empty.
    const char* message;
    bool runWithoutRoot = false;  // file permissions must apply
    bool besideVideo = false;     // the program runs from the folder that holds Vumo.avi
};

std::string SceneWith(const std::string& from, const std::string& to) {
    std::string scene = GoodScene();
    const size_t at = scene.find(from);
    if (at == std::string::npos) throw std::logic_error("fixture has no " + from);
    return scene.replace(at, from.size(), to);
}

auto Faces(std::string text) {
    return [text](const TempDir& d) { WriteFile(d / "seiten.dat", text); };
}
auto SceneText(std::string text) {
    return [text](const TempDir& d) { WriteFile(d / "scene001.vum", text); };
}
auto Remove(const char* file) {
    return [file](const TempDir& d) { fs::remove(d / file); };
}
auto MakeDirectory(const char* file) {
    return [file](const TempDir& d) {
        fs::remove(d / file);
        fs::create_directory(d / file);
    };
}
auto Resize(const char* file, size_t bytes) {
    return [file, bytes](const TempDir& d) { WriteFile(d / file, std::string(bytes, '\x33')); };
}
auto Video(std::string bytes) {
    return [bytes](const TempDir& d) { WriteFile(d / "Vumo.avi", bytes); };
}

// A RIFF AVI header whose chunks then make no sense.
std::string CorruptAvi() {
    std::string avi(
        "RIFF\x00\x10\x00\x00"
        "AVI LIST\x40\x00\x00\x00hdrlavih",
        28);
    for (int i = 0; i < 512; ++i) avi += static_cast<char>((i * 73 + 11) & 0xFF);
    return avi;
}

const std::string kFaceHead = "voll,2\r\n";
const std::string kTriangle1 = "-50,-50,0,50,-50,0,50,50,0,1\r\n";
const std::string kTriangle2 = "-50,-50,0,50,50,0,-50,50,0,2\r\n";

// The rows that tests/e2e does not hold already (it covers the missing files, the keyword boxes,
// a bad grid size, an unknown template, a scene cut short or given as a folder, short images and
// a malformed script line).
const BadInput kRows[] = {
    // The face library: read before anything else; malformed is a start-up error (217).
    {"FacesBadInteger", Faces(kFaceHead + "-50,-50,0,50,-5O,0,50,50,0,1\r\n" + kTriangle2), 217,
     "'-5O' is not a valid integer value"},
    {"FacesHeaderWithoutComma", Faces("voll 2\r\n" + kTriangle1 + kTriangle2), 217,
     "'' is not a valid integer value"},
    {"FacesTextEndsInsideBlock", Faces(kFaceHead + kTriangle1), 217,
     "'' is not a valid integer value"},
    {"FacesNormalsCutShort",
     Faces(kFaceHead + kTriangle1 + "-50,-50,0,50,50,0,-50,50,0,2,0,0,-1,0,0,-1,0,0\r\n"), 217,
     "'' is not a valid integer value"},
    // Empty, the library would fail only at the scene's first face, and name the scene.
    {"FacesEmpty", Faces(""), 217, "seiten.dat: the face library holds no face template"},
    {"FacesOnlyComments", Faces("/ nothing but a comment\r\n"), 217,
     "seiten.dat, line 1: the face library holds no face template"},

    // The scene: each of these ends the program with its message (exit code 1).
    {"SceneBadGroundStoneCount", SceneText(SceneWith("grundsteine,1", "grundsteine,eins")), 1,
     "scene001.vum, line 2: 'eins' is not a valid integer value"},
    {"SceneBadPieceCount", SceneText(SceneWith("spielsteine,2", "spielsteine,2x")), 1,
     "scene001.vum, line 7: '2x' is not a valid integer value"},
    {"SceneBadCubeCount", SceneText(SceneWith("boden,3", "boden,$")), 1,
     "scene001.vum, line 3: '$' is not a valid integer value"},
    {"SceneBadIndex", SceneText(SceneWith("2,1,1,", "2,1,-,")), 1,
     "scene001.vum, line 5: '-' is not a valid integer value"},
    {"SceneGroundCubeOutsideGrid", SceneText(SceneWith("2,1,1,", "5,1,1,")), 1,
     "ground stone 'boden' has a cube at (5, 1, 1)"},
    {"SceneGroundCubeNegative", SceneText(SceneWith("1,1,2,", "1,-1,2,")), 1,
     "ground stone 'boden' has a cube at (1, -1, 2)"},
    {"SceneGridTooLarge", SceneText(SceneWith("spielraumgroesse,4", "spielraumgroesse,512")), 1,
     "grid size 512"},
    {"SceneGridMinusOne", SceneText(SceneWith("spielraumgroesse,4", "spielraumgroesse,-1")), 1,
     "grid size 65535"},
    {"SceneUnreadable",
     [](const TempDir& d) { fs::permissions(d / "scene001.vum", fs::perms::none); }, 1,
     "scene001.vum", true},

    // The two raw images: a long file loads like one of the listed size; a folder in place of a
    // file cannot be opened as a file of bytes.
    {"BackdropLong", Resize("sterne.dat", kBackdropBytes + 4096), 0, nullptr},
    {"BackdropIsDirectory", MakeDirectory("sterne.dat"), 1, "sterne.dat"},
    {"PanelIsDirectory", MakeDirectory("steuerung.dat"), 1, "steuerung.dat"},

    // The intro video: whatever is wrong with it, the intro ends and the game follows.
    {"VideoMissing", Remove("Vumo.avi"), 0, nullptr, false, true},
    {"VideoCorrupt", Video(CorruptAvi()), 0, nullptr, false, true},
    {"VideoEmpty", Video(""), 0, nullptr, false, true},
};

void PrintTo(const BadInput& row, std::ostream* os) {
    *os << row.name;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Whether every user may pass through folder and all the folders above it.
bool OthersCanEnter(const fs::path& folder) {
    for (fs::path p = fs::absolute(folder);; p = p.parent_path()) {
        if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
        if (p == p.root_path()) return true;
    }
}

// LeakSanitizer reads its suppressions as the user the program runs as, so "nobody" gets a copy
// in dir when the file may lie where it cannot reach (a checkout in a private folder).
std::vector<std::string> SanitizerOptionsFor(const TempDir& dir) {
    const char* lsan = std::getenv("LSAN_OPTIONS");
    if (lsan == nullptr) return {};
    std::string options = lsan;
    const std::string key = "suppressions=";
    const size_t at = options.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    const size_t to = std::min(options.find(':', from), options.size());
    fs::copy_file(options.substr(from, to - from), dir / "lsan.supp");
    return {"LSAN_OPTIONS=" + options.replace(from, to - from, (dir / "lsan.supp").string())};
}

// The lines of standard error that an error box wrote.
std::vector<std::string> ErrorLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Error: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST_P(BadInputTest, EndsWithItsExitCodeAndMessage) {
    const BadInput& row = GetParam();
    if (row.runWithoutRoot && geteuid() == 0 && getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << "running as root without a user 'nobody': root reads any file";
    }
    TempDir dir;
    if (row.runWithoutRoot && geteuid() == 0 && !OthersCanEnter(dir.Dir())) {
        GTEST_SKIP() << "user 'nobody' cannot enter the temporary folder " << dir.Dir();
    }
    WriteGoodGame(dir);
    fs::path program = VUMO_BINARY;
    if (row.besideVideo || row.runWithoutRoot) {
        // The intro looks for its video beside the executable, not in the current folder. And
        // "nobody" may not reach the build tree (a checkout in a private folder), so it runs a
        // copy in the temporary folder, with the video module that plays the video.
        fs::copy_file(program, dir / "vumo");
        fs::copy_file(VUMO_VIDEO_MODULE, dir / fs::path(VUMO_VIDEO_MODULE).filename());
        program = dir / "vumo";
    }
    row.breakGame(dir);
    // Skip the intro, draw a frame, report, quit: a run that gets past loading ends with 0.
    WriteFile(dir / "run.script", "frame\nkey esc\nframe\nstats\nkey esc\n");

    RunOptions options;
    options.workDir = dir.Dir();
    options.env = {"VUMO_SCRIPT=" + (dir / "run.script").string()};
    options.dropRoot = row.runWithoutRoot;
    if (row.runWithoutRoot) {
        const auto sanitizer = SanitizerOptionsFor(dir);
        options.env.insert(options.env.end(), sanitizer.begin(), sanitizer.end());
    }
    const RunResult r = RunProgram(program, {}, options);

    ASSERT_FALSE(r.timedOut) << "no end within the time limit; stderr:\n" << r.err;
    ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal << "; stderr:\n" << r.err;
    EXPECT_EQ(r.code, row.exitCode) << "stderr:\n" << r.err;
    if (row.message == nullptr) {
        EXPECT_EQ(r.err, "");
        // The game itself ran. (A broken video may end the intro early, so that the script's
        // first Escape already ends the game: there the exit code has to do.)
        if (!row.besideVideo) {
            EXPECT_NE(r.out.find("renders=1"), std::string::npos) << r.out;
        }
    } else {
        const std::vector<std::string> lines = ErrorLines(r.err);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(row.message) != std::string::npos;
        });
        EXPECT_TRUE(found) << "no \"Error: \" line with \"" << row.message << "\"; stderr:\n"
                           << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vumo::testing
