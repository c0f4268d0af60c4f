#include "game/puzzle_play.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/sounds.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "puzzle/board_set.h"
#include "recording_host.h"
#include "tests/support/large_packing.h"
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

// A folder is listed again once a file comes or goes, which changes the folder's time; a listing
// is kept only while that time is settled, as a change within the clock's step keeps the time.
TEST(PuzzleFiles, AListingIsKeptUntilTheFolderChanges) {
    namespace fs = std::filesystem;
    using Names = std::vector<std::string>;
    const fs::path dir = fs::temp_directory_path() / ("vumo_folders_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "a.vum") << "x";
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::seconds(60);
    fs::last_write_time(dir, old);
    PuzzleFolderCache cache;
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), Names{"a.vum"});
    std::ofstream(dir / "b.vum") << "x";
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), (Names{"a.vum", "b.vum"})) << "a file added";
    fs::last_write_time(dir, old);
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), (Names{"a.vum", "b.vum"}));
    fs::remove(dir / "a.vum");
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), Names{"b.vum"}) << "a file removed";
    // Under an unchanged settled time the listing stands; under a recent one it is read anew.
    fs::last_write_time(dir, old);
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), Names{"b.vum"});
    std::ofstream(dir / "c.vum") << "x";
    fs::last_write_time(dir, old);
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), Names{"b.vum"}) << "the kept listing";
    const fs::file_time_type recent = fs::file_time_type::clock::now();
    fs::last_write_time(dir, recent);
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), (Names{"b.vum", "c.vum"}));
    fs::remove(dir / "c.vum");
    fs::last_write_time(dir, recent);
    EXPECT_EQ(CachedPuzzleFiles(cache, dir.string()), Names{"b.vum"}) << "same recent time";
    fs::remove_all(dir);
    EXPECT_TRUE(CachedPuzzleFiles(cache, dir.string()).empty()) << "the folder gone";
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
// happens to the region meanwhile, and is judged again when the board settles elsewhere.
TEST(UpdateFit, JudgesEachSettledPoseOnce) {
    testing::RecordingHost host;
    auto game = std::make_unique<Game>(host, testing::TestFonts());
    FaceLibrary library;
    ParseFaceLibrary(library, "sq,0\r\n");
    std::string cube = "1,1,1";
    for (int side = 0; side < 6; ++side) cube += ",sq,FF0000,00FF00";
    ASSERT_NO_THROW(
        LoadSceneText(game->scene, library, "t.vum",
                      "spielraumgroesse,4\r\ngrundsteine,0\r\nspielsteine,1\r\nP,1\r\n" + cube +
                          "\r\nloesung,1\r\nP,1\r\n1,1,1\r\n"));
    game->scene.currentPiece = game->scene.pieces;
    UpdateFit(*game);
    EXPECT_TRUE(game->puzzle.fits);

    // The region now lies one cube further along x: the settled pose keeps its judgement.
    game->scene.solution->pieces[0].cells[0].i += 1;
    UpdateFit(*game);
    EXPECT_TRUE(game->puzzle.fits);
    // A new offset is judged against the region as it is now.
    game->state.view.boardOffset[0] = -kCubeEdge;
    UpdateFit(*game);
    EXPECT_TRUE(game->puzzle.fits);
    game->state.view.boardOffset[0] = 0;
    UpdateFit(*game);
    EXPECT_FALSE(game->puzzle.fits);
}

// Puzzles on a grid of size 4 (interior cells 1..3) with one-colour cubes.
struct PuzzlePiece {
    std::string name;
    std::vector<GridCell> cubes;     // where it stands in the view
    std::vector<GridCell> solution;  // its block entry
};

std::string CubeLine(const GridCell& c) {
    std::string line = std::to_string(c.i) + "," + std::to_string(c.j) + "," + std::to_string(c.k);
    for (int side = 0; side < 6; ++side) line += ",sq,FF0000,00FF00";
    return line + "\r\n";
}

