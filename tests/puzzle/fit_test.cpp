#include "puzzle/fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/rotation.h"
#include "model/scene_loader.h"
#include "puzzle/board_keys.h"
#include "puzzle/region.h"
#include "tests/support/scene_text.h"

namespace vumo {
namespace {

using testing::CubeLine;

// Cube lines of the "dot" template: each side's triangle collapses on the side's reference
// point, so a cube's six triangles average to its centre.
std::string Dot(int i, int j, int k) {
    return CubeLine(i, j, k, "dot");
}

// A scene text: grid size, one ground stone, the pieces as (name, cube lines), then tail.
std::string SceneText(int n, const std::vector<std::string>& ground,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& pieces,
                      const std::string& tail = "") {
    std::string text = "spielraumgroesse," + std::to_string(n) + "\r\ngrundsteine,1\r\nG," +
                       std::to_string(ground.size()) + "\r\n";
    for (const std::string& cube : ground) text += cube + "\r\n";
    text += "spielsteine," + std::to_string(pieces.size()) + "\r\n";
    for (const auto& [name, cubes] : pieces) {
        text += name + "," + std::to_string(cubes.size()) + "\r\n";
        for (const std::string& cube : cubes) text += cube + "\r\n";
    }
    return text + tail;
}

class PuzzleTest : public ::testing::Test {
  protected:
    void Load(const std::string& text) {
        trace = SceneLoadTrace{};
        ASSERT_NO_THROW(LoadSceneText(scene, library, "test.vum", text, &trace));
        scene.currentPiece = scene.pieces;
        SelectPieceAndCollectFaces(scene, StandardTrigTables());
    }

