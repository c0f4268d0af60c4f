#include "puzzle/packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/scene_loader.h"
#include "puzzle/fit.h"
#include "puzzle/region.h"
#include "tests/support/large_packing.h"
#include "tests/support/packing_puzzles.h"
#include "tests/support/scene_text.h"

namespace vumo {
namespace {

using Cells = std::vector<GridCell>;

Cells Box(int i, int j, int k, int ni, int nj, int nk) {
    return testing::BoxCells(i, j, k, ni, nj, nk);
}

Cells WithCell(Cells cells, GridCell extra) {
    cells.push_back(extra);
    return cells;
}

Cells Sorted(Cells cells) {
    std::sort(cells.begin(), cells.end(), CellLess);
    return cells;
}

const Cells kMono{{0, 0, 0}};
const Cells kDomino{{0, 0, 0}, {1, 0, 0}};
const Cells kBar3{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
const Cells kCorner{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};  // the L tromino
const Cells kTee{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};

const std::vector<Cells> kSoma = testing::SomaPieces();
const Cells kScrew = kSoma[5];
const Cells kOtherScrew = kSoma[6];

PackingProblem Make(int gridSize, const Cells& region, const std::vector<Cells>& pieces) {
    PackingBuild build = MakePackingProblem(gridSize, region, pieces);
    EXPECT_TRUE(build.problem) << build.error;
    return build.problem ? *build.problem : PackingProblem{};
}

// A packing found must fill the free cells exactly, each piece with its own shape.
void ExpectPacking(const PackingProblem& problem, const std::vector<Cells>& pieces,
                   const PackingFound& found) {
    ASSERT_TRUE(found.pieces);
    ASSERT_EQ(found.pieces->size(), pieces.size());
    Cells all;
    for (size_t n = 0; n < pieces.size(); ++n) {
        const Cells& cells = (*found.pieces)[n];
        EXPECT_EQ(cells, Sorted(cells)) << "piece " << n;
        EXPECT_FALSE(FittingPoses(problem.gridSize, pieces[n], cells).empty())
            << "piece " << n << " is not in its own shape";
        all.insert(all.end(), cells.begin(), cells.end());
    }
    EXPECT_EQ(Sorted(all), problem.cells);
}

constexpr auto kNoLimit = std::numeric_limits<uint64_t>::max();

TEST(Packing, CountsAndFindsPackingsOfSmallRegions) {
    struct Case {
        const char* what;
        Cells region;
        std::vector<Cells> pieces;
        uint64_t count;
    };
    const Case cases[] = {
        // Turning a domino in its place gives the same cells: one packing.
        {"one domino in its place", Box(1, 1, 1, 1, 1, 2), {kDomino}, 1},
        // Both dominoes lie along i or both along j.
        {"two dominoes in a square", Box(1, 1, 1, 2, 2, 1), {kDomino, kDomino}, 2},
        // The same shape given in another turn is still the same piece.
        {"a domino along k is one along i",
         Box(1, 1, 1, 2, 2, 1),
         {kDomino, {{1, 1, 1}, {1, 1, 2}}},
         2},
        // The single cube sits at either end of the bar.
        {"a cube and a domino in a bar", Box(1, 1, 1, 3, 1, 1), {kMono, kDomino}, 2},
        // The single cube takes any of the four cells; the L fills the rest in one way.
        {"an L and a cube in a square", Box(1, 1, 1, 2, 2, 1), {kCorner, kMono}, 4},
        // Four dominoes in a 2x2x2 cube: all along k 1; none along k: each layer alone, 2 x 2;
        // two along k: they stand in two neighbouring columns of the four (4 ways), and each
        // layer's other two cells take one domino: 4 + 1 + 4.
        {"four dominoes in a 2x2x2 cube",
         Box(1, 1, 1, 2, 2, 2),
         {kDomino, kDomino, kDomino, kDomino},
         9},
        // Two L trominoes in a 3x2 rectangle: the corner cell (1,1) goes to an L that either
        // turns its corner there or not; each choice leaves one L: 2.
        {"two Ls in a 3x2 rectangle", Box(1, 1, 1, 3, 2, 1), {kCorner, kCorner}, 2},
        {"too few cubes", Box(1, 1, 1, 2, 2, 1), {kDomino}, 0},
        {"too many cubes", Box(1, 1, 1, 1, 1, 2), {kDomino, kMono}, 0},
        // Right count, wrong shape: a straight bar never fills an L.
        {"a bar in an L", {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}, {kBar3}, 0},
        // A T is three cubes long; the square two.
        {"a T in a square", Box(1, 1, 1, 2, 2, 1), {kTee}, 0},
        {"nothing in nothing", {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackingProblem problem = Make(4, c.region, c.pieces);
        const PackingCount count = CountPackings(problem, PackingBound::Nodes(kNoLimit));
        EXPECT_EQ(count.count, c.count);
        EXPECT_FALSE(count.capped);
        EXPECT_FALSE(count.stopped);
        const PackingFound found = FindPacking(problem, PackingBound::Nodes(kNoLimit));
        EXPECT_FALSE(found.stopped);
        if (c.count == 0) {
            EXPECT_FALSE(found.pieces);
        } else {
            ExpectPacking(problem, c.pieces, found);
        }
    }
}

// The Soma cube has 240 packings up to the 48 symmetries of the cube, none of them symmetric,
// and the set holds both screws: every turned or mirrored packing is another packing of the
// same set. The pentominoes in boxes of three different sides: 8 symmetries with the mirrors
// (in space each pentomino is its own mirror image).
TEST(Packing, ClassicPuzzlesHaveTheirPublishedCounts) {
    for (const testing::ClassicPacking& c :
         {testing::SomaCube(), testing::Pentominoes2x3x10(), testing::Pentominoes2x5x6()}) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.region.size()) + " cells");
        const PackingProblem problem = Make(c.gridSize, c.region, c.pieces);
        EXPECT_EQ(problem.kinds.size(), c.pieces.size()) << "each piece is its own shape";
        const PackingCount count = CountPackings(problem, PackingBound::Nodes(kNoLimit), 100000);
        EXPECT_EQ(count.count, c.packings);
        EXPECT_EQ(count.distinct, c.distinct);
        EXPECT_EQ(count.symmetryOrder, c.symmetries);
        EXPECT_FALSE(count.capped);
        EXPECT_FALSE(count.stopped);
        ExpectPacking(problem, c.pieces, FindPacking(problem, PackingBound::Nodes(kNoLimit)));
    }
    // The reference search visits every packing of the Soma cube and finds the same.
    const testing::ClassicPacking soma = testing::SomaCube();
    const PackingCount all =
        CountPackings(Make(soma.gridSize, soma.region, soma.pieces), PackingBound::Nodes(kNoLimit),
                      100000, PackingSearch::kReference);
    EXPECT_EQ(all.count, 11520u);
    EXPECT_EQ(all.distinct, 240u);
}

// Counted by hand: the packings, the packings up to the region's symmetries, and how many
// symmetries carry packings into packings (a mirror only when the pieces' mirror images are
// pieces too).
TEST(Packing, CountsUpToTheRegionsSymmetries) {
    struct Case {
        const char* what;
        Cells region;
        std::vector<Cells> pieces;
        uint64_t count, distinct;
        int32_t symmetries;
    };
    const Case cases[] = {
        // The square has the 16 symmetries of a square slab; a quarter turn swaps the two.
        {"two dominoes in a square", Box(1, 1, 1, 2, 2, 1), {kDomino, kDomino}, 2, 1, 16},
        // The cube may take any corner: all four corners are one.
        {"an L and a cube in a square", Box(1, 1, 1, 2, 2, 1), {kCorner, kMono}, 4, 1, 16},
        // The cube at either end of the L; the mirror along its diagonal swaps them.
        {"a cube and a domino in an L",
         {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}},
         {kMono, kDomino},
         2,
         1,
         4},
        // Four parallel dominoes (3, one class) or two pairs across (6, one class).
        {"four dominoes in a 2x2x2 cube", Box(1, 1, 1, 2, 2, 2), std::vector<Cells>(4, kDomino), 9,
         2, 48},
        // A screw of one hand fits the cube in 12 places that the 24 turns carry into each
        // other; without its mirror image among the pieces the mirrors do not count.
        {"a screw and four cubes in a 2x2x2 cube",
         Box(1, 1, 1, 2, 2, 2),
         {kScrew, kMono, kMono, kMono, kMono},
         12,
         1,
         24},
        // Turning the bar end for end swaps the two.
        {"a cube and a domino in a bar", Box(1, 1, 1, 3, 1, 1), {kMono, kDomino}, 2, 1, 16},
        {"too few cubes", Box(1, 1, 1, 2, 2, 1), {kDomino}, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackingProblem problem = Make(4, c.region, c.pieces);
        for (PackingSearch search : {PackingSearch::kFast, PackingSearch::kReference}) {
            const PackingCount count =
                CountPackings(problem, PackingBound::Nodes(kNoLimit), 1000, search);
            EXPECT_EQ(count.count, c.count);
            EXPECT_EQ(count.distinct, c.distinct);
            EXPECT_EQ(count.symmetryOrder, c.symmetries);
        }
    }
}

// Random regions cut into random pieces (so that there is a packing), some of them whole boxes
// (with symmetries): both searches give the same counts, and each finds a packing.
TEST(Packing, TheFastSearchAgreesWithTheReference) {
    uint64_t state = 12345;
    const auto next = [&state](uint64_t below) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % below;
    };
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const int ni = 1 + static_cast<int>(next(3)), nj = 1 + static_cast<int>(next(3));
        const int nk = 1 + static_cast<int>(next(2));
        Cells left = Box(1, 1, 1, ni, nj, nk);
        if (round % 2 == 1) {
            std::erase_if(left, [&next](const GridCell&) { return next(4) == 0; });
        }
        // Cut: grow each piece from the first cell left into cells beside it.
        const Cells region = left;
        std::vector<Cells> pieces;
        while (!left.empty()) {
            Cells piece{left.front()};
            left.erase(left.begin());
            const size_t size = 2 + next(3);
            for (bool grew = true; grew && piece.size() < size;) {
                grew = false;
                Cells beside;
                for (const GridCell& c : left) {
                    for (const GridCell& p : piece) {
                        if (std::abs(c.i - p.i) + std::abs(c.j - p.j) + std::abs(c.k - p.k) == 1) {
                            beside.push_back(c);
                            break;
                        }
                    }
                }
                if (beside.empty()) break;
                const GridCell chosen = beside[next(beside.size())];
                piece.push_back(chosen);
                std::erase(left, chosen);
                grew = true;
            }
            pieces.push_back(piece);
        }
        const PackingProblem problem = Make(4, region, pieces);
        const PackingCount fast = CountPackings(problem, PackingBound::Nodes(kNoLimit), 1000000);
        const PackingCount reference = CountPackings(problem, PackingBound::Nodes(kNoLimit),
                                                     1000000, PackingSearch::kReference);
        EXPECT_GE(fast.count, 1u);
        EXPECT_FALSE(reference.capped);
        EXPECT_EQ(fast.count, reference.count);
        EXPECT_EQ(fast.distinct, reference.distinct);
        EXPECT_EQ(fast.symmetryOrder, reference.symmetryOrder);
        EXPECT_LE(fast.distinct, fast.count);
        EXPECT_GE(fast.distinct * static_cast<uint64_t>(fast.symmetryOrder), fast.count);
        for (PackingSearch search : {PackingSearch::kFast, PackingSearch::kReference}) {
            ExpectPacking(problem, pieces,
                          FindPacking(problem, PackingBound::Nodes(kNoLimit), search));
        }
    }
}