std::string PuzzleText(const std::vector<GridCell>& ground, const std::vector<PuzzlePiece>& pieces,
                       bool withBlock = true, int gridSize = 4) {
    std::string text = "spielraumgroesse," + std::to_string(gridSize) + "\r\ngrundsteine," +
                       std::string(ground.empty() ? "0" : "1") + "\r\n";
    if (!ground.empty()) {
        text += "boden," + std::to_string(ground.size()) + "\r\n";
        for (const GridCell& c : ground) text += CubeLine(c);
    }
    text += "spielsteine," + std::to_string(pieces.size()) + "\r\n";
    for (const PuzzlePiece& p : pieces) {
        text += p.name + "," + std::to_string(p.cubes.size()) + "\r\n";
        for (const GridCell& c : p.cubes) text += CubeLine(c);
    }
    if (!withBlock) return text;
    text += "loesung," + std::to_string(pieces.size()) + "\r\n";
    for (const PuzzlePiece& p : pieces) {
        text += p.name + "," + std::to_string(p.solution.size()) + "\r\n";
        for (const GridCell& c : p.solution) {
            text += std::to_string(c.i) + "," + std::to_string(c.j) + "," + std::to_string(c.k) +
                    "\r\n";
        }
    }
    return text;
}

// Two bars of two side by side: the region is a 2x2 square, packed along x in the block.
const std::vector<PuzzlePiece> kTwoBars = {
    {"A", {{1, 3, 2}, {2, 3, 2}}, {{1, 1, 1}, {2, 1, 1}}},
    {"B", {{1, 3, 3}, {2, 3, 3}}, {{1, 2, 1}, {2, 2, 1}}},
};
// A bar of two and a single cube in a row of three.
const std::vector<PuzzlePiece> kBarAndCube = {
    {"A", {{1, 3, 2}, {2, 3, 2}}, {{1, 1, 1}, {2, 1, 1}}},
    {"C", {{3, 3, 3}}, {{3, 1, 1}}},
};

struct PlayFixture : ::testing::Test {
    testing::RecordingHost host;
    std::unique_ptr<Game> game = std::make_unique<Game>(host, testing::TestFonts());
    FaceLibrary library;

    PlayFixture() {
        ParseFaceLibrary(library, "sq,0\r\n");
        FillTrigTables(game->trig);
    }
    // The sounds played since the last call, by name: c the chime, b the refusal, f the fanfare.
    std::string Played() {
        std::string names;
        for (const Sound sound : host.sounds) {
            names += sound == Sound::kFitChime ? 'c' : sound == Sound::kRefusalBuzz ? 'b' : 'f';
        }
        host.sounds.clear();
        return names;
    }
    void Load(const std::string& text) {
        ASSERT_NO_THROW(LoadSceneText(game->scene, library, "t.vum", text));
        game->scene.currentPiece = game->scene.pieces;
        SelectPieceAndCollectFaces(game->scene, game->trig);
    }
    TStein* Piece(const std::string& name) const {
        for (TStein* p = game->scene.pieces; p; p = p->next) {
            if (p->name == name) return p;
        }
        ADD_FAILURE() << "no piece " << name;
        return nullptr;
    }
    // Makes the piece current and settles the board in a pose that carries it onto target;
    // false when no pose does.
    bool Bring(const std::string& name, const std::vector<GridCell>& target, size_t pose = 0) {
        TStein* piece = Piece(name);
        const auto poses = FittingPoses(game->scene.gridSize, PieceCells(*piece), target);
        if (pose >= poses.size()) return false;
        game->scene.currentPiece = piece;
        SelectPieceAndCollectFaces(game->scene, game->trig);
        game->puzzle.boardTurn = poses[pose].turn;
        game->state.view.boardOffset = {poses[pose].offset.x, poses[pose].offset.y,
                                        poses[pose].offset.z};
        UpdateFit(*game);
        return true;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) AdvancePuzzleTimers(*game);
    }
};

