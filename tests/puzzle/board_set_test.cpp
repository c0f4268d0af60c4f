#include "puzzle/board_set.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/rotation.h"
#include "model/scene_loader.h"
#include "tests/support/scene_text.h"

namespace vumo {
namespace {

using testing::CubeLine;

// Quarter turns about z and x as the board's turn after one bake of +90.
BoardTurn TurnZ() {
    return AfterBake(IdentityTurn(), 0, 0, 90);
}
BoardTurn TurnX() {
    return AfterBake(IdentityTurn(), 90, 0, 0);
}

TEST(TurnedSlot, EachSlotGoesWhereTheTurnCarriesItsDirection) {
    struct Case {
        const char* name;
        BoardTurn turn;
        FaceSlot from, to;
    };
    const BoardTurn rz{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // x -> y, y -> -x
    const BoardTurn rx{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};  // y -> z, z -> -y
    const Case cases[] = {
        {"identity keeps x+", IdentityTurn(), kXPlus, kXPlus},
        {"identity keeps z-", IdentityTurn(), kZMinus, kZMinus},
        {"z turn: x+ to y+", rz, kXPlus, kYPlus},
        {"z turn: y+ to x-", rz, kYPlus, kXMinus},
        {"z turn keeps z+", rz, kZPlus, kZPlus},
        {"x turn: y+ to z+", rx, kYPlus, kZPlus},
        {"x turn: z+ to y-", rx, kZPlus, kYMinus},
        {"x turn: y- to z-", rx, kYMinus, kZMinus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TurnedSlot(c.turn, c.from), c.to);
    }
}

TEST(CellCentre, TheCellAtHalfTheGridSizeRoundedDownLiesAtTheOrigin) {
    struct Case {
        int32_t n;
        GridCell cell;
        TVektor centre;
    };
    const Case cases[] = {
        {4, {2, 2, 2}, {0, 0, 0}},     {4, {3, 1, 1}, {35, -35, 35}},    {5, {2, 2, 2}, {0, 0, 0}},
        {5, {4, 1, 1}, {70, -35, 35}}, {5, {0, 5, 5}, {-70, 105, -105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + ": " + std::to_string(c.cell.i) + "," +
                     std::to_string(c.cell.j) + "," + std::to_string(c.cell.k));
        EXPECT_EQ(CellCentre(c.cell, c.n), c.centre);
    }
}

TEST(BoardCellAt, UndoesOffsetAndTurn) {
    struct Case {
        const char* name;
        int32_t n;
        TVektor centre;
        BoardTurn turn;
        TVektor offset;
        std::optional<GridCell> cell;
    };
    // h = N / 2: cell (i, j, k) is centred on ((i-h)*35, (j-h)*35, (h-k)*35); h is 2 for both
    // N = 4 and N = 5, where the origin is not the middle of the grid.
    const BoardTurn rz{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const Case cases[] = {
        {"centre of the grid", 4, {0, 0, 0}, IdentityTurn(), {0, 0, 0}, GridCell{2, 2, 2}},
        {"one step along each axis",
         4,
         {35, -35, 35},
         IdentityTurn(),
         {0, 0, 0},
         GridCell{3, 1, 1}},
        {"offset slides the board", 4, {35, 0, 0}, IdentityTurn(), {35, 0, 0}, GridCell{2, 2, 2}},
        {"turned board", 4, {0, 35, 0}, rz, {0, 0, 0}, GridCell{3, 2, 2}},
        {"turned and slid", 4, {35, 35, 0}, rz, {35, 0, 0}, GridCell{3, 2, 2}},
        {"between cells", 4, {17, 0, 0}, IdentityTurn(), {0, 0, 0}, std::nullopt},
        {"odd grid: the origin", 5, {0, 0, 0}, IdentityTurn(), {0, 0, 0}, GridCell{2, 2, 2}},
        {"odd grid: two steps along x",
         5,
         {70, -35, 35},
         IdentityTurn(),
         {0, 0, 0},
         GridCell{4, 1, 1}},
        {"odd grid, turned and slid", 5, {-35, 70, 0}, rz, {-35, 0, 0}, GridCell{4, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoardCellAt(c.centre, c.turn, c.offset, c.n), c.cell);
    }
}

class BoardSetTest : public ::testing::Test {
  protected:
    // Ground cubes G and one piece P in a grid of size 4; P made current.
    static void Load(Scene& scene, const std::vector<std::string>& ground,
                     const std::vector<std::string>& piece) {
        std::string text =
            "spielraumgroesse,4\r\ngrundsteine,1\r\nG," + std::to_string(ground.size()) + "\r\n";
        for (const std::string& cube : ground) text += cube + "\r\n";
        text += "spielsteine,1\r\nP," + std::to_string(piece.size()) + "\r\n";
        for (const std::string& cube : piece) text += cube + "\r\n";
        static const FaceLibrary library = testing::TestLibrary();
        ASSERT_NO_THROW(LoadSceneText(scene, library, "test.vum", text));
        scene.currentPiece = scene.pieces;
        SelectPieceAndCollectFaces(scene, StandardTrigTables());
    }

    // Every triangle the grid walk collects, by value.
    static std::vector<TDrawEntry> Board(const Scene& scene) {
        std::vector<TDrawEntry> out;
        for (int32_t n = 0; n < scene.gridFaceCount; ++n) out.push_back(*scene.gridFaceList[n]);
        return out;
    }

    Scene scene;
};

bool SameTriangle(const TDrawEntry& a, const TDrawEntry& b) {
    return a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3 && a.normal1 == b.normal1 &&
           a.normal2 == b.normal2 && a.normal3 == b.normal3 && a.faceNormal == b.faceNormal &&
           a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void ExpectSameTriangles(const std::vector<TDrawEntry>& got, const std::vector<TDrawEntry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        EXPECT_TRUE(SameTriangle(got[n], want[n])) << "triangle " << n;
    }
}

TEST_F(BoardSetTest, SetCubesJoinTheGridInTheBoardsFrameWithTheirFacesMoved) {
    // The copy's slot kSlots[s] takes the face of the piece's slot from[s]; without a turn,
    // the face of the same slot.
    constexpr std::array<FaceSlot, 6> kSlots{kZMinus, kXPlus, kZPlus, kXMinus, kYPlus, kYMinus};
    struct Case {
        const char* name;
        BoardTurn turn;
        TVektor offset;
        GridCell pieceCell;  // where the piece's cube is in the file
        GridCell boardCell;  // where it lands in the board's own frame
        std::array<FaceSlot, 6> from;
    };
    // TurnZ carries (x, y, z) to (y, -x, z): the board's own +x points along -y. TurnX carries
    // it to (x, z, -y): the board's own +y points along -z.
    const Case cases[] = {
        {"no turn, no offset", IdentityTurn(), {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, kSlots},
        {"slid one cube along x", IdentityTurn(), {35, 0, 0}, {2, 1, 1}, {1, 1, 1}, kSlots},
        {"slid down and back", IdentityTurn(), {0, -35, 70}, {1, 1, 1}, {1, 2, 3}, kSlots},
        // The cube's centre (-35, -35, 35) is the board's own (35, -35, 35).
        {"turned about z",
         TurnZ(),
         {0, 0, 0},
         {1, 1, 1},
         {3, 1, 1},
         {kZMinus, kYMinus, kZPlus, kYPlus, kXPlus, kXMinus}},
        // (0, 35, 35) less the offset is (0, 0, 35), the board's own (0, -35, 0).
        {"turned about x and slid",
         TurnX(),
         {0, 35, 0},
         {2, 3, 1},
         {2, 1, 2},
         {kYMinus, kXPlus, kYPlus, kXMinus, kZMinus, kZPlus}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(scene, {CubeLine(3, 3, 3, "sq")},
             {CubeLine(c.pieceCell.i, c.pieceCell.j, c.pieceCell.k, "four")});
        const int32_t groundBefore = scene.groundTriangleCount;
        const TWuerfel* pieceCube = scene.pieces->cubes;
        std::deque<SetPiece> set;
        ASSERT_TRUE(SetIntoBoard(scene, *scene.pieces, c.turn, c.offset, set));
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set.back().piece, scene.pieces);
        ASSERT_EQ(set.back().cells, std::vector<GridCell>{c.boardCell});
        const TWuerfel* copy = scene.grid.At(c.boardCell.i, c.boardCell.j, c.boardCell.k);
        ASSERT_EQ(copy, &set.back().cubes.front());
        EXPECT_EQ(set.back().triangleCount, 24);
        EXPECT_EQ(scene.groundTriangleCount, groundBefore + 24);
        for (size_t s = 0; s < 6; ++s) {
            SCOPED_TRACE(s);
            const TDreieck* from = pieceCube->Face(c.from[s]).triangles;
            const TDreieck* to = copy->Face(kSlots[s]).triangles;
            for (; from && to; from = from->next, to = to->next) {
                EXPECT_EQ(to->p1, (TVektor{from->p1.x - c.offset.x, from->p1.y - c.offset.y,
                                           from->p1.z - c.offset.z}));
                EXPECT_EQ(to->faceNormal, from->faceNormal);
                EXPECT_EQ(to->red, from->red);
            }
            EXPECT_EQ(from, nullptr);
            EXPECT_EQ(to, nullptr);
        }
        // The piece itself is untouched.
        EXPECT_EQ(scene.pieces->cubes, pieceCube);
    }
}

TEST_F(BoardSetTest, APieceThatCannotGoInChangesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> piece;
        TVektor offset;
    };
    const Case cases[] = {
        {"onto a ground cube", {CubeLine(3, 3, 3, "sq")}, {0, 0, 0}},
        {"onto the grid's rim", {CubeLine(0, 1, 1, "sq")}, {0, 0, 0}},
        {"beyond the grid", {CubeLine(1, 1, 1, "sq")}, {0, 0, 140}},
        {"between cells", {CubeLine(1, 1, 1, "sq")}, {17, 0, 0}},
        {"two cubes on one cell", {CubeLine(1, 1, 1, "sq"), CubeLine(1, 1, 1, "sq")}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(scene, {CubeLine(3, 3, 3, "sq")}, c.piece);
        const std::vector<TWuerfel*> cells = scene.grid.cells;
        const int32_t ground = scene.groundTriangleCount;
        std::deque<SetPiece> set;
        EXPECT_FALSE(SetIntoBoard(scene, *scene.pieces, IdentityTurn(), c.offset, set));
        EXPECT_TRUE(set.empty());
        EXPECT_EQ(scene.grid.cells, cells);
        EXPECT_EQ(scene.groundTriangleCount, ground);
    }
}

TEST_F(BoardSetTest, SetFacesAreHiddenLikeGroundFacesAndTakingOutRestoresTheBoard) {
    // Ground at (2,2,2); the piece's two cubes to its right, touching it and each other.
    const std::vector<std::string> ground = {CubeLine(2, 2, 2, "sq")};
    const std::vector<std::string> piece = {CubeLine(3, 2, 2, "sq"), CubeLine(3, 3, 2, "sq")};
    Load(scene, ground, piece);
    const std::vector<TDrawEntry> before = Board(scene);
    ASSERT_EQ(before.size(), 6u);

    std::deque<SetPiece> set;
    ASSERT_TRUE(SetIntoBoard(scene, *scene.pieces, IdentityTurn(), {0, 0, 0}, set));
    SelectPieceAndCollectFaces(scene, StandardTrigTables());
    // 3 cubes with 6 faces each, less the two touching pairs: 18 - 4.
    EXPECT_EQ(scene.gridFaceCount, 14);

    TakeOutLast(scene, set, IdentityTurn());
    EXPECT_TRUE(set.empty());
    SelectPieceAndCollectFaces(scene, StandardTrigTables());
    ExpectSameTriangles(Board(scene), before);
    EXPECT_EQ(scene.groundTriangleCount, 6);
}

TEST_F(BoardSetTest, FacesCoveredWhileTheBoardTurnedAreTurnedWhenThePieceComesOut) {
    struct Case {
        const char* name;
        std::array<int32_t, 3> before;  // the board's bake before the piece is set
        std::array<int32_t, 3> after;   // and while it is set
    };
    const Case cases[] = {
        {"about z", {0, 0, 0}, {0, 0, 90}},
        {"about x, back", {0, 0, 0}, {-90, 0, 0}},
        {"set turned about z, then turned about x", {0, 0, 90}, {90, 0, 0}},
        {"set turned about x, then turned about z", {90, 0, 0}, {0, 0, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The piece touches the ground cube (2,2,2) along x, y and z in every case's turn.
        const std::vector<std::string> ground = {CubeLine(2, 2, 2, "four"),
                                                 CubeLine(2, 2, 3, "four")};
        const std::vector<std::string> piece = {CubeLine(3, 2, 2, "two"), CubeLine(2, 3, 2, "two"),
                                                CubeLine(2, 2, 1, "two")};
        // The reference: the same board turned with no piece ever set.
        Scene reference;
        Load(reference, ground, piece);
        for (const auto& bake : {c.before, c.after}) {
            RotateAndCollectFaces(reference, StandardTrigTables(), bake[0], bake[1], bake[2], true);
        }

        Load(scene, ground, piece);
        RotateAndCollectFaces(scene, StandardTrigTables(), c.before[0], c.before[1], c.before[2],
                              true);
        const BoardTurn atSet = AfterBake(IdentityTurn(), c.before[0], c.before[1], c.before[2]);
        std::deque<SetPiece> set;
        ASSERT_TRUE(SetIntoBoard(scene, *scene.pieces, atSet, {0, 0, 0}, set));
        SelectPieceAndCollectFaces(scene, StandardTrigTables());
        RotateAndCollectFaces(scene, StandardTrigTables(), c.after[0], c.after[1], c.after[2],
                              true);
        const BoardTurn turn = AfterBake(atSet, c.after[0], c.after[1], c.after[2]);
        TakeOutLast(scene, set, turn);
        SelectPieceAndCollectFaces(scene, StandardTrigTables());
        ExpectSameTriangles(Board(scene), Board(reference));
    }
}

}  // namespace
}  // namespace vumo
