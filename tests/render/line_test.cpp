/*
 * Checks that DrawLine inks lines two pixels wide, ends included, and cuts them back to the view.
 * Lines go into a SmallPicture, a view with a margin around it in the same vector. Counting ink
 * over the whole vector catches missing pixels as well as stray ones.
 */
#include "render/line.h"

#include <gtest/gtest.h>

#include <vector>

namespace vumo {
namespace {

constexpr uint16_t kInk = 0xF81F;

// A 20 x 12 picture inside a larger one (stride 24), so that a write past its edge shows.
struct SmallPicture {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(24 * 14, 0);
    // The margin is two columns at the left and right and one row above and below.
    ImageView View() { return ImageView(pixels, 24, 14, 24).Sub(2, 1, 20, 12); }
    int Inked() const {
        int n = 0;
        for (uint16_t p : pixels) n += p == kInk;
        return n;
    }
    bool InkedAt(int x, int y) const {
        // Coordinates are those of the view, so the margin is added back: (0, 0) is pixel 1 * 24 +
        // 2 = 26.
        return pixels[static_cast<size_t>(y + 1) * 24 + static_cast<size_t>(x + 2)] == kInk;
    }
    // Nothing outside the 20 x 12 rectangle was written.
    bool OutsideClean() const {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 24; ++x) {
                const bool inside = x >= 2 && x < 22 && y >= 1 && y < 13;
                if (!inside && pixels[static_cast<size_t>(y) * 24 + static_cast<size_t>(x)] != 0)
                    return false;
            }
        }
        return true;
    }
};

TEST(DrawLine, TwoPixelsWideWithBothEndsWhateverTheSlope) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        int inked;  // the pixels written
        std::vector<std::pair<int, int>> on;
    };
    // The longer extent, ends included, is doubled: columns 10 down to 2 are 9 steps and 18
    // pixels.
    const Case cases[] = {
        {"flat: doubled by the row below", 2, 3, 9, 3, 16, {{2, 3}, {9, 3}, {2, 4}, {9, 4}}},
        {"upright: doubled by the column after", 5, 9, 5, 2, 16, {{5, 2}, {6, 2}, {5, 9}, {6, 9}}},
        {"diagonal", 1, 1, 6, 6, 12, {{1, 1}, {6, 6}, {1, 2}, {3, 3}}},
        {"shallow, drawn backwards", 10, 5, 2, 7, 18, {{10, 5}, {2, 7}}},
        {"a point is two pixels", 4, 4, 4, 4, 2, {{4, 4}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallPicture picture;
        DrawLine(picture.View(), c.x0, c.y0, c.x1, c.y1, kInk);
        EXPECT_EQ(picture.Inked(), c.inked);
        for (const auto& [x, y] : c.on) EXPECT_TRUE(picture.InkedAt(x, y)) << x << "," << y;
    }
}

TEST(DrawLine, EndsFarOutsideAreCutBackAndNothingOutsideIsWritten) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        int inked;
    };
    // Ends at -2000000000 and 2000000000 lie 4000000000 apart, more than a 32-bit int holds. The
    // diagonal crosses 12 rows and would ink 24 pixels, but the one below (11, 11) falls outside,
    // which leaves 23.
    const Case cases[] = {
        {"across the whole width", -1000000, 5, 1000000, 5, 40},
        {"from far above to far below", 7, -2000000000, 7, 2000000000, 24},
        {"along the last row: only that row", -50, 11, 50, 11, 20},
        {"wholly outside", -100, -5, 100, -5, 0},
        {"the corner's diagonal", -2000000000, -2000000000, 2000000000, 2000000000, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallPicture picture;
        DrawLine(picture.View(), c.x0, c.y0, c.x1, c.y1, kInk);
        EXPECT_EQ(picture.Inked(), c.inked);
        EXPECT_TRUE(picture.OutsideClean());
    }
}

}  // namespace
}  // namespace vumo