TEST_F(PlayFixture, AnyPackingThatFillsTheRegionSolves) {
    struct Step {
        const char* piece;
        std::vector<GridCell> target;
        bool fits;           // and so is set by Space
        const char* sounds;  // as Played() names them: the piece brought to target, then Space
    };
    struct Case {
        const char* name;
        std::vector<PuzzlePiece> pieces;
        std::vector<GridCell> ground;
        std::vector<Step> steps;
        bool solved;
    };
    const Case cases[] = {
        {"identical pieces swap places",
         kTwoBars,
         {},
         {{"A", {{1, 2, 1}, {2, 2, 1}}, true, "c"}, {"B", {{1, 1, 1}, {2, 1, 1}}, true, "cf"}},
         true},
        {"a second packing of the region",
         kTwoBars,
         {},
         {{"B", {{1, 1, 1}, {1, 2, 1}}, true, "c"}, {"A", {{2, 1, 1}, {2, 2, 1}}, true, "cf"}},
         true},
        {"a placement that blocks is set, and blocks",
         kBarAndCube,
         {},
         {{"C", {{2, 1, 1}}, true, "c"}, {"A", {{1, 1, 1}, {2, 1, 1}}, false, "b"}},
         false},
        {"outside the region", kBarAndCube, {}, {{"C", {{3, 2, 1}}, false, "b"}}, false},
        {"on a ground cube in the region",
         kBarAndCube,
         {{3, 1, 1}},
         {{"C", {{3, 1, 1}}, false, "b"}, {"A", {{1, 1, 1}, {2, 1, 1}}, true, "c"}},
         false},
        {"half in the region", kBarAndCube, {}, {{"A", {{2, 1, 1}, {2, 2, 1}}, false, "b"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = std::make_unique<Game>(host, testing::TestFonts());
        Load(PuzzleText(c.ground, c.pieces));
        size_t set = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.piece);
            ASSERT_TRUE(Bring(step.piece, step.target));
            EXPECT_EQ(game->puzzle.fits, step.fits);
            SetCurrentPiece(*game);
            if (step.fits) ++set;
            ASSERT_EQ(game->puzzle.setPieces.size(), set);
            EXPECT_EQ(game->puzzle.flashTicks, step.fits ? 0 : kFlashTicks) << "a refusal flashes";
            EXPECT_EQ(Played(), step.sounds);
        }
        EXPECT_EQ(PuzzleSolved(*game), c.solved);
        EXPECT_EQ(game->puzzle.solvedShown, c.solved);
    }
}

// Space and Backspace as the player presses them, through the game's keys: what each is heard
// as, with nothing else in between (the table above holds the sounds of each placement).
TEST_F(PlayFixture, SpaceAndBackspaceAreHeardAsTheyAct) {
    enum class Act { kBring, kSpace, kBackspace };
    struct Step {
        Act act;
        const char* piece = "";
        std::vector<GridCell> target = {};
    };
    struct Case {
        const char* name;
        bool block;
        std::vector<Step> steps;
        const char* heard;  // as Played() names them
    };
    const Step bringA{Act::kBring, "A", {{1, 1, 1}, {2, 1, 1}}};
    const Step space{Act::kSpace};
    const Case cases[] = {
        {"Space on a piece that does not fit buzzes and never chimes",
         true,
         {{Act::kBring, "C", {{3, 2, 1}}}, space},
         "b"},
        {"a piece judged again in the same pose chimes once", true, {bringA, bringA}, "c"},
        {"Space sets, and on the last piece plays the fanfare",
         true,
         {bringA, space, {Act::kBring, "C", {{3, 1, 1}}}, space},
         "ccf"},
        {"a piece taken back fits where it stood and chimes again",
         true,
         {bringA, space, {Act::kBackspace}},
         "cc"},
        {"without a block nothing fits: Space buzzes", false, {space}, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = std::make_unique<Game>(host, testing::TestFonts());
        Played();
        Load(PuzzleText({}, kBarAndCube, c.block));
        for (const Step& step : c.steps) {
            switch (step.act) {
                case Act::kBring:
                    ASSERT_TRUE(Bring(step.piece, step.target));
                    break;
                case Act::kSpace:
                    GameKeyDown(*game, ' ', KeyId::kCharacter);
                    break;
                case Act::kBackspace:
                    GameKeyDown(*game, 8, KeyId::kBackspace);
                    break;
            }
        }
        EXPECT_EQ(Played(), c.heard);
    }
}

// A puzzle file that fails to load shows its error in a box, and the game stays on its puzzle.
TEST_F(PlayFixture, APuzzleThatFailsToLoadShowsItsBoxAndTheGameStays) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("vumo_switch_scene_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string refused = (dir / "refused.vum").string();
    const std::string missing = (dir / "missing.vum").string();
    std::ofstream(refused) << "nonsense\r\n";
    struct Case {
        const char* name;
        std::string path;
        std::string boxStart;
    };
    const Case cases[] = {
        {"a keyword error", refused,
         "Error reading scenefile (" + refused + "): spielraumgroesse expected"},
        {"a file that cannot be read", missing, "Cannot read scenefile (" + missing + "): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = std::make_unique<Game>(host, testing::TestFonts());
        game->library = &library;
        host.boxes.clear();
        Load(PuzzleText({}, kBarAndCube));
        game->puzzle.scenePath = "t.vum";
        const TStein* pieces = game->scene.pieces;
        EXPECT_FALSE(SwitchScene(*game, c.path));
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].rfind(c.boxStart, 0), 0u) << host.boxes[0];
        EXPECT_EQ(game->scene.pieces, pieces);
        EXPECT_EQ(game->puzzle.scenePath, "t.vum");
    }
    fs::remove_all(dir);
}

TEST_F(PlayFixture, ASymmetricPieceFitsAndSetsInEachOfItsPoses) {
    // A bar of three: eight turns carry it onto its own cells.
    Load(PuzzleText({},
                    {{"I", {{1, 3, 3}, {2, 3, 3}, {3, 3, 3}}, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}}}));
    const std::vector<GridCell> cells = {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}};
    const size_t poses = FittingPoses(4, PieceCells(*Piece("I")), cells).size();
    EXPECT_EQ(poses, 8u);
    for (size_t pose = 0; pose < poses; ++pose) {
        SCOPED_TRACE(pose);
        ASSERT_TRUE(Bring("I", cells, pose));
        EXPECT_TRUE(game->puzzle.fits);
        SetCurrentPiece(*game);
        EXPECT_TRUE(PuzzleSolved(*game));
        TakeBackPiece(*game);
        EXPECT_EQ(game->puzzle.setPieces.size(), 0u);
        EXPECT_FALSE(game->puzzle.solvedShown);
    }
}

