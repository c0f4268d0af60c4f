#include "game/puzzle_play.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/framework/framework.h"
#include "game/game.h"
#include "game/sounds.h"
#include "geometry/scene_loader.h"
#include "three_pieces.h"

namespace vumo {
namespace {

TEST(NeighbourFile, StepsThroughSortedNamesAndWraps) {
    const std::vector<std::string> names = {"a.vum", "c.vum", "e.vum"};
    struct Case {
        const char* current;
        int step;
        const char* want;
    };
    const Case cases[] = {
        {"a.vum", 1, "c.vum"},  {"c.vum", 1, "e.vum"},  {"e.vum", 1, "a.vum"},  // wraps forward
        {"a.vum", -1, "e.vum"}, {"c.vum", -1, "a.vum"},                         // and back
        {"b.vum", 1, "c.vum"},  {"b.vum", -1, "a.vum"},  // a name not there stands between
        {"f.vum", 1, "a.vum"},  {"0.vum", -1, "e.vum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + std::to_string(c.step));
        EXPECT_EQ(NeighbourFile(names, c.current, c.step), c.want);
    }
    EXPECT_EQ(NeighbourFile({"only.vum"}, "only.vum", 1), "only.vum");
    EXPECT_EQ(NeighbourFile({}, "x.vum", 1), "");
}

TEST(PuzzleFiles, OnlyVumFilesOfTheFolderSortedByName) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("vumo_puzzle_files_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub.vum");
    for (const char* name : {"b.vum", "a.vum", "c.txt", "d.VUM", "e.vum.bak"}) {
        std::ofstream(dir / name) << "x";
    }
    EXPECT_EQ(PuzzleFiles(dir.string()), (std::vector<std::string>{"a.vum", "b.vum"}));
    EXPECT_TRUE(PuzzleFiles((dir / "missing").string()).empty());
    fs::remove_all(dir);
}

using testing::ThreePieces;

TEST(NextUnsetPiece, FollowsTheNOrderAndSkipsSetPieces) {
    ThreePieces p;
    struct Case {
        const char* name;
        const TStein* from;
        std::vector<const TStein*> set;
        const TStein* want;
    };
    const Case cases[] = {
        {"nothing set: the following piece", p.c, {}, p.b},
        {"wraps from the last", p.a, {}, p.c},
        {"skips a set piece", p.c, {p.b}, p.a},
        {"skips set pieces across the wrap", p.b, {p.a, p.c}, p.b},
        {"from a piece just set", p.b, {p.b}, p.a},
        {"every piece set", p.a, {p.a, p.b, p.c}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<SetPiece> set;
        for (const TStein* piece : c.set) set.emplace_back().piece = piece;
        EXPECT_EQ(NextUnsetPiece(p.scene, c.from, set), c.want);
    }
    EXPECT_EQ(NextUnsetPiece(Scene{}, nullptr, {}), nullptr);
}

// Zero crossings per second: twice the pitch of a plain tone.
double Crossings(const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n * static_cast<double>(kSoundRate) / static_cast<double>(s.size());
}

// A settled pose is judged once: the fit holds for the same piece, turn and offset whatever
// happens to the entry meanwhile, and is judged again when the board settles elsewhere.
TEST(UpdateFit, JudgesEachSettledPoseOnce) {
    auto game = std::make_unique<Game>();
    FaceLibrary library;
    ParseFaceLibrary(library, "sq,0\r\n");
    std::string cube = "1,1,1";
    for (int side = 0; side < 6; ++side) cube += ",sq,FF0000,00FF00";
    ASSERT_TRUE(LoadSceneText(game->scene, library, "t.vum",
                              "spielraumgroesse,4\r\ngrundsteine,0\r\nspielsteine,1\r\nP,1\r\n" +
                                  cube + "\r\nloesung,1\r\nP,1\r\n1,1,1\r\n"));
    game->scene.currentPiece = game->scene.pieces;
    UpdateFit(*game);
    EXPECT_TRUE(game->fits);

    // The entry now lies one cube further along x: the settled pose keeps its judgement.
    game->scene.solution->pieces[0].sortedCentres[0][0] += kCubeEdge;
    UpdateFit(*game);
    EXPECT_TRUE(game->fits);
    // A new offset is judged against the entry as it is now.
    game->state.view.pieceOffset[0] = -kCubeEdge;
    UpdateFit(*game);
    EXPECT_TRUE(game->fits);
    game->state.view.pieceOffset[0] = 0;
    UpdateFit(*game);
    EXPECT_FALSE(game->fits);
}

TEST(Sounds, ShortAudibleClickFreeAndTheRefusalIsLow) {
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {{"chime", FitChime(), 0.1, 0.4},
                          {"refusal", RefusalBuzz(), 0.1, 0.3},
                          {"fanfare", Fanfare(), 0.5, 1.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = static_cast<double>(c.samples.size()) / kSoundRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        int peak = 0;
        for (int16_t v : c.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 4000) << "audible";
        EXPECT_LT(peak, 32000) << "never clipped";
        // Starts and ends at rest: no click.
        EXPECT_LT(std::abs(static_cast<int>(c.samples.front())), 200);
        EXPECT_LT(std::abs(static_cast<int>(c.samples.back())), 200);
    }
    EXPECT_LT(Crossings(RefusalBuzz()) * 4, Crossings(FitChime()));
}

}  // namespace
}  // namespace vumo
