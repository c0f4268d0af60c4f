#include "render/frame.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "model/matrix.h"
#include "tests/support/guarded_buffer.h"

namespace vumo {
namespace {

using test::GuardedBuffer;
using test::Rgb;

// A right triangle in the plane z = 0 with its right angle at model (dx, 0, 0), legs of 100
// along +x and -y, lit straight from the front (normal (0, 0, 1)).
TDreieck RightTriangle(int32_t dx, uint8_t red, uint8_t green, uint8_t blue) {
    TDreieck t;
    t.p1 = {dx, 0, 0};
    t.p2 = {dx + 100, 0, 0};
    t.p3 = {dx, -100, 0};
    t.faceNormal = t.normal1 = t.normal2 = t.normal3 = {0, 0, 1};
    t.red = red;
    t.green = green;
    t.blue = blue;
    return t;
}

struct FrameFixture : ::testing::Test {
    Scene scene;
    Renderer renderer;
    ViewState view;
    GuardedBuffer buffer{0x0841};
    std::vector<uint16_t> backdrop = std::vector<uint16_t>(600 * 600, 0xFFFF);
    std::vector<uint16_t> panel = std::vector<uint16_t>(200 * 600, 0x1111);
    bool redraw = true;

    FrameFixture() {
        view.cameraAngles = {0, 0, 0};  // the camera is then exactly the identity
    }
    void Add(std::vector<TDreieck*>& list, int32_t& count, const TDreieck& t) {
        scene.triangleStore.push_back(t);
        list.push_back(&scene.triangleStore.back());
        count = static_cast<int32_t>(list.size());
    }
    FrameTargets Targets() {
        return {buffer.View(), ConstImageView(backdrop, 600, 600), ConstImageView(panel, 200, 600)};
    }
    void Render() { RenderFrame(renderer, scene, StandardTrigTables(), view, Targets(), redraw); }
};

// Pixel (x, y) lies in the right triangle with its right angle at screen (left, 500): the flat
// top row 500 runs to left + 100, each row below one column shorter, row 600 empty.
bool InRightTriangle(int x, int y, int left) {
    return y >= 500 && y < 600 && x >= left && x <= left + 100 - (y - 500);
}

TEST_F(FrameFixture, OneBoardFaceUnderTheTranslucentPiece) {
    // At z = 0 the light is 400 / sqrt(240000) = 0.8165 and the depth cue 0.5: white becomes
    // round(31 * 0.40825) = 13, round(63 * 0.40825) = 26. The board is offset by one cube (35).
    Add(scene.gridFaceList, scene.gridFaceCount, RightTriangle(0, 31, 63, 31));
    Add(scene.pieceFaceList, scene.pieceFaceCount, RightTriangle(0, 31, 0, 0));
    view.boardOffset = {35, 0, 0};
    Render();

    // Equal depth keys: the board entry (second in the list) sorts first, the piece covers it.
    const uint16_t board = Rgb(13, 26, 13);
    const uint16_t pieceOverBoard = Rgb(13, 13, 6);      // (13+13)/2, (0+26)/2, (0+13)/2
    const uint16_t pieceOverBackdrop = Rgb(22, 31, 15);  // (13+31)/2, 63/2, 31/2
    for (int y = 100; y < 700; ++y) {
        for (int x = 300; x < 900; ++x) {
            const bool piece = InRightTriangle(x, y, 600);
            const bool ground = InRightTriangle(x, y, 635);
            const uint16_t expected =
                piece ? (ground ? pieceOverBoard : pieceOverBackdrop) : (ground ? board : 0xFFFF);
            ASSERT_EQ(buffer.At(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(buffer.At(100, 100), 0x1111);
    EXPECT_EQ(buffer.At(299, 699), 0x1111);
    EXPECT_EQ(buffer.At(50, 50), 0x0841);  // outside the shown region: never touched
    EXPECT_TRUE(buffer.GuardsIntact());
    EXPECT_FALSE(redraw);
    EXPECT_EQ(renderer.drawCount, 2);
}

TEST_F(FrameFixture, MarksDarkenTheBoardOverACubeInsideItAndTheGlowShowsOverEverything) {
    // The board face lies nearer the eye than the piece's and covers it in a plain frame.
    TDreieck board = RightTriangle(0, 31, 63, 31);
    for (TVektor* p : {&board.p1, &board.p2, &board.p3}) p->z = 100;
    Add(scene.gridFaceList, scene.gridFaceCount, board);
    Add(scene.pieceFaceList, scene.pieceFaceCount, RightTriangle(0, 31, 63, 31));
    TWuerfel& cube = scene.cubeStore.emplace_back();
    cube.Face(kZPlus).triangles = scene.pieceFaceList[0];
    scene.currentCubes = &cube;  // cell (0, 0, 0), centred on the origin in a grid of size 0
    const auto frame = [this](const PieceMarks& marks) {
        redraw = true;
        RenderFrame(renderer, scene, StandardTrigTables(), view, Targets(), redraw, marks);
        return std::pair{buffer.At(610, 505), buffer.At(810, 505)};
    };
    const auto [plainOnBoard, plainBeside] = frame({});
    EXPECT_EQ(plainBeside, 0xFFFF);

    const auto channels = [](uint16_t p) {
        return std::array<int, 3>{p >> 11, (p >> 5) & 63, p & 31};
    };
    // Inside the board the cube is no fill of its own: the board face in front shows at half.
    PieceMarks inBoard;
    inBoard.cubes = {CubeLook::kInBoard};
    const auto [darkOnBoard, darkBeside] = frame(inBoard);
    EXPECT_EQ(darkBeside, 0xFFFF);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(channels(darkOnBoard)[c], channels(plainOnBoard)[c] / 2) << c;
    }

    // The hint shows over everything: where the board face in front covers its cell, its fill
    // lies over the board and its edges are white; beside it, over the backdrop, too.
    PieceMarks glow;
    glow.glowCentres = {{0, 0, 0}, {200, 0, 0}};
    const auto [glowOnBoard, glowBeside] = frame(glow);
    EXPECT_NE(glowOnBoard, plainOnBoard);
    EXPECT_NE(glowBeside, 0xFFFF);
    // The glow's front face spans rows and columns 500 -+ 17 (at z = 17, scaled by 1500 / 1483):
    // its lower edge runs along row 517, over the board face from column 600 on.
    EXPECT_NE(plainOnBoard, 0xFFFF);
    for (int x = 600; x <= 616; ++x) EXPECT_EQ(buffer.At(x, 517), 0xFFFF) << x;
    EXPECT_EQ(renderer.drawList.size(), 4u);

    // And back to plain: nothing stays behind.
    EXPECT_EQ(frame({}), (std::pair{plainOnBoard, plainBeside}));
    EXPECT_EQ(renderer.drawList.size(), 2u);
}

TEST_F(FrameFixture, EmptySceneShowsBackdropAndPanel) {
    Render();
    EXPECT_FALSE(redraw);
    EXPECT_TRUE(renderer.drawList.empty());
    EXPECT_EQ(buffer.At(300, 100), 0xFFFF);
    EXPECT_EQ(buffer.At(299, 100), 0x1111);
    EXPECT_EQ(buffer.At(900, 100), 0x0841);
}

TEST_F(FrameFixture, FailuresEndTheirPhaseButThePanelAndFlagFollow) {
    // A board triangle inside the panel strip, gone under the panel at the end.
    Add(scene.gridFaceList, scene.gridFaceCount, RightTriangle(-450, 31, 63, 31));
    Render();
    EXPECT_EQ(buffer.At(160, 520), 0x1111);

    // Phase B: the nearer entry cannot be projected (x / t leaves int32), so the pass ends
    // there and the still nearer face after it is never drawn.
    TDreieck bad = RightTriangle(0, 31, 63, 31);
    bad.p2 = {2000000000, 0, 1400};
    TDreieck nearer = RightTriangle(0, 31, 63, 31);
    for (TVektor* p : {&nearer.p1, &nearer.p2, &nearer.p3}) p->z = 1450;
    Add(scene.gridFaceList, scene.gridFaceCount, bad);
    Add(scene.gridFaceList, scene.gridFaceCount, nearer);
    redraw = true;
    Render();
    EXPECT_FALSE(redraw);
    EXPECT_EQ(buffer.At(601, 501), 0xFFFF);  // backdrop: neither face drawn there
    EXPECT_EQ(buffer.At(160, 520), 0x1111);

    // Phase A: the offset pushes a board vertex past the int32 range; the list keeps the
    // entries filled before the failure, unsorted, and the frame still ends normally.
    view.boardOffset = {2147483000, 0, 0};
    scene.gridFaceList.resize(1);
    scene.gridFaceCount = 1;
    scene.gridFaceList[0]->p2.x = 1000;
    redraw = true;
    Render();
    EXPECT_FALSE(redraw);
    EXPECT_EQ(renderer.drawCount, 0);
    EXPECT_EQ(renderer.drawList.size(), 1u);
    EXPECT_EQ(buffer.At(160, 520), 0x1111);
}

TEST_F(FrameFixture, MatricesFollowTheViewState) {
    view.cameraAngles = {305, 45, 0};
    view.boardOffset = {35, 0, -70};
    view.moveProgress = {0, 6, 0};
    Render();
    const auto& o = renderer.objectMatrix.m;
    EXPECT_EQ(o[0][3], 35.0);
    EXPECT_EQ(o[1][3], 6.0);
    EXPECT_EQ(o[2][3], -70.0);
    EXPECT_EQ(o[0][0], 1.0);
    EXPECT_EQ(o[1][1], 1.0);
    EXPECT_EQ(o[2][2], 1.0);
    const TMatrix camera = renderer.cameraMatrix;
    Render();
    EXPECT_EQ(renderer.cameraMatrix.m, camera.m);
    EXPECT_NEAR(camera.m[1][0], 0.57923, 1e-5);
}

}  // namespace
}  // namespace vumo