TEST_F(PlayFixture, EachCubeShowsWhereItLandsAndTheFlashBlinksTwice) {
    // The bar stands with one cube on the ground cube, one on a region cell, one beside both.
    Load(PuzzleText({{1, 1, 1}},
                    {{"I", {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, {{2, 1, 1}, {2, 2, 1}, {2, 3, 1}}}}));
    UpdateFit(*game);
    ASSERT_FALSE(game->puzzle.fits);
    std::vector<CubeLook> want;
    for (const GridCell& c : PieceCells(*Piece("I"))) {
        want.push_back(c.i == 1   ? CubeLook::kInBoard
                       : c.i == 2 ? CubeLook::kInRegion
                                  : CubeLook::kFreeSpace);
    }
    PieceMarks marks = PuzzleMarks(*game);
    EXPECT_EQ(marks.cubes, want);
    EXPECT_FALSE(marks.flash);
    EXPECT_TRUE(marks.glowCentres.empty());

    // While the board moves the landings are not known: the plain look.
    game->state.moveActive[0] = true;
    EXPECT_TRUE(PuzzleMarks(*game).cubes.empty());
    game->state.moveActive[0] = false;

    game->state.redraw = false;
    SetCurrentPiece(*game);
    EXPECT_TRUE(game->state.redraw);
    // On for 5 ticks, off for 5, on, off: a third of a second. Each change asks for a frame.
    std::string seen;
    for (int tick = 0; tick < kFlashTicks + 2; ++tick) {
        seen += PuzzleMarks(*game).flash ? '#' : '.';
        game->state.redraw = false;
        Ticks(1);
        if (game->state.redraw) seen += '|';
    }
    EXPECT_EQ(seen, "#####|.....|#####|.......");
    EXPECT_EQ(PuzzleMarks(*game).cubes, want) << "the looks stay";

    EXPECT_TRUE(PuzzleMarks(*game).outline) << "a puzzle's piece always has its outline";

    // Once it fits, every cube takes the look of a fitting piece.
    ASSERT_TRUE(Bring("I", {{2, 1, 1}, {2, 2, 1}, {2, 3, 1}}));
    EXPECT_TRUE(game->puzzle.fits);
    EXPECT_EQ(PuzzleMarks(*game).cubes, std::vector<CubeLook>(3, CubeLook::kFits));
}

TEST_F(PlayFixture, WithoutABlockNothingIsMarkedFlashedOrHinted) {
    Load(PuzzleText({{1, 1, 1}}, {{"I", {{1, 1, 1}, {2, 1, 1}}, {}}}, false));
    UpdateFit(*game);
    SetCurrentPiece(*game);
    ShowHint(*game);
    EXPECT_FALSE(game->puzzle.fits);
    EXPECT_EQ(game->puzzle.flashTicks, 0);
    EXPECT_FALSE(game->puzzle.hint.has_value());
    EXPECT_EQ(game->puzzle.hintsUsed, 0);
    EXPECT_EQ(game->puzzle.notice, "");
    EXPECT_TRUE(PuzzleMarks(*game).Empty());
}

TEST_F(PlayFixture, AHintMarksWhereThePieceGoesUntilAKeyChangesThePuzzle) {
    Load(PuzzleText({}, kBarAndCube));
    game->scene.currentPiece = Piece("A");
    ShowHint(*game);
    ASSERT_TRUE(game->puzzle.hint.has_value());
    EXPECT_EQ(game->puzzle.hint->piece, Piece("A"));
    EXPECT_EQ(game->puzzle.hintsUsed, 1);
    EXPECT_EQ(game->puzzle.notice, kHintNotice);
    // The marks stand on the target cells, carried by the turns baked into the board.
    game->puzzle.boardTurn = AllBoardTurns()[5];
    const auto& t = game->puzzle.boardTurn;
    std::vector<TVektor> centres;
    for (const GridCell& c : game->puzzle.hint->cells) {
        const TVektor own = CellCentre(c, 4);
        centres.push_back({t[0][0] * own.x + t[0][1] * own.y + t[0][2] * own.z,
                           t[1][0] * own.x + t[1][1] * own.y + t[1][2] * own.z,
                           t[2][0] * own.x + t[2][1] * own.y + t[2][2] * own.z});
    }
    EXPECT_EQ(PuzzleMarks(*game).glowCentres, centres);
    // Only while its piece is current.
    game->scene.currentPiece = Piece("C");
    EXPECT_TRUE(PuzzleMarks(*game).glowCentres.empty());
    game->scene.currentPiece = Piece("A");
    game->puzzle.boardTurn = IdentityTurn();

    // Time alone does not take them away, and asking again is not another hint.
    Ticks(10 * kTicksPerSecond);
    EXPECT_FALSE(PuzzleMarks(*game).glowCentres.empty());
    GameKeyDown(*game, kHintKey, KeyId::kCharacter);
    EXPECT_EQ(game->puzzle.hintsUsed, 1);
    EXPECT_EQ(game->puzzle.keysUsed, 0);

    // A key that changes the puzzle does.
    game->state.redraw = false;
    GameKeyDown(*game, 'u', KeyId::kCharacter);
    EXPECT_TRUE(PuzzleMarks(*game).glowCentres.empty());
    EXPECT_TRUE(game->state.redraw);
    EXPECT_EQ(game->puzzle.keysUsed, 1);
}

// Building the placements of 64 large pieces alone takes seconds: the hint gives up within its
// bound and says so.
TEST_F(PlayFixture, AHintOnAPuzzleTooLargeToSearchGivesUpAndSaysSo) {
    std::vector<PuzzlePiece> pieces;
    for (const std::vector<GridCell>& cells : testing::LargePackingPieces()) {
        pieces.push_back({"P" + std::to_string(pieces.size()), cells, cells});
    }
    Load(PuzzleText({}, pieces, true, testing::kLargePackingGrid));
    ShowHint(*game);
    EXPECT_FALSE(game->puzzle.hint.has_value());
    EXPECT_EQ(game->puzzle.notice, kNoHintNotice);
}

TEST_F(PlayFixture, FollowingTheHintsSolvesThePuzzle) {
    Load(PuzzleText({}, kBarAndCube));
    game->puzzle.boardTurn = AllBoardTurns()[3];
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        ShowHint(*game);
        ASSERT_TRUE(game->puzzle.hint.has_value());
        ASSERT_TRUE(Bring(game->scene.currentPiece->name, game->puzzle.hint->cells));
        EXPECT_TRUE(game->puzzle.fits);
        SetCurrentPiece(*game);
        EXPECT_FALSE(game->puzzle.hint.has_value()) << "a set piece ends its hint";
    }
    EXPECT_TRUE(PuzzleSolved(*game));
    EXPECT_EQ(game->puzzle.hintsUsed, 2);
    // Nothing is left to hint at.
    ShowHint(*game);
    EXPECT_EQ(game->puzzle.hintsUsed, 2);
}