    FaceLibrary library = testing::TestLibrary();
    Scene scene;
    SceneLoadTrace trace;
};

// Two pieces: A (lines 6-7) and B (lines 8-10); the text after them starts on line 11.
const std::string kTwoPieces =
    SceneText(4, {Dot(1, 1, 1)}, {{"A", {Dot(2, 2, 2)}}, {"B", {Dot(1, 2, 2), Dot(-1, 2, 3)}}});

TEST_F(PuzzleTest, TheBlockAfterThePiecesIsReadOrIgnoredWithItsLine) {
    struct Case {
        const char* what;
        std::string tail;
        std::optional<SceneSolution> solution;
        int problemLine;  // 0: no problem recorded; with a block read, what the game passed over
    };
    const SceneSolution good{11, {{"A", 12, {{2, 2, 2}}}, {"B", 14, {{1, 2, 2}, {3, -1, 70000}}}}};
    const Case cases[] = {
        {"no block", "", std::nullopt, 0},
        {"other text is not read, as ever", "whatever,1\r\n1,1,1\r\n", std::nullopt, 0},
        {"an empty line", "\r\nloesung,0\r\n", std::nullopt, 0},
        {"a block", "loesung,2\r\nA,1\r\n2,2,2\r\nB,2\r\n1,2,2\r\n3,-1,70000,ignored\r\n", good,
         16},
        {"a cell line ending in a comma", "loesung,1\r\nA,1\r\n2,2,2,\r\n",
         SceneSolution{11, {{"A", 12, {{2, 2, 2}}}}}, 13},
        {"a second block", "loesung,0\r\nloesung,0\r\n", SceneSolution{11, {}}, 12},
        {"text after the block", "loesung,0\r\n\r\nnotes\r\n", SceneSolution{11, {}}, 13},
        {"blank lines after the block", "loesung,0\r\n\r\n\r\n", SceneSolution{11, {}}, 0},
        {"an empty block", "loesung,0\r\n", SceneSolution{11, {}}, 0},
        {"a negative count", "loesung,-3\r\n", SceneSolution{11, {}}, 0},
        {"a bad count", "loesung,two\r\n", std::nullopt, 11},
        {"more entries than a scene has stones", "loesung,65537\r\n", std::nullopt, 11},
        {"a bad cell", "loesung,1\r\nA,1\r\n2,x,2\r\n", std::nullopt, 13},
        {"a cell line too short", "loesung,1\r\nA,1\r\n2,2\r\n", std::nullopt, 13},
        {"a bad cell count", "loesung,1\r\nA,one\r\n2,2,2\r\n", std::nullopt, 12},
        {"the text ends in the cells", "loesung,1\r\nA,2\r\n2,2,2\r\n", std::nullopt, 13},
        {"the text ends before a piece", "loesung,3\r\nA,1\r\n2,2,2\r\n", std::nullopt, 13},
        {"huge counts end with the text", "loesung,2\r\nA,2147483647\r\n1,1,1\r\n", std::nullopt,
         13},
        {"a title line after the block is the block's own", "loesung,0\r\ntitel,Stufen\r\n",
         SceneSolution{11, {}}, 0},
        {"text after the title", "loesung,0\r\ntitel,Stufen\r\nnotes\r\n", SceneSolution{11, {}},
         13},
        {"a title after a blank line is text after the block", "loesung,0\r\n\r\ntitel,X\r\n",
         SceneSolution{11, {}}, 13},
        {"a Ctrl-Z ends the text",
         "loesung,1\r\nA,1\r\n\x1a"
         "2,2,2\r\n",
         std::nullopt, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(kTwoPieces + c.tail);
        ASSERT_EQ(scene.solution.has_value(), c.solution.has_value());
        if (c.solution) {
            EXPECT_EQ(scene.solution->line, c.solution->line);
            ASSERT_EQ(scene.solution->pieces.size(), c.solution->pieces.size());
            for (size_t n = 0; n < c.solution->pieces.size(); ++n) {
                EXPECT_EQ(scene.solution->pieces[n].name, c.solution->pieces[n].name);
                EXPECT_EQ(scene.solution->pieces[n].line, c.solution->pieces[n].line);
                EXPECT_EQ(scene.solution->pieces[n].cells, c.solution->pieces[n].cells);
            }
        }
        if (c.problemLine == 0) {
            EXPECT_TRUE(trace.solutionProblems.empty());
        } else {
            ASSERT_EQ(trace.solutionProblems.size(), 1u);
            EXPECT_EQ(trace.solutionProblems[0].line, c.problemLine)
                << trace.solutionProblems[0].message;
            EXPECT_EQ(trace.solutionProblems[0].message.find("the game ignores the block") ==
                          std::string::npos,
                      c.solution.has_value());
        }
        // The block never changes what the rest of the file loads.
        EXPECT_TRUE(trace.errors.empty());
        ASSERT_EQ(PiecesInFileOrder(scene).size(), 2u);
    }
}

TEST_F(PuzzleTest, ATitleComesOnlyRightAfterABlockThatWasRead) {
    struct Case {
        const char* what;
        std::string tail;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"a title", "loesung,0\r\ntitel,Erste Schritte, mit Komma\r\n",
         "Erste Schritte, mit Komma"},
        {"no title line", "loesung,0\r\n", std::nullopt},
        {"an empty title", "loesung,0\r\ntitel,\r\n", std::nullopt},
        {"another keyword", "loesung,0\r\ntitle,Stufen\r\n", std::nullopt},
        {"not right after the block", "loesung,0\r\n\r\ntitel,Stufen\r\n", std::nullopt},
        {"without a block", "titel,Stufen\r\n", std::nullopt},
        {"after a block the game ignores", "loesung,x\r\ntitel,Stufen\r\n", std::nullopt},
        {"a tab becomes a blank", "loesung,0\r\ntitel,a\tb\r\n", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(kTwoPieces + c.tail);
        EXPECT_EQ(scene.title, c.title);
    }
}

TEST(TitleOfLine, ALongTitleIsCutOnACharacterStart) {
    EXPECT_EQ(TitleOfLine("titel," + std::string(kMaxTitleLength, 'x')),
              std::string(kMaxTitleLength, 'x'));
    EXPECT_EQ(TitleOfLine("titel," + std::string(kMaxTitleLength + 1, 'x')),
              std::string(kMaxTitleLength - 3, 'x') + "...");
    // "\xC3\xA4" (a-umlaut) would straddle the cut: it goes whole.
    const std::optional<std::string> cut =
        TitleOfLine("titel," + std::string(kMaxTitleLength - 4, 'x') + "\xC3\xA4" + "yyyy");
    EXPECT_EQ(cut, std::string(kMaxTitleLength - 4, 'x') + "...");
}

TEST_F(PuzzleTest, CubesKeepTheirStoredCellsAndPiecesTheirFileIndex) {
    Load(kTwoPieces);
    EXPECT_EQ(scene.grid.At(1, 1, 1)->cell, (GridCell{1, 1, 1}));
    const std::vector<const TStein*> pieces = PiecesInFileOrder(scene);
    EXPECT_EQ(pieces[0]->name, "A");
    EXPECT_EQ(pieces[1]->name, "B");
    EXPECT_EQ(scene.pieces, pieces[1]);  // the game starts with the last piece of the file
    EXPECT_EQ(PieceFileIndex(scene, pieces[0]), 0);
    EXPECT_EQ(PieceFileIndex(scene, pieces[1]), 1);
    EXPECT_EQ(PieceFileIndex(scene, scene.groundStones), -1);
    EXPECT_EQ(PieceFileIndex(scene, nullptr), -1);
    // Cube lists run against the file; -1 is stored as its low 16 bits, as it is placed.
    EXPECT_EQ(PieceCells(*pieces[1]), (std::vector<GridCell>{{65535, 2, 3}, {1, 2, 2}}));
}

// The centre of a ground cube drawn with "dot" on all six sides, from its triangles.
TVektor DotCentre(const TWuerfel& cube) {
    TVektor sum;
    for (const TWSeite& face : cube.faces) {
        sum.x += face.triangles->p1.x;
        sum.y += face.triangles->p1.y;
        sum.z += face.triangles->p1.z;
    }
    return {sum.x / 6, sum.y / 6, sum.z / 6};
}

// c(s) carried by turn, as puzzle.h defines where a board cube is drawn.
TVektor Expected(const BoardTurn& turn, const GridCell& s, int n) {
    const int h = n / 2;
    const int c[3] = {(s.i - h) * 35, (s.j - h) * 35, (h - s.k) * 35};
    TVektor out;
    int32_t* axes[3] = {&out.x, &out.y, &out.z};
    for (int r = 0; r < 3; ++r)
        *axes[r] = turn[r][0] * c[0] + turn[r][1] * c[1] + turn[r][2] * c[2];
    return out;
}

TEST_F(PuzzleTest, AfterBakeFollowsTheCubesThatRotateAndCollectTurns) {
    // Cubes apart from each other, so that every face is visible and turned by each bake.
    const int n = 6;
    const std::vector<GridCell> cells = {{1, 2, 3}, {4, 1, 1}, {3, 4, 5}, {5, 5, 2}};
    std::vector<std::string> ground;
    for (const GridCell& s : cells) ground.push_back(Dot(s.i, s.j, s.k));
    for (const char* keys :
         {"7", "3", "9", "1", "4", "6", "7913", "99731", "3333", "1977", "4444", "64791", "1463"}) {
        SCOPED_TRACE(keys);
        Load(SceneText(n, ground, {{"P", {Dot(3, 3, 3)}}}));
        BoardTurn turn = IdentityTurn();
        for (const char* key = keys; *key; ++key) {
            const auto& a = FindBoardKey(static_cast<unsigned char>(*key))->angles;
            RotateAndCollectFaces(scene, StandardTrigTables(), a[0], a[1], a[2], true);
            turn = AfterBake(turn, a[0], a[1], a[2]);
            for (const GridCell& s : cells) {
                EXPECT_EQ(DotCentre(*scene.grid.At(s.i, s.j, s.k)), Expected(turn, s, n))
                    << "after " << *key << " at " << s.i << "," << s.j << "," << s.k;
            }
        }
    }
}

TEST_F(PuzzleTest, AllBoardTurnsAreTheTwentyFourTurnsOfACube) {
    const std::vector<BoardTurn>& turns = AllBoardTurns();
    ASSERT_EQ(turns.size(), 24u);
    EXPECT_EQ(turns[0], IdentityTurn());
    for (const BoardTurn& t : turns) {
        const int det = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                        t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                        t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
        EXPECT_EQ(det, 1);
    }
}

TEST_F(PuzzleTest, TheLoadMarksEntriesWhoseCellCountIsNotTheirPiecesAndTheyNeverFit) {
    // A (one cube) gets its own cell and another one, B (two cubes) its own cells, and a third
    // entry has no piece at all.
    Load(kTwoPieces +
         "loesung,3\r\nA,2\r\n2,2,2\r\n1,1,1\r\nB,2\r\n1,2,2\r\n-1,2,3\r\nC,1\r\n"
         "1,1,1\r\n");
    ASSERT_TRUE(scene.solution);
    const std::vector<PieceSolution>& entries = scene.solution->pieces;
    ASSERT_EQ(entries.size(), 3u);
    for (const PieceSolution& entry : entries) EXPECT_TRUE(entry.prepared) << entry.name;
    EXPECT_FALSE(entries[0].matchesPiece);
    EXPECT_TRUE(entries[0].sortedCentres.empty());
    EXPECT_TRUE(entries[1].matchesPiece);
    EXPECT_EQ(entries[1].sortedCentres.size(), 2u);
    EXPECT_FALSE(entries[2].matchesPiece);

    const std::vector<const TStein*> pieces = PiecesInFileOrder(scene);
    EXPECT_FALSE(PieceFits(scene, *pieces[0], IdentityTurn(), {}));
    // A mismatched entry stays out even when the cells it holds are the piece's own.
    scene.solution->pieces[0].cells.pop_back();
    EXPECT_FALSE(PieceFits(scene, *pieces[0], IdentityTurn(), {}));
}

TEST_F(PuzzleTest, APieceFitsWhenTheBoardsTurnAndOffsetCarryItOntoItsCells) {
    // N = 4, h = 2. In the board's own frame piece L belongs on (1,2,2), (2,2,2), (2,3,2): an
    // L in the x-y plane. It is loaded as that L tipped by "7" ((x, y, z) -> (x, z, -y)) and
    // shifted one cube along +x, so it needs the turn "7" and the move "r". Piece I (a single
    // cube at (2,2,2)) belongs on (1,1,2) and needs no turn.
    const std::string text =
        SceneText(4, {Dot(3, 3, 3)},
                  {{"I", {Dot(2, 2, 2)}}, {"L", {Dot(2, 2, 2), Dot(3, 2, 2), Dot(3, 2, 3)}}},
                  "loesung,2\r\nI,1\r\n1,1,2\r\nL,3\r\n1,2,2\r\n2,2,2\r\n2,3,2\r\n");
    Load(text);
    ASSERT_TRUE(scene.solution);
    const TStein& pieceI = *PiecesInFileOrder(scene)[0];
    const TStein& pieceL = *PiecesInFileOrder(scene)[1];
    struct Case {
        const char* keys;
        TVektor offset;
        bool fitsL, fitsI;
    };
    const Case cases[] = {
        {"", {0, 0, 0}, false, false},      {"", {35, 0, 0}, false, false},
        {"7", {0, 0, 0}, false, false},     {"7", {35, 0, 0}, true, false},
        {"3", {35, 0, 0}, false, false},    {"9", {35, 0, 0}, false, false},
        {"1", {35, 0, 0}, false, false},    {"7", {35, 35, 0}, false, false},
        {"3333", {35, 0, 0}, false, false}, {"77777", {35, 0, 0}, true, false},
        {"19", {35, 0, 0}, false, false},   {"91", {35, 35, 0}, false, true},
        {"", {35, 35, 0}, false, true},     {"7", {35, 35, 0}, false, false},
        {"799", {35, 0, 0}, false, false},  {"99", {-35, -35, 0}, false, true},
        {"9999", {35, 35, 0}, false, true}, {"3", {35, 0, 35}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("keys '") + c.keys + "' offset " + std::to_string(c.offset.x) +
                     "," + std::to_string(c.offset.y) + "," + std::to_string(c.offset.z));
        BoardTurn turn = IdentityTurn();
        for (const char* key = c.keys; *key; ++key) {
            const auto& a = FindBoardKey(static_cast<unsigned char>(*key))->angles;
            turn = AfterBake(turn, a[0], a[1], a[2]);
        }
        EXPECT_EQ(PieceFits(scene, pieceL, turn, c.offset), c.fitsL);
        EXPECT_EQ(PieceFits(scene, pieceI, turn, c.offset), c.fitsI);
    }
}

TEST_F(PuzzleTest, WithoutABlockOrAnEntryNoPieceFits) {
    Load(kTwoPieces);
    const std::vector<const TStein*> pieces = PiecesInFileOrder(scene);
    EXPECT_FALSE(PieceFits(scene, *pieces[0], IdentityTurn(), {}));
    // A block with an entry for A only: A fits where it lies, B never.
    Load(kTwoPieces + "loesung,1\r\nA,1\r\n2,2,2\r\n");
    const std::vector<const TStein*> loaded = PiecesInFileOrder(scene);
    EXPECT_TRUE(PieceFits(scene, *loaded[0], IdentityTurn(), {}));
    EXPECT_FALSE(PieceFits(scene, *loaded[1], IdentityTurn(), {}));
    EXPECT_EQ(SolutionOf(scene, *loaded[1]), nullptr);
}

TEST_F(PuzzleTest, FittingPosesFindEveryTurnAndItsOffset) {
    Load(kTwoPieces);
    struct Case {
        const char* what;
        int32_t n;
        std::vector<GridCell> cells, target;
        size_t poses;
        std::vector<BoardPose> some;  // poses among them, worked out by hand
    };
    const Case cases[] = {
        // A single cube fits in every turn; a straight bar of two in the 8 that keep its axis.
        {"one cube", 4, {{2, 2, 2}}, {{1, 1, 1}}, 24, {{IdentityTurn(), {35, 35, -35}}}},
        {"a bar", 4, {{1, 2, 2}, {2, 2, 2}}, {{1, 1, 1}, {1, 1, 2}}, 8, {}},
        {"an L", 4, {{2, 2, 2}, {3, 2, 2}, {3, 2, 3}}, {{1, 2, 2}, {2, 2, 2}, {2, 3, 2}}, 2, {}},
        {"another shape",
         4,
         {{2, 2, 2}, {3, 2, 2}, {1, 2, 2}},
         {{1, 2, 2}, {2, 2, 2}, {2, 3, 2}},
         0,
         {}},
        {"another count", 4, {{2, 2, 2}}, {{1, 2, 2}, {2, 2, 2}}, 0, {}},
        {"no cells", 4, {}, {}, 0, {}},
        // An odd grid turns about the cell N / 2, off its middle. The bar along k turns about y
        // onto i; the L turns about x, its arm along +j onto -z.
        {"a bar on an odd grid",
         5,
         {{1, 2, 2}, {2, 2, 2}},
         {{4, 4, 4}, {4, 4, 3}},
         8,
         {{AfterBake(IdentityTurn(), 0, 90, 0), {35, -70, 70}}}},
        {"an L on an odd grid",
         5,
         {{2, 2, 2}, {3, 2, 2}, {3, 2, 3}},
         {{3, 3, 3}, {4, 3, 3}, {4, 4, 3}},
         2,
         {{AfterBake(IdentityTurn(), 90, 0, 0), {-35, 35, 35}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BoardPose> poses = FittingPoses(c.n, c.cells, c.target);
        EXPECT_EQ(poses.size(), c.poses);
        for (const BoardPose& want : c.some) {
            EXPECT_NE(std::find_if(poses.begin(), poses.end(),
                                   [&](const BoardPose& p) {
                                       return p.turn == want.turn && p.offset == want.offset;
                                   }),
                      poses.end())
                << "offset " << want.offset.x << "," << want.offset.y << "," << want.offset.z;
        }
        for (const BoardPose& pose : poses) {
            EXPECT_EQ(pose.offset.x % 35, 0);
            EXPECT_EQ(pose.offset.y % 35, 0);
            EXPECT_EQ(pose.offset.z % 35, 0);
            // Each pose makes the piece fit as PieceFits and the region's fit see it.
            Scene fake;
            fake.gridSize = c.n;
            TWuerfel* cubes = nullptr;
            for (const GridCell& cell : c.cells) {
                TWuerfel& cube = fake.cubeStore.emplace_back();
                cube.cell = cell;
                cube.next = cubes;
                cubes = &cube;
            }
            TStein& piece = fake.stoneStore.emplace_back();
            piece.cubes = cubes;
            fake.pieces = &piece;
            fake.solution = SceneSolution{1, {{"P", 2, c.target}}};
            EXPECT_TRUE(PieceFits(fake, piece, pose.turn, pose.offset));
            EXPECT_TRUE(FitInRegion(fake, {}, piece, pose.turn, pose.offset).fits);
        }
    }
}

}  // namespace
}  // namespace vumo
