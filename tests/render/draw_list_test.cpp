/*
 * Checks how the depth key is chosen, how the draw list is sorted and how source triangles are
 * turned into its entries. The sort tests mark entries made by Keyed with a red byte or a p1.x
 * value, so that the order of ties is compared as well as the order of keys. RecursiveSort is the
 * reference for longer lists. The fill tests send a triangle from Source through an object matrix
 * and a camera matrix and compare the rounded integer results.
 */
#include "render/draw_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/matrix.h"

namespace vumo {
namespace {

// An entry whose depth key is key and whose red byte names it.
TDrawEntry Keyed(int32_t key, uint8_t name) {
    // Key 5 gives the z values 2, 5 and 4, so the largest lies in p2 and DepthKey returns 5.
    TDrawEntry e;
    e.p1.z = key - 3;
    e.p2.z = key;
    e.p3.z = key - 1;
    e.red = name;
    return e;
}

std::string Names(const std::vector<TDrawEntry>& list) {
    std::string s;
    for (const auto& e : list) s += static_cast<char>(e.red);
    return s;
}

// The largest z lies in p2, then p1, then p3, so a key that left out one vertex would fail one of
// the three checks.
TEST(DepthKey, IsTheNearestVertex) {
    TDrawEntry e;
    e.p1.z = 5;
    e.p2.z = 9;
    e.p3.z = 7;
    EXPECT_EQ(DepthKey(e), 9);
    e.p1.z = 12;
    EXPECT_EQ(DepthKey(e), 12);
    e.p3.z = 13;
    EXPECT_EQ(DepthKey(e), 13);
}

TEST(SortDrawList, EqualKeysComeOutInTheQuicksortsOrder) {
    struct Case {
        std::vector<int32_t> keys;  // of entries named A, B, C, ...
        std::string sorted;
    };
    // For {5, 3, 5, 1} the pivot is A. The scans stop at C and D, which change places (A B D C);
    // then A and D do, which gives DBAC.
    const Case cases[] = {
        {{2, 2}, "BA"},     {{2, 2, 1}, "CAB"}, {{5, 3, 5, 1}, "DBAC"},
        {{1, 1, 1}, "CAB"}, {{1, 2, 3}, "ABC"}, {{3, 2, 1}, "CBA"},
        {{7}, "A"},         {{}, ""},
    };
    // One scratch serves all the lists, so what a list of four entries leaves in it must not
    // disturb the list of three after it.
    SortScratch scratch;
    for (const Case& c : cases) {
        std::vector<TDrawEntry> list;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            list.push_back(Keyed(c.keys[i], static_cast<uint8_t>('A' + i)));
        }
        SortDrawList(list, scratch);
        EXPECT_EQ(Names(list), c.sorted);
    }
}

// The sort as it has always been written: recursive, exchanging whole entries.
void RecursiveSort(std::vector<TDrawEntry>& e, int lo, int hi) {
    // The range must hold at least one entry, because e[lo] is read before any bound is tested.
    const int32_t pk = DepthKey(e[lo]);
    int i = lo, j = hi + 1;
    do {
        // The bound is tested first, so e[hi + 1] is not read when no key reaches pk. An equal key
        // stops the scan too, which is why ties change places.
        do ++i;
        while (!(i > hi || DepthKey(e[i]) >= pk));
        // No bound is needed here: the scan stops at lo at the latest, where the pivot still lies.
        do --j;
        while (!(DepthKey(e[j]) <= pk));
        if (i < j) std::swap(e[i], e[j]);
    } while (!(i >= j));
    // With keys {2, 2} both scans stop at index 1 and the loop exchanges nothing; this exchange
    // alone turns AB into BA.
    std::swap(e[lo], e[j]);
    if (lo + 1 < j) RecursiveSort(e, lo, j - 1);
    if (j + 1 < hi) RecursiveSort(e, j + 1, hi);
}

TEST(SortDrawList, MatchesTheRecursiveSortExactly) {
    std::mt19937 rng(7);
    SortScratch scratch;
    for (int round = 0; round < 60; ++round) {
        // Sizes run from 2 to 2 + 59 * 37 = 2185, so RecursiveSort is never handed an empty list.
        const int n = 2 + round * 37;
        // Few distinct keys (many ties), many distinct keys, and already ordered input.
        std::uniform_int_distribution<int32_t> key(-20, round % 2 ? 20 : 100000);
        std::vector<TDrawEntry> list;
        for (int i = 0; i < n; ++i) {
            TDrawEntry e = Keyed(round % 5 == 4 ? i / 3 : key(rng), 0);
            e.p1.x = i;  // identity of the entry
            list.push_back(e);
        }
        std::vector<TDrawEntry> expected = list;
        RecursiveSort(expected, 0, n - 1);
        SortDrawList(list, scratch);
        ASSERT_EQ(list.size(), expected.size());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(list[i].p1.x, expected[i].p1.x) << "round " << round << " position " << i;
        }
    }
}