// Starting a puzzle over gives a fresh session, but the hints it took in this run still count for
// its solve; another puzzle's do not.
TEST_F(PlayFixture, HintsOfThisRunCountForTheSolveAfterStartingOver) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vumo_run_hints_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* name : {"a.vum", "b.vum"})
        std::ofstream(dir / name) << PuzzleText({}, kBarAndCube);
    struct Case {
        const char* name;
        std::vector<KeyId> keys;  // after the hint on a.vum
        const char* solved;       // the puzzle then solved without a hint
        int32_t hints;            // its record's hints
    };
    const Case cases[] = {
        {"F2", {KeyId::kF2}, "a.vum", 1},
        {"F2 twice", {KeyId::kF2, KeyId::kF2}, "a.vum", 1},
        {"Page Down and back", {KeyId::kPageDown, KeyId::kPageUp}, "a.vum", 1},
        {"another puzzle", {KeyId::kPageDown}, "b.vum", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = std::make_unique<Game>(host, testing::TestFonts());
        game->library = &library;
        ASSERT_TRUE(SwitchScene(*game, (dir / "a.vum").string()));
        ShowHint(*game);
        ASSERT_EQ(game->puzzle.hintsUsed, 1);
        for (const KeyId key : c.keys) GameKeyDown(*game, 0, key);
        EXPECT_EQ(fs::path(game->puzzle.scenePath).filename(), c.solved);
        EXPECT_EQ(game->puzzle.hintsUsed, 0) << "a fresh session";
        for (const PuzzlePiece& piece : kBarAndCube) {
            ASSERT_TRUE(Bring(piece.name, piece.solution));
            SetCurrentPiece(*game);
        }
        ASSERT_TRUE(PuzzleSolved(*game));
        NoteSolve(*game);
        ASSERT_EQ(game->status.progress.solved.size(), 1u);
        EXPECT_EQ(game->status.progress.solved[0].name, c.solved);
        EXPECT_EQ(game->status.progress.solved[0].fewestHints, c.hints);
    }
    fs::remove_all(dir);
}

