#include "render/piece_marks.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/board_set.h"

namespace vumo {
namespace {

TDrawEntry Coloured(uint8_t red, uint8_t green, uint8_t blue, uint8_t translucent) {
    TDrawEntry e;
    e.red = red;
    e.green = green;
    e.blue = blue;
    e.translucent = translucent;
    return e;
}

// Luma with each channel scaled to 0..1 (the weights of Rec. 601): what a greyscale view shows.
double Grey(const TDrawEntry& e) {
    return 0.299 * e.red / 31.0 + 0.587 * e.green / 63.0 + 0.114 * e.blue / 31.0;
}

TEST(ApplyLook, TheThreeCubeLooksStayApartInGreyscaleForAnyColour) {
    struct Case {
        const char* name;
        TDrawEntry colour;
    };
    const Case cases[] = {
        {"red", Coloured(31, 0, 0, 1)},  {"green", Coloured(0, 63, 0, 1)},
        {"blue", Coloured(0, 0, 31, 1)}, {"white", Coloured(31, 63, 31, 1)},
        {"black", Coloured(0, 0, 0, 1)}, {"mid grey", Coloured(16, 32, 16, 1)},
        {"sky", Coloured(8, 32, 31, 1)}, {"orange", Coloured(24, 32, 8, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDrawEntry free = c.colour, board = c.colour, region = c.colour;
        ApplyLook(free, CubeLook::kFreeSpace);
        ApplyLook(board, CubeLook::kInBoard);
        ApplyLook(region, CubeLook::kInRegion);
        // Free space is the piece as it always looked.
        EXPECT_EQ(free.red, c.colour.red);
        EXPECT_EQ(free.green, c.colour.green);
        EXPECT_EQ(free.blue, c.colour.blue);
        EXPECT_EQ(free.translucent, 1);
        // Inside the board: dark and red above all, and the board shows through.
        EXPECT_LT(Grey(board), 0.3);
        EXPECT_GT(board.red / 31.0, board.green / 63.0);
        EXPECT_GT(board.red / 31.0, board.blue / 31.0);
        EXPECT_EQ(board.translucent, 1);
        // On a free region cell: bright.
        EXPECT_GT(Grey(region), 0.7);
        EXPECT_EQ(region.translucent, 0);
        EXPECT_GT(Grey(region) - Grey(board), 0.45);
        // Every channel stays within its range.
        for (const TDrawEntry& e : {board, region}) {
            EXPECT_LE(e.red, 31);
            EXPECT_LE(e.green, 63);
            EXPECT_LE(e.blue, 31);
        }
    }
}

TEST(ApplyLook, FlashIsOpaqueWhiteAndTheHintGlowIsALighterTranslucentCube) {
    TDrawEntry flash = Coloured(4, 10, 20, 1);
    ApplyLook(flash, CubeLook::kFlash);
    EXPECT_EQ(flash.red, 31);
    EXPECT_EQ(flash.green, 63);
    EXPECT_EQ(flash.blue, 31);
    EXPECT_EQ(flash.translucent, 0);

    TDrawEntry glow = Coloured(4, 10, 20, 0);
    ApplyLook(glow, CubeLook::kHintGlow);
    EXPECT_EQ(glow.red, 4 + (31 - 4) / 2);
    EXPECT_EQ(glow.green, 10 + (63 - 10) / 2);
    EXPECT_EQ(glow.blue, 20 + (31 - 20) / 2);
    EXPECT_EQ(glow.translucent, 1);
}

TEST(LookOf, EachLandingHasItsLook) {
    EXPECT_EQ(LookOf(CubeLanding::kBoard), CubeLook::kInBoard);
    EXPECT_EQ(LookOf(CubeLanding::kFreeSpace), CubeLook::kFreeSpace);
    EXPECT_EQ(LookOf(CubeLanding::kFreeRegion), CubeLook::kInRegion);
}

// A piece of two cubes: the first with three triangles (two faces), the second with one.
struct TwoCubePiece : ::testing::Test {
    Scene scene;
    TWuerfel* first = nullptr;
    TWuerfel* second = nullptr;

    TwoCubePiece() {
        scene.gridSize = 4;
        first = &scene.cubeStore.emplace_back();
        second = &scene.cubeStore.emplace_back();
        first->cell = {1, 1, 1};
        second->cell = {2, 1, 1};
        first->next = second;
        AddTriangle(first->Face(kZMinus), {-35, -35, 35});
        AddTriangle(first->Face(kZMinus), {-35, -35, 35});
        AddTriangle(first->Face(kXPlus), {-35, -35, 35});
        AddTriangle(second->Face(kYPlus), {0, -35, 35});
        scene.currentCubes = first;
    }
    void AddTriangle(TWSeite& face, const TVektor& at) {
        TDreieck& t = scene.triangleStore.emplace_back();
        t.p1 = at;
        t.p2 = {at.x + 10, at.y, at.z};
        t.p3 = {at.x, at.y + 10, at.z};
        t.faceNormal = {0, 0, 1};
        t.red = 10;
        t.green = 20;
        t.blue = 10;
        t.translucent = 1;
        t.next = face.triangles;
        face.triangles = &t;
    }
    std::vector<TDrawEntry> Entries() const {
        return std::vector<TDrawEntry>(4, scene.triangleStore[0]);
    }
};

TEST_F(TwoCubePiece, EachCubesEntriesTakeThatCubesLookAndCubesInTheBoardGoOnTop) {
    const TDrawEntry plain = scene.triangleStore[0];
    TDrawEntry board = plain, region = plain, flash = plain;
    ApplyLook(board, CubeLook::kInBoard);
    ApplyLook(region, CubeLook::kInRegion);
    ApplyLook(flash, CubeLook::kFlash);
    struct Case {
        const char* name;
        PieceMarks marks;
        std::vector<TDrawEntry> kept;     // in the draw list, in order
        std::vector<TDrawEntry> overlay;  // drawn over the finished scene
    };
    const Case cases[] = {
        {"no marks", {}, {plain, plain, plain, plain}, {}},
        {"one look a cube",
         {{CubeLook::kInBoard, CubeLook::kInRegion}, false, {}, false},
         {region},
         {board, board, board}},
        {"free space stays plain",
         {{CubeLook::kFreeSpace, CubeLook::kInBoard}, false, {}, false},
         {plain, plain, plain},
         {board}},
        {"the flash covers every cube",
         {{CubeLook::kInBoard}, true, {}, false},
         {flash, flash, flash, flash},
         {}},
        {"a cube without a look is plain",
         {{CubeLook::kInRegion}, false, {}, false},
         {region, region, region, plain},
         {}},
    };
    const auto same = [](const std::vector<TDrawEntry>& got, const std::vector<TDrawEntry>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].red, want[i].red);
            EXPECT_EQ(got[i].green, want[i].green);
            EXPECT_EQ(got[i].blue, want[i].blue);
            EXPECT_EQ(got[i].translucent, want[i].translucent);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TDrawEntry> entries = Entries();
        std::vector<TDrawEntry> overlay;
        const size_t kept = MarkPieceEntries(entries, scene, c.marks, overlay);
        entries.resize(kept);
        same(entries, c.kept);
        same(overlay, c.overlay);
    }
    // Fewer entries than triangles (a full draw list): only those are marked.
    std::vector<TDrawEntry> two(2, plain), overlay;
    EXPECT_EQ(MarkPieceEntries(two, scene, {{CubeLook::kInRegion}, false, {}, false}, overlay), 2u);
    EXPECT_EQ(two[1].red, region.red);
    EXPECT_TRUE(overlay.empty());
}

TEST_F(TwoCubePiece, GlowCubesAreThePiecesCubesMovedToTheirCentres) {
    std::vector<TDreieck> store(1);  // cleared first
    PieceMarks marks;
    BuildGlowTriangles(store, scene, marks);
    EXPECT_TRUE(store.empty());

    // Three glow cubes: the first cube, the second, the first again.
    marks.glowCentres = {{0, 0, 0}, {70, 0, 0}, {0, 35, -35}};
    BuildGlowTriangles(store, scene, marks);
    ASSERT_EQ(store.size(), 3u + 1u + 3u);
    // The first cube is centred on (-35, -35, 35), the second on (0, -35, 35).
    EXPECT_EQ(CellCentre(first->cell, 4), (TVektor{-35, -35, 35}));
    EXPECT_EQ(store[0].p1, (TVektor{0, 0, 0}));
    EXPECT_EQ(store[0].p2, (TVektor{10, 0, 0}));
    EXPECT_EQ(store[3].p1, (TVektor{70, 0, 0}));
    EXPECT_EQ(store[4].p1, (TVektor{0, 35, -35}));
    EXPECT_EQ(store[4].faceNormal, (TVektor{0, 0, 1})) << "a move keeps the directions";
    EXPECT_EQ(store[4].next, nullptr);
}

}  // namespace
}  // namespace vumo
