/*
 * Feeds small face library texts to the parser and checks the triangles, lookups and errors that
 * come out. A block is a line with a name and a count, followed by that many triangle lines: nine
 * coordinates in percent, a slot and, if wanted, nine normal values. Bad input is reported by
 * exceptions whose message and line number are compared exactly, so a reworded message breaks
 * these tests. Loading from a file adds the file's name to the error.
 */
#include "model/face_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/errors.h"
#include "tests/support/scene_text.h"

namespace vumo {
namespace {

using testing::Crlf;

// For texts that should be accepted; tests of bad input call ParseFaceLibrary themselves to catch
// what it throws.
FaceLibrary Parse(const std::string& text) {
    FaceLibrary library;
    ParseFaceLibrary(library, text);
    return library;
}

// Collects the linked list from its head; a null head gives an empty vector.
std::vector<const TDreieck*> Triangles(const TDreieck* head) {
    std::vector<const TDreieck*> list;
    for (; head; head = head->next) list.push_back(head);
    return list;
}

// 100 percent are 35 units. -50 gives -17.5 and becomes -17, where rounding down would give -18.
// For INT32_MAX the product with 35 no longer fits 32 bits, so the calculation needs a wider type
// in between.
TEST(PercentToUnits, TruncatesTowardZeroWithoutOverflow) {
    const std::pair<int32_t, int32_t> cases[] = {
        {100, 35},
        {50, 17},
        {-50, -17},
        {20, 7},
        {10, 3},
        {-10, -3},
        {1, 0},
        {-1, 0},
        {INT32_MAX, 751619276},
        {INT32_MIN, -751619276},
    };
    for (auto [percent, units] : cases) EXPECT_EQ(PercentToUnits(percent), units) << percent;
}

TEST(ParseFaceLibrary, ConvertsVerticesAndComputesTheFaceNormal) {
    const FaceLibrary lib = Parse(Crlf({
        "a,1",
        "0,0,0,100,0,0,0,100,0,1",
        "b,1",
        "0,0,0,100,0,0,0,100,0,1,0,0,5,0,0,5,0,0,5",
        "c,1",
        "-50,-50,0,50,-50,0,50,50,0,2",
        "d,1",
        "0,0,0,0,0,0,0,0,0,258,",  // trailing comma: no normals; slot keeps its low 8 bits
        "huge,1",
        "0,0,0,2147483647,0,0,0,2147483647,0,1",
    }));
    ASSERT_EQ(lib.templates.size(), 5u);

    const TDreieck& a = *lib.templates[0].triangles;
    EXPECT_EQ(a.p1, (TVektor{0, 0, 0}));
    EXPECT_EQ(a.p2, (TVektor{35, 0, 0}));
    EXPECT_EQ(a.p3, (TVektor{0, 35, 0}));
    EXPECT_EQ(a.slot, 1);
    // Without normals in the file, the three corners take over the face normal: the edges (35, 0,
    // 0) and (0, 35, 0) give 35 * 35 = 1225.
    for (const TVektor& n : {a.faceNormal, a.normal1, a.normal2, a.normal3}) {
        EXPECT_EQ(n, (TVektor{0, 0, 1225}));
    }

    const TDreieck& b = *lib.templates[1].triangles;
    EXPECT_EQ(b.faceNormal, (TVektor{0, 0, 1225}));
    // Normals from the file are taken as they stand, not converted from percent: 5 stays 5. The
    // face normal is still computed from the corners.
    for (const TVektor& n : {b.normal1, b.normal2, b.normal3}) EXPECT_EQ(n, (TVektor{0, 0, 5}));

    const TDreieck& c = *lib.templates[2].triangles;
    EXPECT_EQ(c.p1, (TVektor{-17, -17, 0}));
    EXPECT_EQ(c.p2, (TVektor{17, -17, 0}));
    EXPECT_EQ(c.p3, (TVektor{17, 17, 0}));
    EXPECT_EQ(c.slot, 2);
    // The normal comes from the converted corners. They run from -17 to 17, so the edges are 34
    // long and give 34 * 34 = 1156, although the edges are 100 percent long as in the first
    // template.
    EXPECT_EQ(c.faceNormal, (TVektor{0, 0, 1156}));

    const TDreieck& d = *lib.templates[3].triangles;
    EXPECT_EQ(d.slot, 2);
    EXPECT_EQ(d.normal1, (TVektor{0, 0, 0}));

    // 751619276^2 does not fit 32 bits: the normal wraps modulo 2^32.
    EXPECT_EQ(lib.templates[4].triangles->faceNormal, (TVektor{0, 0, 687194768}));
}

TEST(ParseFaceLibrary, KeepsFileOrderCommentsEmptyTemplatesAndReversedTriangleLists) {
    // The count may be hexadecimal with a $ in front and may have blanks before it; a blank before
    // the name belongs to the name.
    const FaceLibrary lib = Parse(Crlf({
        "/ comment before the first block",
        "Ab,2",
        "100,0,0,0,0,0,0,0,0,1",
        "200,0,0,0,0,0,0,0,0,1",
        "/ comment between blocks",
        "empty,0",
        "aB,$1",
        "300,0,0,0,0,0,0,0,0,1",
        " spaced,  1",
        "0,0,0,0,0,0,0,0,0,1",
    }));
    ASSERT_EQ(lib.templates.size(), 4u);
    EXPECT_EQ(lib.templates[0].name, "Ab");
    EXPECT_EQ(lib.templates[0].line, 2);
    EXPECT_EQ(lib.templates[1].triangles, nullptr);
    EXPECT_EQ(lib.templates[3].name, " spaced");

    // The list runs in reverse line order: the second line's triangle is the head.
    const auto ab = Triangles(lib.templates[0].triangles);
    ASSERT_EQ(ab.size(), 2u);
    EXPECT_EQ(ab[0]->p1.x, 70);
    EXPECT_EQ(ab[1]->p1.x, 35);

    // Case does not matter, and of two equal names the first in the file wins: "aB" further down
    // is never returned here.
    EXPECT_EQ(FindFace(lib, "AB"), lib.templates[0].triangles);
    EXPECT_EQ(FindFace(lib, "ab"), lib.templates[0].triangles);
    // A template that exists without triangles gives null, while an unknown name throws.
    EXPECT_EQ(FindFace(lib, "EMPTY"), nullptr);
    EXPECT_EQ(FindFace(lib, " spaced"), lib.templates[3].triangles);
    for (const char* missing : {"spaced", "Ab ", "nothing", ""}) {
        try {
            FindFace(lib, missing);
            ADD_FAILURE() << "found '" << missing << "'";
        } catch (const ListIndexError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
        }
    }
}

// The lookup goes through the sorted index: names that sort around each other by case folding
// (the signs between Z and a) still find the first of their name in file order.
TEST(FindTemplate, FindsTheFirstOfEachNameWhateverItsCase) {
    const std::vector<std::string> names = {"b", "_", "B", "a[", "A_", "`", "Z", "z", "[", "a"};
    std::string text;
    for (const std::string& name : names) text += name + ",0\r\n";
    const FaceLibrary lib = Parse(text);
    ASSERT_EQ(lib.templates.size(), names.size());
    const std::pair<const char*, int> cases[] = {
        {"b", 1}, {"B", 1}, {"_", 2}, {"A[", 4}, {"a_", 5},
        {"`", 6}, {"z", 7}, {"Z", 7}, {"[", 9},  {"A", 10},
    };
    for (const auto& [name, line] : cases) {
        const FaceTemplate* entry = FindTemplate(lib, name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->line, line) << name;
    }
    // An unknown name gives null here instead of an exception. "bb" and "a[[" begin with names
    // that exist, so a match of the first letters alone must not count.
    for (const char* missing : {"c", "", "]", "bb", "a[["}) {
        EXPECT_EQ(FindTemplate(lib, missing), nullptr) << missing;
    }
}

TEST(ParseFaceLibrary, HoldsAtMostTheLargestNumberOfTemplates) {
    std::string text;
    for (size_t n = 0; n < kMaxFaceTemplates; ++n) text += "t,0\r\n";
    EXPECT_EQ(Parse(text).templates.size(), kMaxFaceTemplates);
    FaceLibrary lib;
    try {
        ParseFaceLibrary(lib, text + "t,0\r\n");
        ADD_FAILURE() << "one template more was read";
    } catch (const OutOfMemoryError& e) {
        EXPECT_STREQ(e.what(),
                     "Out of memory: the face library holds more than 65536 templates, the most it "
                     "may have");
        EXPECT_EQ(e.Line(), 65537);
    }
}

TEST(ParseFaceLibrary, LoadsWithOrWithoutFinalLineEndAndStopsAtCtrlZ) {
    const std::string block = "t,1\r\n0,0,0,0,0,0,0,0,0,1";
    // Text after Ctrl-Z must be ignored: "junk" has no comma and would otherwise fail as a block's
    // first line.
    for (const std::string& text : {block, block + "\r\n", block + "\r\n\x1Ajunk"}) {
        const FaceLibrary lib = Parse(text);
        ASSERT_EQ(lib.templates.size(), 1u);
        EXPECT_NE(lib.templates[0].triangles, nullptr);
    }
}

TEST(ParseFaceLibrary, MalformedLinesFailWithTheFieldAndTheirLine) {
    struct Case {
        std::string text;
        std::string message;
        int line;
    };
    const std::string good = "ok,1\r\n0,0,0,0,0,0,0,0,0,1\r\n";
    const Case cases[] = {
        {good + "t,3 \r\n", "'3 ' is not a valid integer value", 3},
        {good + "t,3;\r\n", "'3;' is not a valid integer value", 3},
        {good + "no comma\r\n", "'' is not a valid integer value", 3},
        {good + "t,2,3\r\n", "'2,3' is not a valid integer value", 3},
        {good + "t,1\r\n/ comment inside a block\r\n",
         "'/ comment inside a block' is not a valid integer value", 4},
        {good + "t,1\r\n1,2,3,4,5,6,7,8,9\r\n", "'' is not a valid integer value", 4},
        {good + "t,1\r\n0,0,0,0,0,0,0,0,0,1,5,5\r\n", "'' is not a valid integer value", 4},
        {good + "t,2\r\n0,0,0,0,0,0,0,0,0,1\r\n", "'' is not a valid integer value", 5},
        {"a,1\n0,0,0,0,0,0,0,0,0,1\n", "'1\\n0,0,0,0,0,0,0,0,0,1\\n' is not a valid integer value",
         1},
    };
    for (const Case& c : cases) {
        FaceLibrary lib;
        try {
            ParseFaceLibrary(lib, c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.what(), c.message) << c.text;
            EXPECT_EQ(e.Line(), c.line) << c.text;
        }
    }
}

// A library without a template would let every scene fail at its first face.
TEST(ParseFaceLibrary, RefusesALibraryWithoutATemplate) {
    // In the last text the end mark comes first, so the valid template after it does not count.
    for (const std::string text : {"", "/ a comment\r\n/ and another\r\n", "\x1Aok,0\r\n"}) {
        FaceLibrary lib;
        try {
            ParseFaceLibrary(lib, text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const VumoError& e) {
            EXPECT_STREQ(e.what(), "the face library holds no face template") << text;
        }
    }
}

TEST(LoadFaceLibrary, UnreadableFilesAndErrorsNameTheFile) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("vumo_faces_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    FaceLibrary lib;
    for (const auto& unreadable : {dir / "missing.dat", dir}) {  // a directory cannot be read
        try {
            LoadFaceLibrary(lib, unreadable.string());
            ADD_FAILURE() << unreadable << " accepted";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.File(), unreadable.string());
            // Only checks that there is some message, as the system's wording may differ.
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }

    const auto good = (dir / "good.dat").string();
    // Binary mode keeps \r\n exactly as written, and the temporary stream is closed before the
    // file is loaded.
    std::ofstream(good, std::ios::binary) << "t,1\r\n0,0,0,100,0,0,0,100,0,1\r\n";
    ASSERT_NO_THROW(LoadFaceLibrary(lib, good));
    // The same library was passed to the failed loads above, so nothing of those may remain in it.
    EXPECT_EQ(lib.templates.size(), 1u);

    const auto bad = (dir / "bad.dat").string();
    std::ofstream(bad, std::ios::binary) << "t,1\r\n0,0,0,100,0,0,0,100,x,1\r\n";
    try {
        LoadFaceLibrary(lib, bad);
        ADD_FAILURE() << "bad file accepted";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
        // The parser sees only text; the file name has to be added on the way out, beside the line
        // number it already set.
        EXPECT_EQ(e.File(), bad);
        EXPECT_EQ(e.Line(), 2);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vumo