// A puzzle's start takes its par and hash from what was read of the same version of its file:
// the solver runs again only once the file's size or time changes.
TEST_F(PlayFixture, AStartTakesTheParOfTheSameFileFromTheCache) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vumo_par_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "a.vum").string();
    const std::string text = PuzzleText({}, kBarAndCube);
    std::ofstream(path) << text;
    // A file time just written may yet hide a change: only a settled one stands for the content.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(60));
    game->library = &library;
    ASSERT_TRUE(SwitchScene(*game, path));
    const int32_t par = game->puzzle.par;
    ASSERT_GT(par, 0);
    EXPECT_EQ(game->puzzle.hash, ContentHash(text));
    PuzzleFileFacts& facts = game->puzzleFacts.at(path);
    ASSERT_EQ(facts.par, par);
    facts.par = par + 100;  // what only the cache can tell
    GameKeyDown(*game, 0, KeyId::kF2);
    EXPECT_EQ(game->puzzle.par, par + 100) << "the cached par";
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
    GameKeyDown(*game, 0, KeyId::kF2);
    EXPECT_EQ(game->puzzle.par, par) << "a new time: the solver runs again";
    fs::last_write_time(path, fs::file_time_type::clock::now());
    GameKeyDown(*game, 0, KeyId::kF2);
    game->puzzleFacts.at(path).par = par + 100;
    GameKeyDown(*game, 0, KeyId::kF2);
    EXPECT_EQ(game->puzzle.par, par) << "a recent time is read anew at every start";
    fs::remove_all(dir);
}

