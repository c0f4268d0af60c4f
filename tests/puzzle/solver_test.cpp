#include "puzzle/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/scene_loader.h"
#include "tests/support/key_playback.h"
#include "tests/support/scene_text.h"

namespace vumo {
namespace {

using testing::CubeLine;

struct PieceText {
    std::string name;
    std::vector<GridCell> cells;
};

// A scene of size n with one ground cube at (1, 1, 1), the pieces in file order, then tail.
std::string SceneText(int n, const std::vector<PieceText>& pieces, const std::string& tail) {
    std::string text = "spielraumgroesse," + std::to_string(n) + "\r\ngrundsteine,1\r\nG,1\r\n" +
                       CubeLine(1, 1, 1, "dot") + "\r\nspielsteine," +
                       std::to_string(pieces.size()) + "\r\n";
    for (const PieceText& piece : pieces) {
        text += piece.name + "," + std::to_string(piece.cells.size()) + "\r\n";
        for (const GridCell& c : piece.cells) text += CubeLine(c.i, c.j, c.k, "dot") + "\r\n";
    }
    return text + tail;
}

// The solution block for the pieces in file order.
std::string Block(const std::vector<PieceText>& pieces) {
    std::string text = "loesung," + std::to_string(pieces.size()) + "\r\n";
    for (const PieceText& piece : pieces) {
        text += piece.name + "," + std::to_string(piece.cells.size()) + "\r\n";
        for (const GridCell& c : piece.cells) {
            text += std::to_string(c.i) + "," + std::to_string(c.j) + "," + std::to_string(c.k) +
                    "\r\n";
        }
    }
    return text;
}

class SolverTest : public ::testing::Test {
  protected:
    FaceLibrary library = testing::TestLibrary();
};

TEST_F(SolverTest, KeysSetEveryPieceWithTheFewestKeysEachNeeds) {
    struct Case {
        const char* what;
        int n;
        std::vector<PieceText> pieces, solution;
        std::string keys;
        int nextsPastSetPieces;
    };
    const Case cases[] = {
        // L (current at the start) lies tipped by "7" and one cube along +x from its place; I
        // then needs the board slid one cube along -z, the board keeping the turn of "7".
        {"a piece that needs a turn of the board",
         4,
         {{"I", {{2, 2, 2}}}, {"L", {{2, 2, 2}, {3, 2, 2}, {3, 2, 3}}}},
         {{"I", {{1, 1, 2}}}, {"L", {{1, 2, 2}, {2, 2, 2}, {2, 3, 2}}}},
         "7r b ",
         0},
        // An L of unequal arms lies flat, a quarter turn about the upright from its place, and
        // no other turn carries it there: one key, where the turns about x and z took three.
        {"a piece that needs a turn about the upright",
         4,
         {{"L", {{1, 2, 2}, {2, 2, 2}, {3, 2, 2}, {1, 2, 1}}}},
         {{"L", {{2, 2, 1}, {2, 2, 2}, {2, 2, 3}, {3, 2, 1}}}},
         "4 ",
         0},
        // B (current) needs three moves; A fits at once, so "n" to A first, then back to B.
        {"a piece that needs n",
         8,
         {{"A", {{2, 2, 2}}}, {"B", {{4, 4, 4}}}},
         {{"A", {{2, 2, 2}}}, {"B", {{1, 4, 4}}}},
         "n rrr ",
         0},
        // "n" order D, C, B, A (offsets needed: C none, A one +z, B three +x and one +z, D five
        // -x and one +z): C after one "n", A after one more, then "n" from D passes the set C
        // to reach B, and D comes last.
        {"n skips set pieces",
         12,
         {{"A", {{6, 7, 5}}}, {"B", {{9, 5, 5}}}, {"C", {{6, 6, 6}}}, {"D", {{1, 6, 4}}}},
         {{"A", {{6, 7, 6}}}, {"B", {{6, 5, 6}}}, {"C", {{6, 6, 6}}}, {"D", {{6, 6, 5}}}},
         "n nf nrrr llllllll ",
         1},
        // B (current) needs one move, A fits at once but needs one "n": both cost one key, and
        // the tie goes to B, the first in "n" order ("n r " would be as short).
        {"a tie goes to the piece first in n order",
         4,
         {{"A", {{2, 2, 2}}}, {"B", {{2, 3, 2}}}},
         {{"A", {{2, 2, 2}}}, {"B", {{1, 3, 2}}}},
         "r l ",
         0},
        {"no pieces", 4, {}, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_NO_THROW(
            LoadSceneText(scene, library, "test.vum", SceneText(c.n, c.pieces, Block(c.solution))));
        const std::optional<std::string> keys = SolvePuzzle(scene);
        ASSERT_TRUE(keys);
        EXPECT_EQ(*keys, c.keys);
        const testing::Playback played = testing::PlayKeys(scene, *keys);
        EXPECT_TRUE(played.solved) << played.failure;
        EXPECT_EQ(played.nextsPastSetPieces, c.nextsPastSetPieces);
    }
}

TEST_F(SolverTest, WithoutABlockOrAPlaceThatFitsThereIsNoSolution) {
    const std::vector<PieceText> pieces = {{"A", {{2, 2, 2}, {2, 2, 3}}}, {"B", {{1, 2, 2}}}};
    struct Case {
        const char* what;
        std::string tail;
    };
    const Case cases[] = {
        {"no block", ""},
        {"an unreadable block", "loesung,2\r\nA,2\r\n"},
        {"another shape", Block({{"A", {{1, 1, 2}, {2, 2, 2}}}, {"B", {{3, 3, 3}}}})},
        {"another count", Block({{"A", {{1, 2, 2}}}, {"B", {{3, 3, 3}}}})},
        {"an entry missing", Block({{"A", {{1, 2, 2}, {1, 3, 2}}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_NO_THROW(LoadSceneText(scene, library, "test.vum", SceneText(4, pieces, c.tail)));
        EXPECT_FALSE(SolvePuzzle(scene));
    }
}

// What is no puzzle is refused before any search, with the reason, even when its block is
// valid: too many pieces, a piece without a cube, a piece far outside the grid.
TEST_F(SolverTest, ScenesThatAreNoPuzzleAreRefusedWithTheirReason) {
    // One-cube pieces, each already in its place: count of them solve with one Space each.
    const auto inPlace = [](size_t count) {
        std::vector<PieceText> pieces;
        for (size_t n = 0; n < count; ++n) {
            pieces.push_back(
                {"P" + std::to_string(n),
                 {{1 + static_cast<int32_t>(n % 9), 2 + static_cast<int32_t>(n / 9 % 9),
                   2 + static_cast<int32_t>(n / 81)}}});
        }
        return pieces;
    };
    struct Case {
        const char* what;
        std::vector<PieceText> pieces;
        const char* refusal;  // null: solved
    };
    const Case cases[] = {
        {"as many pieces as the solver takes", inPlace(kMaxSolvedPieces), nullptr},
        {"one piece more", inPlace(kMaxSolvedPieces + 1), "more than 100 pieces"},
        {"a piece without a cube", {{"A", {{2, 2, 2}}}, {"Leer", {}}}, "piece 'Leer' has no cube"},
        {"a piece far outside the grid",
         {{"A", {{2, 2, 2}}}, {"Fern", {{30000, 2, 2}}}},
         "piece 'Fern' has a cube at (30000, 2, 2), outside the grid's indices 0 to 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_NO_THROW(
            LoadSceneText(scene, library, "test.vum", SceneText(12, c.pieces, Block(c.pieces))));
        const std::optional<std::string> refusal = SolveRefusal(scene);
        const std::optional<std::string> keys = SolvePuzzle(scene);
        if (c.refusal) {
            ASSERT_TRUE(refusal);
            EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
            EXPECT_FALSE(keys);
        } else {
            EXPECT_FALSE(refusal) << *refusal;
            ASSERT_TRUE(keys);
            EXPECT_EQ(std::count(keys->begin(), keys->end(), ' '),
                      static_cast<std::ptrdiff_t>(c.pieces.size()));
        }
    }
}

// Every turn the keys reach from pose in exactly length keys.
std::vector<BoardTurn> ReachedIn(const BoardTurn& from, size_t length) {
    std::vector<BoardTurn> reached{from};
    for (size_t step = 0; step < length; ++step) {
        std::vector<BoardTurn> next;
        for (const BoardTurn& turn : reached) {
            for (const BoardKey& key : kTurnKeys) next.push_back(AfterKey({turn, {}}, key).turn);
        }
        reached = std::move(next);
    }
    return reached;
}

TEST_F(SolverTest, TurnKeysReachEveryTurnTheShortestWay) {
    const std::vector<BoardTurn>& turns = AllBoardTurns();
    for (const BoardTurn& from : turns) {
        for (const BoardTurn& to : turns) {
            const std::string keys = TurnKeysBetween(from, to);
            BoardPose pose{from, {}};
            for (char key : keys) pose = AfterKey(pose, *FindBoardKey(key));
            EXPECT_EQ(pose.turn, to) << keys;
            // No shorter sequence of turn keys gets there.
            for (size_t shorter = 0; shorter < keys.size(); ++shorter) {
                const std::vector<BoardTurn> reached = ReachedIn(from, shorter);
                EXPECT_EQ(std::find(reached.begin(), reached.end(), to), reached.end()) << keys;
            }
        }
    }
    // A quarter turn about the upright is one key, as about x and z.
    EXPECT_EQ(TurnKeysBetween(IdentityTurn(), AfterBake(IdentityTurn(), 0, 90, 0)), "6");
    EXPECT_EQ(TurnKeysBetween(IdentityTurn(), AfterBake(IdentityTurn(), 0, -90, 0)), "4");
}

}  // namespace
}  // namespace vumo
