/*
 * Checks the rotation matrix, the choice and order of the faces collected for drawing, and the
 * turning of those faces. The fixture writes a scene as text, loads it, makes its piece current
 * and collects the faces; the tests then compare the lists by triangle pointer, so membership and
 * order both count. Rotation overwrites the coordinates inside the scene's own triangles, so a
 * test that needs the old ones copies them first. One scene serves several loads within a test,
 * and each load has to replace what the one before it left.
 */
#include "model/rotation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "model/errors.h"
#include "model/scene_loader.h"
#include "tests/support/scene_text.h"

namespace vumo {
namespace {

using testing::CubeLine;

TEST(BuildMatrix, CameraAnglesGiveTheKnownRows) {
    // The three angles are in degrees, followed by three scales and three translations. With sin
    // 305 = -0.81915, cos 305 = 0.57358 and sin 45 = cos 45 = 0.70711, the second row starts with
    // 0.81915 * 0.70711 = 0.57923.
    const TMatrix m = BuildMatrix(StandardTrigTables(), 305, 45, 0, 1, 1, 1, 0, 0, 0);
    const double expected[4][4] = {{0.70711, 0, 0.70711, 0},
                                   {0.57923, 0.57358, -0.57923, 0},
                                   {-0.40558, 0.81915, 0.40558, 0},
                                   {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-5) << r << c;
    }
    // Scale multiplies each row; the translation column stands as given.
    const TMatrix s = BuildMatrix(StandardTrigTables(), 305, 45, 0, 2, 3, 4, 5, 6, 7);
    // The scales 2, 3, 4 are r + 2 and the translations 5, 6, 7 are r + 5. For example s.m[1][1]
    // is 3 * 0.57358, about 1.7207, while s.m[1][3] stays 6 and is not scaled.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(s.m[r][c], m.m[r][c] * (r + 2));
        EXPECT_EQ(s.m[r][3], r + 5);
    }
}

class RotationTest : public ::testing::Test {
  protected:
    // Ground stone cubes and one piece P, then P made current and the lists built.
    void Load(int n, const std::vector<std::string>& ground,
              const std::vector<std::string>& piece) {
        // The counts come from the list sizes, so the headers match the cube lines that follow. An
        // empty list still writes its stone, with a count of 0.
        std::string text = "spielraumgroesse," + std::to_string(n) + "\r\ngrundsteine,1\r\nG," +
                           std::to_string(ground.size()) + "\r\n";
        for (const std::string& cube : ground) text += cube + "\r\n";
        text += "spielsteine,1\r\nP," + std::to_string(piece.size()) + "\r\n";
        for (const std::string& cube : piece) text += cube + "\r\n";
        ASSERT_NO_THROW(LoadSceneText(scene, library, "test.vum", text));
        // P is the only piece and therefore the head of the list. It must be current before the
        // faces are collected, because without a current piece the piece list stays empty.
        scene.currentPiece = scene.pieces;
        SelectPieceAndCollectFaces(scene, trig);
    }

    // Only the first gridFaceCount entries are the result. The vector may be longer, since hidden
    // faces are left out of the count, so comparing it whole would take in entries past the end.
    std::vector<TDreieck*> GridList() const {
        return {scene.gridFaceList.begin(), scene.gridFaceList.begin() + scene.gridFaceCount};
    }
    std::vector<TDreieck*> PieceList() const {
        return {scene.pieceFaceList.begin(), scene.pieceFaceList.begin() + scene.pieceFaceCount};
    }

