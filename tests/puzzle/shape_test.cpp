/*
 * Checks the cube's symmetries and the shape functions built on them. The first test fixes the
 * order of the symmetry list, turns before mirrored ones, and the second relies on that order when
 * it takes a mirror by its index.
 */
#include "puzzle/shape.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "puzzle/fit.h"

namespace vumo {
namespace {

TEST(Shape, TheCubeHas24TurnsAnd24MirroredOnes) {
    const std::vector<BoardTurn>& turns = CubeTurns();
    const std::vector<BoardTurn>& all = CubeSymmetries();
    ASSERT_EQ(turns.size(), 24u);
    ASSERT_EQ(all.size(), 48u);
    EXPECT_EQ(turns.front(), IdentityTurn());
    // Compares addresses, so an equal copy of the list would fail.
    EXPECT_EQ(&AllBoardTurns(), &turns) << "the board's turns are these";
    for (size_t n = 0; n < all.size(); ++n) {
        EXPECT_EQ(Mirrors(all[n]), n >= 24) << n;
        EXPECT_EQ(std::count(all.begin(), all.end(), all[n]), 1) << n;
        // Each is a signed permutation: its inverse is its transpose.
        EXPECT_EQ(TurnProduct(all[n], InverseTurn(all[n])), IdentityTurn()) << n;
    }
}

TEST(Shape, NormalisingForgetsWhereAShapeLiesAndOrientationsCountItsTurns) {
    const CellShape l{{5, 7, -2}, {6, 7, -2}, {5, 8, -2}};
    // The smallest coordinates (5, 7, -2) are subtracted and the cells sorted, so {5, 8, -2}
    // becomes {0, 1, 0} and moves ahead of {1, 0, 0}.
    EXPECT_EQ(Normalised(l), (CellShape{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    EXPECT_EQ(Normalised({}), CellShape{});
    struct Case {
        const char* what;
        CellShape shape;
        size_t orientations;
    };
    // Each count is 24 divided by the number of turns that carry the shape onto itself: 24 / 8 = 3
    // for the domino, 24 / 2 = 12 for the screw.
    const Case cases[] = {
        {"a cube", {{0, 0, 0}}, 1},
        {"a domino", {{0, 0, 0}, {1, 0, 0}}, 3},
        {"an L tromino", l, 12},
        {"a screw", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}}, 12},
        {"a 2x2x2 cube",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CellShape> orientations = Orientations(c.shape);
        EXPECT_EQ(orientations.size(), c.orientations);
        EXPECT_TRUE(std::is_sorted(orientations.begin(), orientations.end()));
    }
    // A screw's mirror image is another shape; a flat L's is the same one.
    const BoardTurn mirror = CubeSymmetries()[24];
    const CellShape screw{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}};
    // The list is sorted, so its front is the smallest orientation and stands for the whole set:
    // shapes that turn into each other share it, wherever they lie.
    EXPECT_NE(Orientations(Transformed(mirror, screw)).front(), Orientations(screw).front());
    EXPECT_EQ(Orientations(Transformed(mirror, l)).front(), Orientations(l).front());
}

}  // namespace
}  // namespace vumo