// Free cells that fall apart into pockets: the fast count ends before its first placement when
// a pocket is smaller than every piece or of a size no sum of piece sizes reaches, and counts on
// when each pocket can be filled. The reference, which never looks at pockets, agrees.
TEST(Packing, TheFastCountEndsAtOnceOnAPocketNoPiecesFill) {
    struct Case {
        const char* what;
        Cells region;
        std::vector<Cells> pieces;
        uint64_t count;
        bool placesNothing;
    };
    const auto twoBars = [](int first, int second) {
        Cells cells = Box(1, 1, 1, first, 1, 1);
        const Cells other = Box(1, 3, 1, second, 1, 1);
        cells.insert(cells.end(), other.begin(), other.end());
        return cells;
    };
    const Case cases[] = {
        {"a pocket of 2 for bars of 3", twoBars(4, 2), {kBar3, kBar3}, 0, true},
        {"pockets of 3 for dominoes", twoBars(3, 3), {kDomino, kDomino, kDomino}, 0, true},
        {"pockets of 3 and 1 for a bar of 3 and a cube", twoBars(3, 1), {kBar3, kMono}, 1, false},
        {"two pockets of 3 for two bars of 3", twoBars(3, 3), {kBar3, kBar3}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackingProblem problem = Make(4, c.region, c.pieces);
        const PackingCount fast = CountPackings(problem, PackingBound::Nodes(kNoLimit));
        const PackingCount reference = CountPackings(problem, PackingBound::Nodes(kNoLimit),
                                                     kDefaultPackingCap, PackingSearch::kReference);
        EXPECT_EQ(fast.count, c.count);
        EXPECT_EQ(reference.count, c.count);
        EXPECT_EQ(fast.nodes == 0, c.placesNothing) << fast.nodes << " placements tried";
    }
}

TEST(Packing, IdenticalPiecesFormOneKindAndAreReturnedInTheirOwnShapes) {
    const std::vector<Cells> pieces{kDomino, kCorner, {{5, 5, 5}, {5, 6, 5}}, kMono};
    const PackingProblem problem = Make(4, Box(1, 1, 1, 2, 2, 2), pieces);
    ASSERT_EQ(problem.kinds.size(), 3u);
    EXPECT_EQ(problem.kinds[0].pieces, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(problem.kinds[1].pieces, (std::vector<int32_t>{1}));
    EXPECT_EQ(problem.kinds[2].pieces, (std::vector<int32_t>{3}));
    ExpectPacking(problem, pieces, FindPacking(problem, PackingBound::Nodes(kNoLimit)));
}

TEST(Packing, TheCapAndTheBoundEndTheSearchAndSaySo) {
    const PackingProblem soma = Make(4, Box(1, 1, 1, 3, 3, 3), kSoma);
    const PackingProblem cube = Make(4, Box(1, 1, 1, 2, 2, 2), std::vector<Cells>(4, kDomino));

    const PackingCount capped = CountPackings(soma, PackingBound::Nodes(kNoLimit), 5);
    EXPECT_EQ(capped.count, 5u);
    EXPECT_TRUE(capped.capped);
    EXPECT_FALSE(capped.stopped);
    // Reaching the cap with the last packing still says capped: the search did not look further.
    EXPECT_TRUE(CountPackings(cube, PackingBound::Nodes(kNoLimit), 9).capped);
    EXPECT_FALSE(CountPackings(cube, PackingBound::Nodes(kNoLimit), 10).capped);
    const PackingCount none = CountPackings(cube, PackingBound::Nodes(kNoLimit), 0);
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(none.capped);
    EXPECT_EQ(CountPackings(cube, PackingBound::Nodes(kNoLimit)).count, 9u)
        << "the default cap is far above";

    const PackingCount budget = CountPackings(soma, PackingBound::Nodes(1000), 20000);
    EXPECT_TRUE(budget.stopped);
    EXPECT_FALSE(budget.capped);
    EXPECT_EQ(budget.nodes, 1000u);
    EXPECT_LT(budget.count, 11520u);

    const PackingFound starved = FindPacking(soma, PackingBound::Nodes(3));
    EXPECT_TRUE(starved.stopped);
    EXPECT_FALSE(starved.pieces);
    EXPECT_EQ(starved.nodes, 3u);

    const PackingBound past{std::chrono::steady_clock::now() - std::chrono::seconds(1), kNoLimit};
    const PackingCount late = CountPackings(soma, past, 20000);
    EXPECT_TRUE(late.stopped);
    EXPECT_EQ(late.count, 0u);
    EXPECT_TRUE(FindPacking(soma, past).stopped);
    // A search that is done before its first placement never looks at the clock.
    EXPECT_FALSE(FindPacking(Make(4, {}, {}), past).stopped);
    EXPECT_TRUE(FindPacking(Make(4, {}, {}), past).pieces);
}

TEST(Packing, TheBoundEndsTheBuildOfThePlacementsAndSaysSo) {
    // A build within its look-up budget is the unbounded one; one look-up fewer stops it.
    const PackingBuild soma = MakePackingProblem(4, Box(1, 1, 1, 3, 3, 3), kSoma);
    ASSERT_TRUE(soma.problem);
    EXPECT_FALSE(soma.stopped);
    ASSERT_GT(soma.lookups, 0u);
    const PackingBuild enough =
        MakePackingProblem(4, Box(1, 1, 1, 3, 3, 3), kSoma, PackingBound::Work(soma.lookups, 1));
    ASSERT_TRUE(enough.problem);
    EXPECT_EQ(enough.problem->rowCells, soma.problem->rowCells);
    const PackingBuild short1 = MakePackingProblem(4, Box(1, 1, 1, 3, 3, 3), kSoma,
                                                   PackingBound::Work(soma.lookups - 1, kNoLimit));
    EXPECT_TRUE(short1.stopped);
    EXPECT_FALSE(short1.problem);
    EXPECT_EQ(short1.lookups, soma.lookups - 1);

    const std::vector<Cells> pieces = testing::LargePackingPieces();
    Cells free;
    for (const Cells& piece : pieces) free.insert(free.end(), piece.begin(), piece.end());
    const PackingBuild budget = MakePackingProblem(testing::kLargePackingGrid, free, pieces,
                                                   PackingBound::Work(200'000, kNoLimit));
    EXPECT_TRUE(budget.stopped);
    EXPECT_FALSE(budget.problem);
    EXPECT_EQ(budget.lookups, 200'000u);
    EXPECT_NE(budget.error.find("stopped"), std::string::npos) << budget.error;

    const PackingBound past{std::chrono::steady_clock::now() - std::chrono::seconds(1), kNoLimit};
    const PackingBuild late = MakePackingProblem(testing::kLargePackingGrid, free, pieces, past);
    EXPECT_TRUE(late.stopped);
    EXPECT_FALSE(late.problem);
    // Input refused before any look-up is refused, not stopped.
    const PackingBuild refused = MakePackingProblem(0, {}, {}, past);
    EXPECT_FALSE(refused.stopped);
    EXPECT_FALSE(refused.problem);
}

TEST(Packing, InputBeyondTheLimitsIsRefusedWithTheReason) {
    // Four shapes of 64 cubes with many placements each in a 16x16x16 box, and 60 cubes of
    // 4x4x4 that add no placements: the cubes add up, the placements do not fit the table.
    std::vector<Cells> crowded{Box(0, 0, 0, 2, 4, 8), Box(0, 0, 0, 8, 8, 1),
                               Box(0, 0, 0, 4, 16, 1)};
    for (int n = 0; n < 61; ++n) crowded.push_back(Box(0, 0, 0, 4, 4, 4));
    struct Case {
        const char* what;
        int gridSize;
        Cells region;
        std::vector<Cells> pieces;
        const char* error;
    };
    const Case cases[] = {
        {"grid size 0", 0, {}, {}, "the grid size 0 is outside 1..127"},
        {"grid size 128", kMaxGridSize + 1, {}, {}, "the grid size 128 is outside 1..127"},
        {"a cell past N", 4, {{1, 1, 5}}, {kMono}, "the free cell 1,1,5 lies outside the grid"},
        {"a negative cell", 4, {{-1, 1, 1}}, {kMono}, "the free cell -1,1,1 lies outside the grid"},
        {"65 pieces", 64, Box(1, 1, 1, 5, 13, 1), std::vector<Cells>(65, kMono),
         "65 pieces; at most 64 are searched"},
        {"4097 cells",
         kMaxGridSize,
         WithCell(Box(1, 1, 1, 64, 64, 1), {1, 1, 2}),
         {kMono},
         "4097 free cells; at most 4096 are searched"},
        {"a piece without cubes", 4, {}, {kMono, {}}, "piece 2 has 0 cubes; a piece has 1..64"},
        {"65 cubes",
         100,
         Box(1, 1, 1, 65, 1, 1),
         {Box(0, 0, 0, 65, 1, 1)},
         "piece 1 has 65 cubes; a piece has 1..64"},
        {"two cubes in one cell",
         4,
         Box(1, 1, 1, 2, 1, 1),
         {{{1, 1, 1}, {1, 1, 1}}},
         "piece 1 has two cubes in one cell"},
        {"too many placements", 20, Box(1, 1, 1, 16, 16, 16), crowded,
         "the pieces have too many placements in the free cells (over 1048576 links)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackingBuild build = MakePackingProblem(c.gridSize, c.region, c.pieces);
        EXPECT_FALSE(build.problem);
        EXPECT_EQ(build.error, c.error);
    }
    // At the limits themselves the problem is built.
    EXPECT_TRUE(MakePackingProblem(kMaxGridSize, Box(100, 100, 100, 16, 16, 16),
                                   std::vector<Cells>(64, Box(0, 0, 0, 4, 4, 4)))
                    .problem);
}

// A scene to carry pieces in: grid size 6, a ground cube at 1,1,1, and four pieces with their
// solution cells (the third index runs against z):
//   A  one cube                      at 2,1,1
//   B  a bar of four (along i)       along j at i 3, k 1
//   C, D  the same L tromino         in each other's turn, at k 2
class RegionTest : public ::testing::Test {
  protected:
    struct Piece {
        const char* name;
        Cells view;
        Cells solution;
    };

    void SetUp() override {
        std::string pieces, block;
        for (const Piece& p : kPieces) {
            pieces += std::string(p.name) + "," + std::to_string(p.view.size()) + "\r\n";
            block += std::string(p.name) + "," + std::to_string(p.solution.size()) + "\r\n";
            for (const GridCell& c : p.view) {
                pieces += testing::CubeLine(c.i, c.j, c.k, "dot") + "\r\n";
            }
            for (const GridCell& c : p.solution) {
                block += std::to_string(c.i) + "," + std::to_string(c.j) + "," +
                         std::to_string(c.k) + "\r\n";
            }
        }
        const std::string text = "spielraumgroesse,6\r\ngrundsteine,1\r\nG,1\r\n" +
                                 testing::CubeLine(1, 1, 1, "dot") + "\r\nspielsteine,4\r\n" +
                                 pieces + "loesung,4\r\n" + block;
        ASSERT_NO_THROW(LoadSceneText(scene, library, "test.vum", text));
        ASSERT_TRUE(scene.solution);
        pieces_ = PiecesInFileOrder(scene);
        ASSERT_EQ(pieces_.size(), 4u);
    }
    const TStein& Stone(int index) const { return *pieces_[static_cast<size_t>(index)]; }

    const Piece kPieces[4] = {
        {"A", {{3, 3, 3}}, {{2, 1, 1}}},
        {"B", Box(1, 3, 3, 4, 1, 1), Box(3, 1, 1, 1, 4, 1)},
        {"C", {{1, 4, 4}, {2, 4, 4}, {1, 5, 4}}, {{5, 1, 2}, {5, 2, 2}, {4, 1, 2}}},
        {"D", {{4, 4, 4}, {4, 5, 4}, {5, 5, 4}}, {{1, 4, 2}, {2, 4, 2}, {1, 5, 2}}},
    };
    FaceLibrary library = testing::TestLibrary();
    Scene scene;
    std::vector<const TStein*> pieces_;
};

TEST_F(RegionTest, TheRegionIsEverySolutionCellOnceAndTheFreeCellsWhatIsLeft) {
    Cells all;
    for (const Piece& p : kPieces) all.insert(all.end(), p.solution.begin(), p.solution.end());
    EXPECT_EQ(PuzzleRegion(scene), Sorted(all));
    EXPECT_EQ(FreeRegionCells(scene, {}), Sorted(all));

    Cells free = Sorted(all);
    std::erase(free, GridCell{3, 2, 1});
    std::erase(free, GridCell{2, 1, 1});
    EXPECT_EQ(FreeRegionCells(scene, {{3, 2, 1}, {2, 1, 1}, {3, 2, 1}, {6, 6, 6}}), free)
        << "taken cells leave, in any order, twice or outside the region";

    // A block may name cells a ground cube holds or outside the grid: they are never free.
    scene.solution->pieces[0].cells = {{1, 1, 1}, {2, 1, 1}, {7, 1, 1}, {2, 1, 1}};
    Cells region = Sorted(all);
    region.push_back({1, 1, 1});
    region.push_back({7, 1, 1});
    EXPECT_EQ(PuzzleRegion(scene), Sorted(region));
    EXPECT_EQ(FreeRegionCells(scene, {}), Sorted(all));

    scene.solution.reset();
    EXPECT_TRUE(PuzzleRegion(scene).empty());
    EXPECT_TRUE(FreeRegionCells(scene, {}).empty());
}

TEST_F(RegionTest, EachCubeSaysWhereItLands) {
    using enum CubeLanding;
    const BoardTurn same = IdentityTurn();
    struct Case {
        const char* what;
        TVektor offset;
        Cells taken;
        std::vector<CubeLanding> cubes;  // B's cubes by their view cell's i, 1..4
    };
    // Offset (0, 70, -70) carries B's view cells i,3,3 onto i,1,1: the ground cube, A's cell,
    // B's own first cell and a cell outside the region.
    const Case cases[] = {
        {"ground, set, free, outside",
         {0, 70, -70},
         {{2, 1, 1}},
         {kBoard, kBoard, kFreeRegion, kFreeSpace}},
        {"nothing set", {0, 70, -70}, {}, {kBoard, kFreeRegion, kFreeRegion, kFreeSpace}},
        {"off the cell centres",
         {17, 70, -70},
         {},
         {kFreeSpace, kFreeSpace, kFreeSpace, kFreeSpace}},
        // i - 3: the first two land at i -2 and -1, outside 0..N; the last on the ground cube.
        {"partly outside the grid",
         {105, 70, -70},
         {},
         {kFreeSpace, kFreeSpace, kFreeSpace, kBoard}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RegionFit fit = FitInRegion(scene, c.taken, Stone(1), same, c.offset);
        // The cases list the cubes by i; the fit lists them in the order of PieceCells.
        std::vector<CubeLanding> expected;
        for (const GridCell& cell : PieceCells(Stone(1))) {
            expected.push_back(c.cubes[static_cast<size_t>(cell.i - 1)]);
        }
        EXPECT_EQ(fit.cubes, expected);
        EXPECT_FALSE(fit.fits);
    }
}

TEST_F(RegionTest, APieceFitsInEveryPoseOnFreeCellsOfItsShape) {
    // The bar is symmetric: each of its poses on its own cells fits, as PieceFits says too.
    const std::vector<BoardPose> poses =
        FittingPoses(scene.gridSize, PieceCells(Stone(1)), kPieces[1].solution);
    EXPECT_EQ(poses.size(), 8u);
    for (const BoardPose& pose : poses) {
        const RegionFit fit = FitInRegion(scene, {}, Stone(1), pose.turn, pose.offset);
        EXPECT_TRUE(fit.fits);
        EXPECT_EQ(fit.cubes, std::vector<CubeLanding>(4, CubeLanding::kFreeRegion));
        EXPECT_TRUE(PieceFits(scene, Stone(1), pose.turn, pose.offset));
        // Once a set piece takes one of its cells it no longer fits.
        EXPECT_FALSE(FitInRegion(scene, {{3, 3, 1}}, Stone(1), pose.turn, pose.offset).fits);
    }

    // C and D have one shape: each fits the other's place, free or not taken by the other.
    for (const auto& [piece, other] : {std::pair{2, 3}, std::pair{3, 2}}) {
        const Piece& p = kPieces[piece];
        const Piece& o = kPieces[other];
        const std::vector<BoardPose> there =
            FittingPoses(scene.gridSize, PieceCells(Stone(piece)), o.solution);
        ASSERT_FALSE(there.empty());
        for (const BoardPose& pose : there) {
            EXPECT_TRUE(FitInRegion(scene, {}, Stone(piece), pose.turn, pose.offset).fits);
            EXPECT_TRUE(FitInRegion(scene, p.solution, Stone(piece), pose.turn, pose.offset).fits)
                << p.name << " in " << o.name << "'s place with " << o.name << " in " << p.name
                << "'s";
            EXPECT_FALSE(PieceFits(scene, Stone(piece), pose.turn, pose.offset));
            EXPECT_FALSE(FitInRegion(scene, o.solution, Stone(piece), pose.turn, pose.offset).fits);
        }
    }
}

TEST_F(RegionTest, AHintPacksWhatTheSetPiecesLeave) {
    struct Case {
        const char* what;
        std::vector<int> unset;  // file indices
        Cells taken;
        bool found;
    };
    const Case cases[] = {
        {"nothing set", {0, 1, 2, 3}, {}, true},
        {"C in D's place", {0, 1, 3}, kPieces[3].solution, true},
        {"A and D set", {1, 2}, {{2, 1, 1}, {1, 4, 2}, {2, 4, 2}, {1, 5, 2}}, true},
        // D set in A's cell and the end of B's bar: what is left of the bar is no bar.
        {"D blocks B", {0, 1, 2}, {{2, 1, 1}, {3, 1, 1}, {3, 2, 1}}, false},
        // A set in B's bar: A's own cell and the rest of B's bar are left to B.
        {"A blocks B", {1, 2, 3}, {{3, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Cells> shapes;
        for (int n : c.unset) shapes.push_back(PieceCells(Stone(n)));
        const PackingProblem problem =
            Make(scene.gridSize, FreeRegionCells(scene, c.taken), shapes);
        const PackingFound found =
            FindPacking(problem, PackingBound::Within(std::chrono::seconds(10)));
        EXPECT_FALSE(found.stopped);
        if (c.found) {
            ExpectPacking(problem, shapes, found);
        } else {
            EXPECT_FALSE(found.pieces);
        }
    }
}

}  // namespace
}  // namespace vumo