TEST_F(PlayFixture, WhenThePiecesSetLeaveNoPackingTheStatusSaysSoAtOnce) {
    Load(PuzzleText({}, kBarAndCube));
    ASSERT_TRUE(Bring("C", {{2, 1, 1}}));
    SetCurrentPiece(*game);
    ASSERT_EQ(game->puzzle.setPieces.size(), 1u);
    ASSERT_EQ(game->scene.currentPiece, Piece("A"));
    EXPECT_TRUE(game->puzzle.deadEnd);
    ASSERT_EQ(StatusLines(*game).size(), 3u);
    EXPECT_EQ(StatusLines(*game)[2], kNoPackingNotice) << "without asking for a hint";
    ShowHint(*game);
    EXPECT_FALSE(game->puzzle.hint.has_value());
    EXPECT_EQ(game->puzzle.hintsUsed, 0);
    EXPECT_EQ(game->puzzle.notice, "No packing is left: Backspace takes a piece back");
    EXPECT_EQ(game->puzzle.noticeTicks, kNoticeTicks);
    Ticks(kNoticeTicks);
    EXPECT_EQ(game->puzzle.notice, "");

    EXPECT_EQ(StatusLines(*game)[2], kNoPackingNotice) << "it stands while it holds";

    // Taken back, the hint finds a packing again.
    TakeBackPiece(*game);
    EXPECT_FALSE(game->puzzle.deadEnd);
    ShowHint(*game);
    EXPECT_TRUE(game->puzzle.hint.has_value());
    EXPECT_EQ(game->puzzle.hintsUsed, 1);
}

TEST_F(PlayFixture, AFitThatLeavesNoPackingIsMarkedBeforeSpaceWhileTheWarningIsOn) {
    Load(PuzzleText({}, kBarAndCube));
    struct Case {
        const char* what;
        GridCell target;  // where the cube C goes
        bool warningsOn;
        bool marked;
    };
    const Case cases[] = {
        {"the bar's two cells are left apart", {2, 1, 1}, true, true},
        {"the bar still fits", {3, 1, 1}, true, false},
        {"the warning off", {2, 1, 1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->status.progress.deadEndWarnings = c.warningsOn;
        ASSERT_TRUE(Bring("C", {c.target}));
        ASSERT_TRUE(game->puzzle.fits);
        EXPECT_EQ(PuzzleMarks(*game).deadEnd, c.marked);
    }
}

TEST_F(PlayFixture, TheWarningKeyTurnsItOffAndOnAndTheProgressKeepsIt) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("vumo_warn_" + std::to_string(getpid()));
    fs::remove(file);
    Load(PuzzleText({}, kBarAndCube));
    game->status.progressPath = file;
    GameKeyDown(*game, kDeadEndWarningKey, KeyId::kCharacter);
    EXPECT_FALSE(game->status.progress.deadEndWarnings);
    EXPECT_EQ(game->puzzle.notice, kWarningsOffNotice);
    EXPECT_EQ(game->puzzle.keysUsed, 0) << "a choice, not a move";
    const Result<Progress> off = LoadProgress(file);
    ASSERT_TRUE(off) << off.Error().message;
    EXPECT_FALSE(off->deadEndWarnings);
    GameKeyDown(*game, kDeadEndWarningKey, KeyId::kCharacter);
    const Result<Progress> on = LoadProgress(file);
    ASSERT_TRUE(on) << on.Error().message;
    EXPECT_TRUE(on->deadEndWarnings);
    fs::remove(file);
}

// A solve that could not be saved says so on the status line, longer than a notice stays, while
// "Solved!" shows; a saved one shows no notice and is in the file.
TEST_F(PlayFixture, ASolveThatIsNotKeptSaysSoOnTheStatusLine) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vumo_not_kept_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "a regular file, no folder\n";
    struct Case {
        fs::path progress;
        std::string notice;
    };
    const Case cases[] = {{dir / "file" / "progress", "Not kept: Not a directory"},
                          {dir / "kept" / "progress", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress.string());
        game = std::make_unique<Game>(host, testing::TestFonts());
        FillTrigTables(game->trig);
        Load(PuzzleText({}, {{"C", {{3, 3, 3}}, {{3, 1, 1}}}}));
        game->puzzle.scenePath = "t.vum";
        game->status.progressPath = c.progress;
        ASSERT_TRUE(Bring("C", {{3, 1, 1}}));
        SetCurrentPiece(*game);
        ASSERT_TRUE(PuzzleSolved(*game));
        NoteSolve(*game);
        Ticks(kNoticeTicks);
        EXPECT_EQ(game->puzzle.notice, c.notice);
        const std::vector<std::string> lines = StatusLines(*game);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2], c.notice.empty() ? kSolvedNextText : c.notice);
        EXPECT_EQ(LoadProgress(c.progress).ValueOr(Progress{}).solved.size(),
                  c.notice.empty() ? 1u : 0u);
    }
    // The failed save is also told once through the host, never behind its back.
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("the progress could not be saved"), std::string::npos)
        << host.warnings[0];
    fs::remove_all(dir);
}