    FaceLibrary library = testing::TestLibrary();
    Scene scene;
    const TrigTables& trig = StandardTrigTables();
};

// Lists the triangles of the given sides in the order of the slots, and within a side in the order
// of its chain, so a side with two triangles adds two entries. The cube must not be null.
std::vector<TDreieck*> Faces(const TWuerfel* cube, std::initializer_list<FaceSlot> slots) {
    std::vector<TDreieck*> list;
    for (FaceSlot slot : slots) {
        for (TDreieck* t = cube->Face(slot).triangles; t; t = t->next) list.push_back(t);
    }
    return list;
}

// Both walks agree on the first four sides and differ in the last pair: the grid takes -y before
// +y, the piece +y before -y.
TEST_F(RotationTest, GridAndPieceWalksCollectSidesInTheirOwnSlotOrders) {
    Load(4, {CubeLine(2, 2, 2, "dot")}, {CubeLine(1, 1, 1, "dot")});
    const TWuerfel* ground = scene.grid.At(2, 2, 2);
    EXPECT_EQ(GridList(),
              Faces(ground, {kZMinus, kZPlus, kXMinus, kXPlus, kYMinus, kYPlus}));  // 1,3,4,2,6,5
    EXPECT_EQ(PieceList(), Faces(scene.pieces->cubes, {kZMinus, kZPlus, kXMinus, kXPlus, kYPlus,
                                                       kYMinus}));  // 1,3,4,2,5,6
    EXPECT_EQ(scene.currentCubes, scene.pieces->cubes);
}

TEST_F(RotationTest, GridWalkRunsKOutermostAndIInnermost) {
    // The cubes lie two cells apart, so none hides a face of another and the list shows the walk
    // order alone. Cell (3, 1, 1) comes first because its k and j are lowest; (1, 1, 3) comes last
    // because of its k.
    Load(5, {CubeLine(1, 1, 3, "dot"), CubeLine(1, 3, 1, "dot"), CubeLine(3, 1, 1, "dot")}, {});
    const auto order = {kZMinus, kZPlus, kXMinus, kXPlus, kYMinus, kYPlus};
    std::vector<TDreieck*> expected;
    for (const TWuerfel* cube :
         {scene.grid.At(3, 1, 1), scene.grid.At(1, 3, 1), scene.grid.At(1, 1, 3)}) {
        const auto faces = Faces(cube, order);
        expected.insert(expected.end(), faces.begin(), faces.end());
    }
    EXPECT_EQ(GridList(), expected);
}

TEST_F(RotationTest, OnlyEmptyNeighbourCellsMakeAGroundFaceVisible) {
    struct Case {
        const char* what;
        std::vector<std::string> ground, piece;
        // A function and not a list, because the triangles it names exist only once the case's
        // scene is loaded.
        std::function<std::vector<TDreieck*>(const Scene&)> expected;
    };
    const Case cases[] = {
        {"side by side along i",
         {CubeLine(1, 2, 2, "dot"), CubeLine(2, 2, 2, "dot")},
         {},
         [](const Scene& s) {
             // The touching sides drop out, +x of the cube at i = 1 and -x of the one at i = 2,
             // which leaves five sides each.
             auto a = Faces(s.grid.At(1, 2, 2), {kZMinus, kZPlus, kXMinus, kYMinus, kYPlus});
             const auto b = Faces(s.grid.At(2, 2, 2), {kZMinus, kZPlus, kXPlus, kYMinus, kYPlus});
             a.insert(a.end(), b.begin(), b.end());
             return a;
         }},
        {"a border cube is never drawn but hides its neighbour's face",
         {CubeLine(0, 2, 2, "dot"), CubeLine(1, 2, 2, "dot"), CubeLine(4, 4, 4, "dot")},
         {},
         [](const Scene& s) {
             // In a grid of size 4 the indices run from 0 to 4, so the cubes at i = 0 and at (4,
             // 4, 4) are on the border and add no faces. The first still occupies its cell, which
             // costs the cube at i = 1 its -x side.
             return Faces(s.grid.At(1, 2, 2), {kZMinus, kZPlus, kXPlus, kYMinus, kYPlus});
         }},
        {"a piece in a ground cube's cell hides nothing",
         {CubeLine(2, 2, 2, "dot")},
         {CubeLine(2, 2, 2, "dot"), CubeLine(2, 3, 2, "dot")},
         [](const Scene& s) {
             return Faces(s.grid.At(2, 2, 2), {kZMinus, kZPlus, kXMinus, kXPlus, kYMinus, kYPlus});
         }},
    };
    for (const Case& c : cases) {
        Load(4, c.ground, c.piece);
        EXPECT_EQ(GridList(), c.expected(scene)) << c.what;
        // Piece cubes get no such culling: the two touching cubes of the last case still give 2 *
        // 6 = 12 faces.
        EXPECT_EQ(scene.pieceFaceCount, static_cast<int32_t>(6 * c.piece.size())) << c.what;
    }
}

// A ground cube and one neighbour in each of the six directions in turn: the two faces between
// them are left out, every other face of both is listed, in the walk's order (k outermost, then
// j, then i; within a cube -z, +z, -x, +x, -y, +y). The third index runs against world z, so
// the -z face looks at cell k + 1.
TEST_F(RotationTest, EachOfTheSixNeighboursHidesExactlyTheFacesBetweenThem) {
    struct Case {
        const char* what;
        int di, dj, dk;
        // The two sides that touch: the centre cube's side towards the neighbour, and the
        // neighbour's opposite side.
        FaceSlot centreHidden, neighbourHidden;
    };
    const Case cases[] = {
        {"neighbour at i - 1", -1, 0, 0, kXMinus, kXPlus},
        {"neighbour at i + 1", 1, 0, 0, kXPlus, kXMinus},
        {"neighbour at j - 1", 0, -1, 0, kYMinus, kYPlus},
        {"neighbour at j + 1", 0, 1, 0, kYPlus, kYMinus},
        {"neighbour at k + 1", 0, 0, 1, kZMinus, kZPlus},
        {"neighbour at k - 1", 0, 0, -1, kZPlus, kZMinus},
    };
    const FaceSlot order[] = {kZMinus, kZPlus, kXMinus, kXPlus, kYMinus, kYPlus};
    for (const Case& c : cases) {
        // The offsets put the neighbour at index 1 or 3, which is inside the border of a grid of
        // size 4, so both cubes are drawn.
        Load(4, {CubeLine(2, 2, 2, "dot"), CubeLine(2 + c.di, 2 + c.dj, 2 + c.dk, "dot")}, {});
        auto visible = [&](const TWuerfel* cube, FaceSlot hidden) {
            std::vector<TDreieck*> list;
            for (FaceSlot slot : order) {
                if (slot == hidden) continue;
                const auto faces = Faces(cube, {slot});
                list.insert(list.end(), faces.begin(), faces.end());
            }
            return list;
        };
        auto first = visible(scene.grid.At(2, 2, 2), c.centreHidden);
        auto second = visible(scene.grid.At(2 + c.di, 2 + c.dj, 2 + c.dk), c.neighbourHidden);
        // The walk meets the neighbour first when it lies at a lower k, j or i.
        if (std::make_tuple(c.dk, c.dj, c.di) < std::make_tuple(0, 0, 0)) std::swap(first, second);
        // By now first holds the cube the walk reaches first. The comparison puts k before j
        // before i, as the walk does: for the neighbour at j - 1 the tuple (0, -1, 0) is below
        // zero, so its five sides lead.
        first.insert(first.end(), second.begin(), second.end());
        EXPECT_EQ(GridList(), first) << c.what;
    }
}

// Copies the drawing data by value. Holding the pointers would not do, since a turn changes the
// triangles they point to.
struct Snapshot {
    std::vector<TDrawEntry> entries;
    explicit Snapshot(const std::vector<TDreieck*>& list) {
        for (const TDreieck* t : list) entries.push_back(*t);
    }
};

using Mapping = TVektor (*)(const TVektor&);

TEST_F(RotationTest, QuarterTurnsMapCoordinatesExactlyAndUndoExactly) {
    struct Case {
        // The angle a leaves x alone, b leaves y and c leaves z, as the maps below show.
        int32_t a, b, c;
        Mapping map;
    };
    // Each pair of maps undoes itself: 90 for a takes (1, 2, 3) to (1, 3, -2), and -90 takes that
    // back to (1, 2, 3).
    const Case cases[] = {
        {90, 0, 0,
         [](const TVektor& v) {
             return TVektor{v.x, v.z, -v.y};
         }},
        {-90, 0, 0,
         [](const TVektor& v) {
             return TVektor{v.x, -v.z, v.y};
         }},
        {0, 90, 0,
         [](const TVektor& v) {
             return TVektor{v.z, v.y, -v.x};
         }},
        {0, -90, 0,
         [](const TVektor& v) {
             return TVektor{-v.z, v.y, v.x};
         }},
        {0, 0, 90,
         [](const TVektor& v) {
             return TVektor{v.y, -v.x, v.z};
         }},
        {0, 0, -90,
         [](const TVektor& v) {
             return TVektor{-v.y, v.x, v.z};
         }},
    };
    // Off-centre cubes: no two axes alike, so a swapped or unnegated axis shows.
    const std::string far = CubeLine(55, 7, 31, "two", "FF0000,0000FF");
    for (const Case& c : cases) {
        Load(60, {CubeLine(3, 1, 2, "two"), CubeLine(4, 1, 2, "sq"), far},
             {CubeLine(1, 1, 1, "sq")});
        const auto grid = GridList();
        const auto piece = PieceList();
        const Snapshot before(grid), pieceBefore(piece);

        // With true as the last argument the ground faces turn and the piece stays put; with false
        // it is the other way round.
        RotateAndCollectFaces(scene, trig, c.a, c.b, c.c, true);
        EXPECT_EQ(GridList(), grid);  // same triangles, same order
        EXPECT_EQ(PieceList(), piece);
        for (size_t n = 0; n < grid.size(); ++n) {
            const TDrawEntry& old = before.entries[n];
            const TDreieck& now = *grid[n];
            // Compared without a tolerance: a quarter turn only swaps and negates axes. The
            // normals must turn along with the corners, while the colours stay.
            EXPECT_EQ(now.p1, c.map(old.p1));
            EXPECT_EQ(now.p2, c.map(old.p2));
            EXPECT_EQ(now.p3, c.map(old.p3));
            EXPECT_EQ(now.faceNormal, c.map(old.faceNormal));
            EXPECT_EQ(now.normal1, c.map(old.normal1));
            EXPECT_EQ(now.normal3, c.map(old.normal3));
            EXPECT_EQ(now.red, old.red);
            EXPECT_EQ(now.blue, old.blue);
        }
        EXPECT_EQ(Snapshot(piece).entries[0].p1, pieceBefore.entries[0].p1);

        // Takes back the single turn above, so the faces stand at their start again, which the
        // four turns below rely on.
        RotateAndCollectFaces(scene, trig, -c.a, -c.b, -c.c, true);
        for (size_t n = 0; n < grid.size(); ++n) {
            EXPECT_EQ(grid[n]->p2, before.entries[n].p2);
            EXPECT_EQ(grid[n]->normal2, before.entries[n].normal2);
        }

        // Four quarter turns make 360 degrees and must end exactly where they began, so no error
        // may build up from turn to turn.
        for (int turn = 0; turn < 4; ++turn)
            RotateAndCollectFaces(scene, trig, c.a, c.b, c.c, true);
        for (size_t n = 0; n < grid.size(); ++n) {
            EXPECT_EQ(grid[n]->p3, before.entries[n].p3);
            EXPECT_EQ(grid[n]->faceNormal, before.entries[n].faceNormal);
        }
    }
}

TEST_F(RotationTest, ZeroAnglesChangeNothingAndPieceTurnsLeaveTheBoard) {
    Load(4, {CubeLine(1, 2, 3, "two")}, {CubeLine(1, 1, 1, "sq")});
    const auto grid = GridList();
    const Snapshot before(grid);
    RotateAndCollectFaces(scene, trig, 0, 0, 0, true);
    RotateAndCollectFaces(scene, trig, 0, 0, 0, false);
    EXPECT_EQ(GridList(), grid);
    EXPECT_EQ(Snapshot(grid).entries[3].p1, before.entries[3].p1);

    // A copy, because the turn writes into this same triangle.
    const TVektor pieceBefore = scene.pieceFaceList[0]->p1;
    RotateAndCollectFaces(scene, trig, 0, 0, 90, false);
    EXPECT_EQ(scene.pieceFaceList[0]->p1, (TVektor{pieceBefore.y, -pieceBefore.x, pieceBefore.z}));
    for (size_t n = 0; n < grid.size(); ++n) EXPECT_EQ(grid[n]->p1, before.entries[n].p1);
}

TEST_F(RotationTest, DegenerateScenesCollectNothingAndNeverLeaveTheGrid) {
    // No scene at all.
    SelectPieceAndCollectFaces(scene, trig);
    EXPECT_EQ(scene.gridFaceCount, 0);
    EXPECT_EQ(scene.pieceFaceCount, 0);

    // Cells are drawn only from index 1 to n - 1. Sizes 0 and 1 have no such cell, and in size 2
    // the cube at index 0 is on the border. The piece is not bound to the grid and keeps its six
    // faces.
    for (int n : {0, 1, 2}) {
        Load(n, {CubeLine(0, 0, 0, "sq")}, {CubeLine(0, 0, 0, "sq")});
        EXPECT_EQ(scene.gridFaceCount, 0) << n;
        EXPECT_EQ(scene.pieceFaceCount, 6) << n;
    }

    // No current piece: the piece list stays empty, the grid is still collected.
    scene.currentPiece = nullptr;
    RotateAndCollectFaces(scene, trig, 90, 0, 0, true);
    EXPECT_EQ(scene.pieceFaceCount, 0);

    // A load that stopped at the pieces keyword leaves face lists of length 0 behind while
    // ground stones exist; rebuilding must not write past them.
    ASSERT_THROW(LoadSceneText(scene, library, "test.vum",
                               "spielraumgroesse,4\r\ngrundsteine,1\r\nG,1\r\n" +
                                   CubeLine(2, 2, 2, "two") + "\r\n"),
                 KeywordError);
    // Emptied by hand so that the collection starts from length 0 whatever the stopped load left.
    scene.gridFaceList.clear();
    SelectPieceAndCollectFaces(scene, trig);
    // The lone cube is inside the border and has two triangles on each of six sides, so the list
    // must grow to at least 12 entries.
    EXPECT_EQ(scene.gridFaceCount, 12);
    EXPECT_GE(scene.gridFaceList.size(), 12u);
    EXPECT_EQ(scene.pieceFaceCount, 0);

    // A keyword error on the first line leaves no grid at all.
    ASSERT_THROW(LoadSceneText(scene, library, "test.vum", "nonsense\r\n"), KeywordError);
    SelectPieceAndCollectFaces(scene, trig);
    EXPECT_EQ(scene.gridFaceCount, 0);
}

}  // namespace
}  // namespace vumo