// A source triangle with one vertex, face normal and vertex normal of interest.
TDreieck Source(TVektor p, TVektor normal, uint8_t translucent) {
    TDreieck t;
    t.p1 = t.p2 = t.p3 = p;
    t.faceNormal = t.normal1 = t.normal2 = t.normal3 = normal;
    t.red = 3;
    t.green = 4;
    t.blue = 5;
    t.slot = 2;
    t.translucent = translucent;
    return t;
}

TEST(AddToDrawList, CameraAndBoardTransforms) {
    const TrigTables& trig = StandardTrigTables();
    const TMatrix camera = BuildMatrix(trig, 305, 45, 0, 1, 1, 1, 0, 0, 0);
    const TMatrix identity = BuildMatrix(trig, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    struct Case {
        std::string what;
        TMatrix object;
        bool board;
        TVektor in, out, normalIn, normalOut;
    };
    // The board offset adds up after the camera turn: (24, 10, 14) for the corner plus (25, 20,
    // -14) for (35, 0, 0) makes (49, 30, 0). Normals ignore the offset but follow the board's
    // turn.
    const Case cases[] = {
        {"piece", identity, false, {35, 0, 0}, {25, 20, -14}, {0, 0, 100}, {71, -58, 41}},
        {"piece corner", identity, false, {17, 17, 17}, {24, 10, 14}, {0, 0, 100}, {71, -58, 41}},
        {"piece ignores the board",
         BuildMatrix(trig, 14, 0, 0, 1, 1, 1, 35, 0, 0),
         false,
         {17, 17, 17},
         {24, 10, 14},
         {0, 0, 100},
         {71, -58, 41}},
        {"board offset",
         BuildMatrix(trig, 0, 0, 0, 1, 1, 1, 35, 0, 0),
         true,
         {17, 17, 17},
         {49, 30, 0},
         {0, 0, 100},
         {71, -58, 41}},
        {"board turn",
         BuildMatrix(trig, 14, 0, 0, 1, 1, 1, 0, 0, 0),
         true,
         {17, 17, 17},
         {21, 14, 15},
         {0, 0, 100},
         {69, -42, 59}},
    };
    for (const Case& c : cases) {
        // The source's own translucency is overwritten by the list it comes from.
        TDreieck src = Source(c.in, c.normalIn, c.board ? 1 : 0);
        std::vector<TDreieck*> list = {&src};
        std::vector<TDrawEntry> drawList(2);
        // A count of 1 means that the new entry must land at index 1, behind the one already
        // there.
        int32_t drawCount = 1;
        AddToDrawList(drawList, drawCount, list, 1, c.board, c.object, camera);
        EXPECT_EQ(drawCount, 2) << c.what;
        const TDrawEntry& e = drawList[1];
        EXPECT_EQ(e.p1, c.out) << c.what;
        EXPECT_EQ(e.p3, c.out) << c.what;
        EXPECT_EQ(e.faceNormal, c.normalOut) << c.what;
        EXPECT_EQ(e.normal2, c.normalOut) << c.what;
        EXPECT_EQ(e.translucent, c.board ? 0 : 1) << c.what;
        EXPECT_EQ(e.red + e.green + e.blue + e.slot, 3 + 4 + 5 + 2) << c.what;
        EXPECT_EQ(drawList[0].red, 0) << c.what;  // entries before drawCount are left alone
    }
}

TEST(AddToDrawList, RoundsHalfToEvenAndFailsOnOverflow) {
    const TrigTables& trig = StandardTrigTables();
    const TMatrix identity = BuildMatrix(trig, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    const TMatrix half = BuildMatrix(trig, 0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0);
    TDreieck src = Source({5, 3, -5}, {1, -3, 7}, 0);
    std::vector<TDreieck*> list = {&src};
    std::vector<TDrawEntry> drawList(1);
    int32_t drawCount = 0;
    AddToDrawList(drawList, drawCount, list, 1, false, identity, half);
    EXPECT_EQ(drawList[0].p1, (TVektor{2, 2, -2}));       // 2.5, 1.5, -2.5
    EXPECT_EQ(drawList[0].normal1, (TVektor{0, -2, 4}));  // 0.5, -1.5, 3.5

    // The offset pushes x past the int32 range: the entry stops there, and drawCount with it.
    const TMatrix far = BuildMatrix(trig, 0, 0, 0, 1, 1, 1, 2147483000.0, 0, 0);
    // 2147483000 + 1000 lies 353 above the largest int32, while the other two vertices, at x = 5,
    // would still fit.
    src.p1 = {1000, 0, 0};
    drawCount = 0;
    EXPECT_THROW(AddToDrawList(drawList, drawCount, list, 1, true, far, identity), ArithmeticError);
    EXPECT_EQ(drawCount, 0);
}

}  // namespace
}  // namespace vumo
