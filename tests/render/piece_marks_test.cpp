/*
 * Checks how the marks on a puzzle piece become the colours and triangles that are drawn. The
 * early tests take the rules one at a time: a landing gives a look, a look changes an entry's
 * colour and cover, and dead end or flash overrides the look a cube was given. The fixture then
 * builds a real two-cube scene and runs the whole step on it, where entries are matched to cubes
 * by position, recoloured, and either kept in the draw list or moved to the overlay. The last test
 * covers the separate glow triangles, which are copied from the same cubes.
 */
#include "render/piece_marks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "puzzle/board_set.h"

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

// The dead end flag and the glow centres keep their defaults; tests that need them set them on the
// result.
PieceMarks Marks(std::vector<CubeLook> cubes, bool flash = false, bool outline = false) {
    PieceMarks marks;
    marks.cubes = std::move(cubes);
    marks.flash = flash;
    marks.outline = outline;
    return marks;
}

// What each look makes of an entry's colour (the rendered looks are compared in
// cube_looks_test.cpp).
TEST(ApplyLook, EachLooksColourAndCover) {
    struct Case {
        const char* name;
        CubeLook look;
        TDrawEntry want;
    };
    // Starts translucent so that a look which must turn opaque shows it, and with even channels so
    // that half way to black is exact.
    const TDrawEntry colour = Coloured(8, 40, 20, 1);
    // White is 31, 63, 31, so this colour is 23, 23 and 11 short of it. Three quarters of that,
    // rounded down, is 17, 17 and 8, which makes the region colour 25, 57, 28.
    const Case cases[] = {
        {"free space: as the piece always looked", CubeLook::kFreeSpace, Coloured(8, 40, 20, 1)},
        {"inside the board: black at half cover", CubeLook::kInBoard, Coloured(0, 0, 0, 1)},
        {"on a region cell: 3/4 to white, opaque", CubeLook::kInRegion,
         Coloured(8 + 23 * 3 / 4, 40 + 23 * 3 / 4, 20 + 11 * 3 / 4, 0)},
        {"fits: its colour, opaque", CubeLook::kFits, Coloured(8, 40, 20, 0)},
        {"dead end: half way to black, opaque", CubeLook::kDeadEnd, Coloured(4, 20, 10, 0)},
        {"flash: white, opaque", CubeLook::kFlash, Coloured(31, 63, 31, 0)},
        {"hint: white at half cover", CubeLook::kHintGlow, Coloured(31, 63, 31, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDrawEntry e = colour;
        ApplyLook(e, c.look);
        EXPECT_EQ(e.red, c.want.red);
        EXPECT_EQ(e.green, c.want.green);
        EXPECT_EQ(e.blue, c.want.blue);
        EXPECT_EQ(e.translucent, c.want.translucent);
    }
    // A channel above its range (a hostile scene) stays within it.
    TDrawEntry wild = Coloured(255, 255, 255, 1);
    // Without a limit the same step would give red 255 - 224 * 3 / 4 = 87, far above 31.
    ApplyLook(wild, CubeLook::kInRegion);
    EXPECT_LE(wild.red, 31);
    EXPECT_LE(wild.green, 63);
    EXPECT_LE(wild.blue, 31);
}

// The flags are set one after another on the same marks, so the flash is checked with the dead end
// still on and must win. A dead end changes only cubes that fit; the flash reaches even an index
// past the end of the list.
TEST(LookOfCube, MarksGiveEachCubeItsLookAndADeadEndTurnsFitsDark) {
    PieceMarks marks;
    marks.cubes = {CubeLook::kInBoard, CubeLook::kFits};
    EXPECT_EQ(LookOfCube(marks, 0), CubeLook::kInBoard);
    EXPECT_EQ(LookOfCube(marks, 1), CubeLook::kFits);
    EXPECT_EQ(LookOfCube(marks, 2), CubeLook::kFreeSpace) << "a cube without a look is plain";
    marks.deadEnd = true;
    EXPECT_EQ(LookOfCube(marks, 0), CubeLook::kInBoard);
    EXPECT_EQ(LookOfCube(marks, 1), CubeLook::kDeadEnd);
    marks.flash = true;
    EXPECT_EQ(LookOfCube(marks, 0), CubeLook::kFlash);
    EXPECT_EQ(LookOfCube(marks, 5), CubeLook::kFlash);
}

// The outline has its own rule, apart from ApplyLook: a cube in the board has black faces, yet its
// edges are the face's colour a quarter of the way to white (8 + 5 = 13). A fitting cube's faces
// keep their colour while its edges go three quarters of the way (8 + 17 = 25).
TEST(OutlineColour, TheFacesColourLighterAndNearWhiteWhenThePieceFits) {
    TDrawEntry plain = Coloured(8, 40, 20, 1), fits = plain, flash = plain;
    OutlineColour(plain, CubeLook::kInBoard);
    EXPECT_EQ(plain.red, 8 + 23 / 4);
    EXPECT_EQ(plain.green, 40 + 23 / 4);
    OutlineColour(fits, CubeLook::kFits);
    EXPECT_EQ(fits.red, 8 + 23 * 3 / 4);
    EXPECT_EQ(fits.blue, 20 + 11 * 3 / 4);
    OutlineColour(flash, CubeLook::kFlash);
    EXPECT_EQ(flash.red, 31);
    EXPECT_EQ(flash.green, 63);
}

TEST(LookOf, EachLandingHasItsLook) {
    EXPECT_EQ(LookOf(CubeLanding::kBoard), CubeLook::kInBoard);
    EXPECT_EQ(LookOf(CubeLanding::kFreeSpace), CubeLook::kFreeSpace);
    EXPECT_EQ(LookOf(CubeLanding::kFreeRegion), CubeLook::kInRegion);
}

// A piece of two cubes side by side along x: the first with three triangles (two on its -z face,
// one on the +x face it shares with the second), the second with one.
struct TwoCubePiece : ::testing::Test {
    Scene scene;
    // These point into the scene's store, so the first stays valid only because adding the second
    // cube does not move it.
    TWuerfel* first = nullptr;
    TWuerfel* second = nullptr;

    TwoCubePiece() {
        scene.gridSize = 4;
        first = &scene.cubeStore.emplace_back();
        second = &scene.cubeStore.emplace_back();
        first->cell = {1, 1, 1};
        second->cell = {2, 1, 1};
        first->next = second;
        // Each triangle's first corner lies on its own cube's centre, so after a move that corner
        // shows directly where the cube went.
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
        // Added at the head of the face's list, so the later triangle comes first and links to the
        // earlier one.
        t.next = face.triangles;
        face.triangles = &t;
    }
    // One entry for each of the four triangles, the first three for the first cube. They share one
    // colour, so a single recoloured copy serves as the expected value for any of them.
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
    // Once there are marks, the shared face's entry is dropped: the first cube gives two entries,
    // not three, in the list or the overlay. With no marks all four stay. The flash also keeps a
    // cube in the board out of the overlay.
    const Case cases[] = {
        {"no marks", {}, {plain, plain, plain, plain}, {}},
        {"one look a cube",
         Marks({CubeLook::kInBoard, CubeLook::kInRegion}),
         {region},
         {board, board}},
        {"free space stays plain",
         Marks({CubeLook::kFreeSpace, CubeLook::kInBoard}),
         {plain, plain},
         {board}},
        {"the flash covers every cube",
         Marks({CubeLook::kInBoard}, true),
         {flash, flash, flash},
         {}},
        {"a cube without a look is plain",
         Marks({CubeLook::kInRegion}),
         {region, region, plain},
         {}},
        {"the outline alone: plain, the face inside the piece left out",
         Marks({}, false, true),
         {plain, plain, plain},
         {}},
    };
    const auto same = [](const std::vector<TDrawEntry>& got, const std::vector<TDrawEntry>& want) {
        // A failed ASSERT leaves only this lambda, so the loop below never indexes past a short
        // result and the remaining cases still run.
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
        // The kept entries are moved to the front in place; what lies beyond the returned count is
        // no longer part of the list.
        entries.resize(kept);
        same(entries, c.kept);
        same(overlay, c.overlay);
    }
    // The entry left out is the third: the shared face's.
    std::vector<TDrawEntry> numbered = Entries(), overlay;
    // The plain look leaves colours alone, so the numbers survive: 0, 1, 2, 3 becomes 0, 1, 3.
    for (size_t i = 0; i < numbered.size(); ++i) numbered[i].blue = static_cast<uint8_t>(i);
    ASSERT_EQ(MarkPieceEntries(numbered, scene, Marks({}, false, true), overlay), 3u);
    EXPECT_EQ(numbered[2].blue, 3);
    // Fewer entries than triangles (a full draw list): only those are marked.
    std::vector<TDrawEntry> two(2, plain);
    EXPECT_EQ(MarkPieceEntries(two, scene, Marks({CubeLook::kInRegion}), overlay), 2u);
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
    // Centres take the piece's cubes in turn, starting over when they run out. Triangles 0 to 2
    // are the first cube's, 3 is the second's, and 4 to 6 are the first's again.
    ASSERT_EQ(store.size(), 3u + 1u + 3u);
    // The first cube is centred on (-35, -35, 35), the second on (0, -35, 35).
    EXPECT_EQ(CellCentre(first->cell, 4), (TVektor{-35, -35, 35}));
    EXPECT_EQ(store[0].p1, (TVektor{0, 0, 0}));
    EXPECT_EQ(store[0].p2, (TVektor{10, 0, 0}));
    EXPECT_EQ(store[3].p1, (TVektor{70, 0, 0}));
    EXPECT_EQ(store[4].p1, (TVektor{0, 35, -35}));
    EXPECT_EQ(store[4].faceNormal, (TVektor{0, 0, 1})) << "a move keeps the directions";
    // A copy must not carry over the link that joins triangles of a face in the scene.
    EXPECT_EQ(store[4].next, nullptr);
}

}  // namespace
}  // namespace vumo