// A progress path that is a FIFO keeps no progress: said once at the start, and no save tries it.
TEST_F(PlayFixture, AProgressPathThatIsAFifoIsDroppedAtTheStart) {
    namespace fs = std::filesystem;
    const fs::path fifo = fs::temp_directory_path() / ("vumo_fifo_" + std::to_string(getpid()));
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    LoadPlayProgress(*game, ProgressPath({fifo.string(), "", "", true}));
    EXPECT_FALSE(game->status.progressPath.has_value());
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find(": not a regular file"), std::string::npos) << host.warnings[0];
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
    fs::remove(fifo);
}

// The keys that bring the board from rest at offset 0 to `offset` without a turn.
std::string MovesTo(const TVektor& offset) {
    std::string keys;
    const int32_t steps[3] = {offset.x / kCubeEdge, offset.y / kCubeEdge, offset.z / kCubeEdge};
    const char plus[3] = {'r', 'u', 'f'}, minus[3] = {'l', 'd', 'b'};
    for (int axis = 0; axis < 3; ++axis) {
        keys += std::string(static_cast<size_t>(std::abs(steps[axis])),
                            steps[axis] > 0 ? plus[axis] : minus[axis]);
    }
    return keys;
}

TEST_F(PlayFixture, SpaceTypedWhileTheBoardMovesActsInItsTurnAndARefusalIsNotAKey) {
    Load(PuzzleText({}, {{"C", {{3, 3, 3}}, {{3, 1, 1}}}}));
    const auto poses = FittingPoses(4, PieceCells(*Piece("C")), {{3, 1, 1}});
    const auto pose = std::find_if(poses.begin(), poses.end(),
                                   [](const auto& p) { return p.turn == IdentityTurn(); });
    ASSERT_NE(pose, poses.end());
    const std::string moves = MovesTo(pose->offset);
    ASSERT_FALSE(moves.empty());

    // Refused at rest: the low sound, the reason for a second, and no key counted.
    GameKeyDown(*game, ' ', KeyId::kCharacter);
    EXPECT_EQ(Played(), "b");
    EXPECT_EQ(game->puzzle.notice, kNoFitNotice);
    EXPECT_EQ(game->puzzle.noticeTicks, kRefusalNoticeTicks);
    EXPECT_EQ(game->puzzle.keysUsed, 0);

    for (const char key : moves + " ") {
        GameKeyDown(*game, static_cast<unsigned char>(key), KeyId::kCharacter);
    }
    for (int tick = 0; tick < 20 * kMoveTicks && !PuzzleSolved(*game); ++tick) GameLogic(*game);
    EXPECT_TRUE(PuzzleSolved(*game));
    EXPECT_EQ(game->puzzle.keysUsed, static_cast<int32_t>(moves.size()) + 1);
}

TEST_F(PlayFixture, TheBoardIsNotSlidOutOfTheView) {
    Load(PuzzleText({}, kBarAndCube));
    for (const char key : {'r', 'l', 'u', 'd', 'f', 'b'}) {
        SCOPED_TRACE(key);
        game->state = GameState{};
        game->puzzle.keysUsed = 0;
        Played();
        int32_t accepted = 0;
        for (int press = 0; press < 30; ++press) {
            GameKeyDown(*game, static_cast<unsigned char>(key), KeyId::kCharacter);
            for (int tick = 0; tick < kMoveTicks; ++tick) GameLogic(*game);
            if (Animating(game->state)) FAIL() << "a move did not settle";
        }
        accepted = game->puzzle.keysUsed;
        EXPECT_GT(accepted, 0);
        EXPECT_LT(accepted, 30) << "the board left the view";
        EXPECT_NE(Played().find('b'), std::string::npos) << "a refused move sounds low";
        // Every region cell still in view: one more step the same way is refused.
        const BoardKey* board = FindBoardKey(static_cast<unsigned char>(key));
        EXPECT_FALSE(MoveKeepsRegionInView(*game, *board));
        // The way back is always open.
        const char back[] = {'l', 'r', 'd', 'u', 'b', 'f'};
        const char* at = std::strchr("rludfb", key);
        EXPECT_TRUE(MoveKeepsRegionInView(
            *game, *FindBoardKey(static_cast<unsigned char>(back[at - "rludfb"]))));
    }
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
