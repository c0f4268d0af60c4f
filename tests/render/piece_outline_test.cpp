#include "render/piece_outline.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/matrix.h"
#include "render/line.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

// The camera looking straight down -z: of cubes on the view axis only the +z faces are turned
// to the eye.
const TMatrix& Straight() {
    static const TMatrix m = BuildMatrix(StandardTrigTables(), 0, 0, 0, 1.0, 1.0, 1.0, 0, 0, 0);
    return m;
}

TEST(CollectOutlineEdges, EdgesOfTheOuterFacesTurnedToTheEyeLessThoseInsideAPlane) {
    struct Case {
        const char* name;
        std::vector<TVektor> centres;
        size_t edges;
    };
    const Case cases[] = {
        {"one cube: its front face's four edges", {{0, 0, 0}}, 4},
        {"two side by side: the edge between their front faces is left out",
         {{0, 0, 0}, {35, 0, 0}},
         6},
        {"a step: the crease between front faces at two depths stays",
         {{0, 0, 0}, {35, 0, 0}, {0, 0, 35}},
         8},
        {"none, no edges", {}, 0},
    };
    std::vector<OutlineEdge> edges(3);  // cleared first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectOutlineEdges(edges, c.centres, Straight(), Straight(), false);
        ASSERT_EQ(edges.size(), c.edges);
        for (const OutlineEdge& e : edges) {
            // Every edge lies in a front face (z = 17 or 52) and is one cube edge long.
            EXPECT_EQ(e.slot, kZPlus);
            EXPECT_TRUE(e.from[2] == 17.0 || e.from[2] == 52.0) << e.from[2];
            EXPECT_EQ(e.to[2], e.from[2]);
            const double dx = e.to[0] - e.from[0], dy = e.to[1] - e.from[1];
            EXPECT_EQ(dx * dx + dy * dy, 34.0 * 34.0);
        }
    }
    // The step's crease belongs to the cube beside the one in front: the second has four edges.
    CollectOutlineEdges(edges, cases[2].centres, Straight(), Straight(), false);
    size_t second = 0;
    for (const OutlineEdge& e : edges) second += e.cube == 1;
    EXPECT_EQ(second, 4u);

    // Off the view axis a side face turns to the eye too: the cube left of the axis shows its
    // +x face.
    CollectOutlineEdges(edges, {{-100, 0, 0}}, Straight(), Straight(), false);
    size_t side = 0;
    for (const OutlineEdge& e : edges) side += e.slot == kXPlus;
    EXPECT_EQ(side, 4u);

    // The board's transform comes first when asked: a cube moved 200 along x.
    const TMatrix moved = BuildMatrix(StandardTrigTables(), 0, 0, 0, 1.0, 1.0, 1.0, 200, 0, 0);
    CollectOutlineEdges(edges, {{-200, 0, 0}}, moved, Straight(), true);
    ASSERT_EQ(edges.size(), 4u);
    for (const OutlineEdge& e : edges) EXPECT_LE(std::abs(e.from[0]), 17.0);
}

// A one-cube piece on the view axis, its +z face one triangle of the given colour.
struct OneCubePiece {
    Scene scene;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(kBufferWidth * kBufferHeight, 0);
    std::vector<OutlineEdge> edges;

    OneCubePiece() {
        TWuerfel& cube = scene.cubeStore.emplace_back();
        TDreieck& t = scene.triangleStore.emplace_back();
        t.red = 8;
        t.green = 40;
        t.blue = 20;
        cube.Face(kZPlus).triangles = &t;
        scene.currentCubes = &cube;
    }
    ImageView Target() { return ImageView(pixels, kBufferWidth, kBufferHeight); }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * kBufferWidth + x]; }
};

TEST(DrawPieceOutline, EachEdgeInItsFacesColourAsTheLookTurnsIt) {
    // The front face spans 500 -+ 17 (scaled by 1500 / 1483): its top edge runs along row 483.
    struct Case {
        const char* name;
        CubeLook look;
        bool dashed;
    };
    const Case cases[] = {
        {"free space", CubeLook::kFreeSpace, false},
        {"fits", CubeLook::kFits, false},
        {"inside the board: dashed", CubeLook::kInBoard, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneCubePiece piece;
        PieceMarks marks;
        marks.outline = true;
        marks.cubes = {c.look};
        DrawPieceOutline(piece.Target(), piece.scene, Straight(), marks, piece.edges);
        TDrawEntry colour;
        colour.red = 8;
        colour.green = 40;
        colour.blue = 20;
        OutlineColour(colour, c.look);
        const uint16_t ink = Rgb565(colour.red, colour.green, colour.blue);
        int inked = 0;
        for (int x = 583; x <= 617; ++x) inked += piece.At(x, 483) == ink;
        if (c.dashed) {
            EXPECT_GT(inked, 10);
            EXPECT_LT(inked, 25);
        } else {
            EXPECT_EQ(inked, 35);
        }
        EXPECT_EQ(piece.At(600, 500), 0) << "the face itself is not filled";
    }
    // Nothing is drawn outside the view window, however far the edges reach: a cube stretched
    // a hundredfold along x runs its edges across the whole window.
    OneCubePiece far;
    const TMatrix wide = BuildMatrix(StandardTrigTables(), 0, 0, 0, 100.0, 1.0, 1.0, 0, 0, 0);
    PieceMarks marks;
    marks.outline = true;
    DrawPieceOutline(far.Target(), far.scene, wide, marks, far.edges);
    int outside = 0, inside = 0;
    for (int y = 0; y < kBufferHeight; ++y) {
        for (int x = 0; x < kBufferWidth; ++x) {
            const bool window =
                x >= kViewLeft && x < kViewRight && y >= kViewTop && y < kViewBottom;
            (window ? inside : outside) += far.At(x, y) != 0;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
}

}  // namespace
}  // namespace vumo
