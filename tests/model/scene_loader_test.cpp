/*
 * Loads scenes from text and checks what comes out: positions, mirrored sides, colours, the linked
 * lists of stones and cubes, the grid cells and the triangle counts. The other half covers
 * refusals, with the message, file and line each error carries. A load without a trace throws at
 * the first bad line. With a trace set to keep going, a bad cube line is recorded and skipped,
 * while an exceeded limit or a text that ends too early still throws. The fixture keeps one scene,
 * so every further load in a test has to replace the one before.
 */
#include "model/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/error_box.h"
#include "model/errors.h"
#include "tests/support/scene_text.h"

namespace vumo {
namespace {

using testing::Crlf;
using testing::CubeLine;

class SceneLoaderTest : public ::testing::Test {
  protected:
    // Errors pass through to the test as exceptions; without a trace the first bad line ends the
    // load.
    void Load(const std::string& text, SceneLoadTrace* trace = nullptr) {
        LoadSceneText(scene, library, "test.vum", text, trace);
    }

    // A scene of size n with one ground stone G holding the given cube lines and no pieces.
    void LoadGround(int n, std::initializer_list<std::string> cubes) {
        std::string text = "spielraumgroesse," + std::to_string(n) + "\r\ngrundsteine,1\r\nG," +
                           std::to_string(cubes.size()) + "\r\n";
        for (const std::string& cube : cubes) text += cube + "\r\n";
        // The piece header is needed even with no pieces, because the loader expects that keyword
        // right after the last ground cube.
        Load(text + "spielsteine,0\r\n");
    }

    // The test must have loaded a ground stone with a cube before calling this. The checks are
    // EXPECT_NE because gtest's ASSERT macros work only in functions that return void.
    const TWuerfel& OnlyGroundCube() const {
        EXPECT_NE(scene.groundStones, nullptr);
        EXPECT_NE(scene.groundStones->cubes, nullptr);
        return *scene.groundStones->cubes;
    }

    FaceLibrary library = testing::TestLibrary();
    Scene scene;
};

// A centre is ((i - n/2) * 35, (j - n/2) * 35, (n/2 - k) * 35) with n/2 rounded down, so sizes 4
// and 5 both use 2. For size 4 and cell (0, 4, 1) that gives (-70, 70, 35).
TEST_F(SceneLoaderTest, CubeCentresUseHalfTheGridSizeAndRunZAgainstTheThirdIndex) {
    struct Case {
        int n, i, j, k;
        TVektor centre;
    };
    const Case cases[] = {
        {5, 2, 2, 2, {0, 0, 0}}, {5, 3, 2, 2, {35, 0, 0}},    {5, 2, 2, 3, {0, 0, -35}},
        {4, 2, 2, 2, {0, 0, 0}}, {4, 0, 4, 1, {-70, 70, 35}},
    };
    for (const Case& c : cases) {
        ASSERT_NO_THROW(LoadGround(c.n, {CubeLine(c.i, c.j, c.k, "dot")}));
        // dot sits on each side's reference point: the centre moved 17 out.
        const TDreieck* t = OnlyGroundCube().Face(kXMinus).triangles;
        ASSERT_NE(t, nullptr);
        // For the case with i = 3 the centre is at x = 35, so its -x side lies at 35 - 17 = 18.
        EXPECT_EQ(t->p1, (TVektor{c.centre.x - 17, c.centre.y, c.centre.z}));
        t = OnlyGroundCube().Face(kZPlus).triangles;
        EXPECT_EQ(t->p1, (TVektor{c.centre.x, c.centre.y, c.centre.z + 17}));
        // The grid holds a pointer to the stone's own cube, not a second one. Index 4 is valid in
        // size 4 because each axis has n + 1 cells.
        EXPECT_EQ(scene.grid.At(c.i, c.j, c.k), &OnlyGroundCube());
    }
}

TEST_F(SceneLoaderTest, EachSideMirrorsTheTemplateOntoItsFace) {
    struct Case {
        FaceSlot slot;
        TVektor p1, p2, p3, normal;
    };
    // Template: (-17,-17,0), (17,-17,0), (17,17,0), face normal (0,0,1156); cube at the origin.
    const Case cases[] = {
        {kXMinus, {-17, -17, -17}, {-17, -17, 17}, {-17, 17, 17}, {1156, 0, 0}},
        {kXPlus, {17, 17, -17}, {17, 17, 17}, {17, -17, 17}, {-1156, 0, 0}},
        {kYPlus, {17, 17, -17}, {-17, 17, -17}, {-17, 17, 17}, {0, -1156, 0}},
        {kYMinus, {-17, -17, -17}, {17, -17, -17}, {17, -17, 17}, {0, 1156, 0}},
        {kZMinus, {-17, 17, -17}, {17, 17, -17}, {17, -17, -17}, {0, 0, 1156}},
        {kZPlus, {-17, -17, 17}, {17, -17, 17}, {17, 17, 17}, {0, 0, -1156}},
    };
    // Cell (2, 2, 2) of size 5 is centred on the origin, so the corners can be compared with no
    // offset.
    ASSERT_NO_THROW(LoadGround(5, {CubeLine(2, 2, 2, "sq", "FF0000,0000FF")}));
    for (const Case& c : cases) {
        const TDreieck* t = OnlyGroundCube().Face(c.slot).triangles;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->p1, c.p1) << "slot " << c.slot;
        EXPECT_EQ(t->p2, c.p2) << "slot " << c.slot;
        EXPECT_EQ(t->p3, c.p3) << "slot " << c.slot;
        // The template is flat, so its corner normals equal the face normal and must be mirrored
        // in the same way.
        for (const TVektor& n : {t->faceNormal, t->normal1, t->normal2, t->normal3}) {
            EXPECT_EQ(n, c.normal) << "slot " << c.slot;
        }
        // Colour channels are stored from 0 to 31, so FF becomes 31. The second colour, 0000FF,
        // must not show, as this template's triangle uses the first.
        EXPECT_EQ(t->red, 31);
        EXPECT_EQ(t->green, 0);
        EXPECT_EQ(t->blue, 0);
        EXPECT_EQ(t->next, nullptr);
        EXPECT_EQ(OnlyGroundCube().Face(c.slot).name, "sq");
    }
}

TEST_F(SceneLoaderTest, SlotsPickTheSidesColoursAndMissingColoursAreBlack) {
    ASSERT_NO_THROW(LoadGround(
        5, {"2,2,2,two,FF0000,0000FF,two,ffffff,,sq,1,2,sq,,,odd,FFFFFF,FFFFFF,TWO,123456"}));
    // After the three indices the line holds a name and two colours for each side, starting with
    // -x and +x and ending with -z and +z. Here the second side has an empty second colour and the
    // last side has none at all.
    const TWuerfel& cube = OnlyGroundCube();
    const TDreieck* xm = cube.Face(kXMinus).triangles;  // slot 1 then slot 2
    EXPECT_EQ((std::vector<int>{xm->red, xm->green, xm->blue}), (std::vector<int>{31, 0, 0}));
    EXPECT_EQ((std::vector<int>{xm->next->red, xm->next->green, xm->next->blue}),
              (std::vector<int>{0, 0, 31}));
    const TDreieck* xp = cube.Face(kXPlus).triangles->next;  // empty colour 2
    EXPECT_EQ((std::vector<int>{xp->red, xp->green, xp->blue}), (std::vector<int>{0, 0, 0}));
    const TDreieck* odd = cube.Face(kZMinus).triangles;  // slot 3 has no colour
    EXPECT_EQ((std::vector<int>{odd->red, odd->green, odd->blue}), (std::vector<int>{0, 0, 0}));
    // The line ends after the last side's name: both its colours are black.
    ASSERT_NO_THROW(LoadGround(5, {"2,2,2,sq,1,1,sq,1,1,sq,1,1,sq,1,1,sq,1,1,sq"}));
    const TDreieck* zp = OnlyGroundCube().Face(kZPlus).triangles;
    EXPECT_EQ((std::vector<int>{zp->red, zp->green, zp->blue}), (std::vector<int>{0, 0, 0}));
}

// Triangles keep the order of the template, unlike stones and cubes, whose lists run backwards.
TEST_F(SceneLoaderTest, AFaceListsTheTemplateTrianglesInFileLineOrder) {
    ASSERT_NO_THROW(LoadGround(5, {CubeLine(2, 2, 2, "four")}));
    std::vector<int32_t> xs;
    for (const TDreieck* t = OnlyGroundCube().Face(kZPlus).triangles; t; t = t->next) {
        xs.push_back(t->p1.x);  // zPlus keeps the template's x
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{35, 70, 105, 140}));
}

TEST_F(SceneLoaderTest, ListsRunInReverseFileOrderWithCountsAndLinks) {
    const std::string two = CubeLine(1, 1, 1, "two");
    // The counts in the headers decide how much is read. After the second cube of C the loader is
    // done, so the last line cannot cause an error.
    ASSERT_NO_THROW(Load(
        Crlf({"spielraumgroesse,4", "grundsteine,2", "G1,3", two, two, two, "G2,0", "spielsteine,3",
              "A,1", CubeLine(1, 1, 1, "sq"), "B,1", CubeLine(1, 1, 2, "sq"), "C,2",
              CubeLine(-1, 0, 0, "dot"), CubeLine(1, 1, 3, "sq"), "this line is never read"})));

    // Each stone goes to the front of its list, so the last one read, G2, is the head. A stone
    // with no cubes is kept, with a null cube list.
    const TStein* g2 = scene.groundStones;
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->name, "G2");
    EXPECT_EQ(g2->cubes, nullptr);
    EXPECT_EQ(g2->triangleCount, 0);
    const TStein* g1 = g2->next;
    EXPECT_EQ(g1->name, "G1");
    EXPECT_EQ(g1->prev, g2);
    EXPECT_EQ(g2->prev, nullptr);
    // Three cubes with six sides of two triangles each make 36. They count even though all three
    // share one cell.
    EXPECT_EQ(g1->triangleCount, 36);
    EXPECT_EQ(scene.groundTriangleCount, 36);

    std::vector<std::string> names;
    for (const TStein* p = scene.pieces; p; p = p->next) names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(scene.pieces->next->prev, scene.pieces);
    // A and B have 6 triangles each and C has 12 in its two cubes, which makes 24.
    EXPECT_EQ(scene.pieceTriangleCount, 24);

    // C's cubes: the later line first, linked both ways; each carries its stone's name.
    const TWuerfel* first = scene.pieces->cubes;
    const TWuerfel* second = first->next;
    EXPECT_EQ(first->name, "C");
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(first->prev, nullptr);
    // This is the cube with k = 3 in size 4, so its centre is at z = -35 and its +z side at -18.
    EXPECT_EQ(first->Face(kZPlus).triangles->p1.z, (2 - 3) * 35 + 17);
    // Index -1 is 65535 and places the piece cube far away, outside the grid.
    EXPECT_EQ(second->Face(kXMinus).triangles->p1, (TVektor{(65535 - 2) * 35 - 17, -70, 70}));

    // Pieces never enter the grid; the last of G1's three cubes in one cell holds it.
    EXPECT_EQ(scene.grid.At(1, 1, 1), g1->cubes);
    EXPECT_EQ(scene.grid.At(1, 1, 2), nullptr);
    // The lists are sized for every triangle loaded, visible or not, so their lengths match the
    // two counts above.
    EXPECT_EQ(scene.gridFaceList.size(), 36u);
    EXPECT_EQ(scene.pieceFaceList.size(), 24u);
}

TEST_F(SceneLoaderTest, KeywordErrorsStopTheLoadWithTheirOwnError) {
    struct Case {
        std::string text;
        const char* keyword;
        // Whether the first line was good: the grid is built as soon as the size is read, before
        // the next keyword is checked.
        bool gridBuilt;
    };
    // Keywords must match exactly: a capital letter or a blank before the comma is refused, and an
    // empty line is not skipped but taken as the line that should hold the keyword.
    const Case cases[] = {
        {"", "spielraumgroesse", false},
        {"Spielraumgroesse,5\r\n", "spielraumgroesse", false},
        {"spielraumgroesse ,5\r\n", "spielraumgroesse", false},
        {"spielraumgroesse,5\r\n\r\n", "grundsteine", true},
        {"spielraumgroesse,5\r\ngrundsteine,1\r\nG,1\r\n" + CubeLine(2, 2, 2, "sq") + "\r\n",
         "spielsteine", true},
    };
    for (const Case& c : cases) {
        try {
            Load(c.text);
            ADD_FAILURE() << "loaded " << c.text;
        } catch (const KeywordError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Error reading scenefile (test.vum): ") +
                                                 c.keyword + " expected");
            EXPECT_EQ(e.File(), "test.vum");
        }
        // A failed load leaves what it had built so far, so the grid exists when only a later
        // keyword is wrong.
        EXPECT_EQ(scene.grid.Empty(), !c.gridBuilt);
        EXPECT_EQ(scene.pieces, nullptr);
    }
    // The last case got its ground stones in before failing.
    ASSERT_NE(scene.groundStones, nullptr);
    EXPECT_EQ(scene.grid.At(2, 2, 2), scene.groundStones->cubes);
    EXPECT_EQ(scene.groundTriangleCount, 6);
}

TEST_F(SceneLoaderTest, FatalErrorsCarryTheirMessageAndLine) {
    struct Case {
        std::string text;
        std::string message;
        int line;
    };
    const std::string head = "spielraumgroesse,4\r\ngrundsteine,1\r\nStone A,1\r\n";
    // In the second case '2x' is reported and not ' 2', so a leading blank is accepted and
    // trailing letters are not. The cell counts are (n + 1) cubed: 513 cubed is 135005697. A size
    // of -1 wraps to 65535, hence 65536 cubed, while a cube's index is reported as written.
    const Case cases[] = {
        {"spielraumgroesse,five\r\n", "'five' is not a valid integer value", 1},
        {head + "2, 2,2x" + CubeLine(0, 0, 0, "sq").substr(5) + "\r\n",
         "'2x' is not a valid integer value", 4},
        {head + CubeLine(2, 2, 2, "nope") + "\r\n", "List index out of bounds (-1)", 4},
        {head, "'' is not a valid integer value", 4},  // the text ends inside a block
        {head + CubeLine(5, 2, 2, "sq") + "\r\n",
         "Error reading scenefile (test.vum): ground stone 'Stone A' has a cube at (5, 2, 2), "
         "outside the grid's indices 0 to 4",
         4},
        {head + CubeLine(2, -1, 2, "sq") + "\r\n",
         "Error reading scenefile (test.vum): ground stone 'Stone A' has a cube at (2, -1, 2), "
         "outside the grid's indices 0 to 4",
         4},
        {"spielraumgroesse,512\r\n",
         "Out of memory: scenefile (test.vum) asks for grid size 512, 135005697 cells; the "
         "largest grid size is 127",
         1},
        {"spielraumgroesse,-1\r\n",
         "Out of memory: scenefile (test.vum) asks for grid size 65535, 281474976710656 cells; "
         "the largest grid size is 127",
         1},
    };
    for (const Case& c : cases) {
        try {
            Load(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const VumoError& e) {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.File(), "test.vum");
            EXPECT_EQ(e.Line(), c.line) << c.message;
        }
    }
    // The loop above catches the common base class, so the exact types are checked here.
    EXPECT_THROW(Load("spielraumgroesse,512\r\n"), OutOfMemoryError);
    EXPECT_THROW(Load(head + CubeLine(2, 2, 2, "nope")), ListIndexError);
}

// A message that already names the file is shown as it is, since a prefix would name it twice. Any
// other gets the file and line in front.
TEST_F(SceneLoaderTest, TheBoxLeadsWithTheFileAndLineUnlessTheMessageNamesTheFile) {
    const std::string head = "spielraumgroesse,4\r\ngrundsteine,1\r\nStone A,1\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {"spielraumgroesse,x\r\n", "test.vum, line 1: 'x' is not a valid integer value"},
        {head + CubeLine(2, 2, 2, "nope") + "\r\n",
         "test.vum, line 4: List index out of bounds (-1)"},
        {head + CubeLine(5, 2, 2, "sq") + "\r\n",
         "Error reading scenefile (test.vum): ground stone 'Stone A' has a cube at (5, 2, 2), "
         "outside the grid's indices 0 to 4"},
        {"spielraumgroesse,512\r\n",
         "Out of memory: scenefile (test.vum) asks for grid size 512, 135005697 cells; the "
         "largest grid size is 127"},
    };
    for (const auto& [text, shown] : cases) {
        try {
            Load(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::exception& e) {
            EXPECT_EQ(LocatedMessage(e), shown);
        }
    }
    VumoError lineOnly("bad");
    lineOnly.Locate("", 3);
    EXPECT_EQ(LocatedMessage(lineOnly), "line 3: bad");
    VumoError fileOnly("bad");
    fileOnly.Locate("x.vum", 0);
    EXPECT_EQ(LocatedMessage(fileOnly), "x.vum: bad");
    EXPECT_EQ(LocatedMessage(VumoError("nowhere")), "nowhere");
    EXPECT_EQ(LocatedMessage(std::runtime_error("plain")), "plain");
}

// The limits that keep any file, and the library it uses, from driving the game to gigabytes:
// each is refused with its message and line, also when a check reads on past bad lines; one
// below each still loads.
TEST_F(SceneLoaderTest, ScenesPastALimitAreRefused) {
    // A template of so many triangles that one cube's six sides pass the scene's limit.
    TDreieck* huge = nullptr;
    // The limit is 2097152, and 2097152 / 6 rounds down to 349525. One more makes 349526 triangles
    // a side, so a cube has 2097156, just 4 over.
    for (int32_t n = 0; n < kMaxSceneTriangles / 6 + 1; ++n) {
        // Each triangle points to the one made before it, so the store must not move its elements
        // as it grows.
        TDreieck& t = library.store.emplace_back();
        t.slot = 1;
        t.next = huge;
        huge = &t;
    }
    library.templates.push_back({"huge", huge, 99});
    library.byName.clear();  // looked up by the plain walk of a library put together by hand

    const auto pieces = [](int32_t count, const std::string& name, int32_t cubes) {
        std::string text =
            "spielraumgroesse,4\r\ngrundsteine,0\r\nspielsteine," + std::to_string(count) + "\r\n";
        for (int32_t p = 0; p < count; ++p) {
            text += name + "," + std::to_string(cubes) + "\r\n";
            for (int32_t c = 0; c < cubes; ++c) text += CubeLine(2, 2, 2, "dot") + "\r\n";
        }
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* refusal;  // null: loads
        int line;
    };
    const Case cases[] = {
        {"the largest grid", "spielraumgroesse,127\r\ngrundsteine,0\r\nspielsteine,0\r\n", nullptr,
         0},
        {"a grid one larger", "spielraumgroesse,128\r\n", "the largest grid size is 127", 1},
        {"the most cubes", pieces(1, "P", kMaxSceneCubes), nullptr, 0},
        {"one cube more", pieces(1, "P", kMaxSceneCubes + 1),
         "has more than 65536 cubes, the most a scene may have", kMaxSceneCubes + 5},
        {"the most stones", pieces(kMaxSceneStones, "P", 0), nullptr, 0},
        {"one stone more", pieces(kMaxSceneStones + 1, "P", 0),
         "has more than 65536 stones, the most a scene may have", kMaxSceneStones + 4},
        {"the longest name", pieces(1, std::string(kMaxStoneNameLength, 'n'), 1), nullptr, 0},
        {"a name one longer", pieces(1, std::string(kMaxStoneNameLength + 1, 'n'), 1),
         "a stone's name has 256 characters, more than the 255 a name may have", 4},
        {"too many triangles",
         "spielraumgroesse,4\r\ngrundsteine,0\r\nspielsteine,1\r\nP,1\r\n" +
             CubeLine(2, 2, 2, "huge") + "\r\n",
         "asks for more than 2097152 triangles", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing a limit must throw in both modes; it is not a bad line that a check may record
        // and skip.
        for (const bool keepGoing : {false, true}) {
            SceneLoadTrace trace;
            trace.keepGoing = keepGoing;
            if (!c.refusal) {
                EXPECT_NO_THROW(Load(c.text, &trace));
                continue;
            }
            try {
                Load(c.text, &trace);
                ADD_FAILURE() << "loaded";
            } catch (const VumoError& e) {
                // Only part of the message is searched for, as the text around it differs from
                // case to case.
                EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
                EXPECT_EQ(e.Line(), c.line);
            }
        }
    }
}

// A check keeps a few problems of a kind and counts the rest, and reads on past a bounded number
// of bad lines only.
TEST_F(SceneLoaderTest, ATraceKeepsAFewProblemsOfAKindAndSkipsABoundedNumberOfLines) {
    const auto badLines = [](int32_t count) {
        std::string text =
            "spielraumgroesse,4\r\ngrundsteine,1\r\nG," + std::to_string(count) + "\r\n";
        // The text fails at its first index, so every such line is one unreadable cube line.
        for (int32_t n = 0; n < count; ++n) text += "x\r\n";
        return text + "spielsteine,0\r\n";
    };
    SceneLoadTrace trace;
    trace.keepGoing = true;
    trace.keepAtMost = 20;
    // This is more lines than a scene may have cubes, yet the load passes, because skipped lines
    // do not count as cubes.
    ASSERT_NO_THROW(Load(badLines(kMaxSkippedLines), &trace));
    ASSERT_EQ(trace.errors.size(), 20u);
    EXPECT_EQ(trace.errors.back().line, 23);
    EXPECT_EQ(trace.errors.back().kind, kUnreadableLineKind);
    EXPECT_EQ(trace.leftOut[kUnreadableLineKind], static_cast<size_t>(kMaxSkippedLines - 20));

    // Starts from an empty trace, so nothing recorded by the first load counts towards the second.
    trace = SceneLoadTrace{};
    trace.keepGoing = true;
    try {
        Load(badLines(kMaxSkippedLines + 1), &trace);
        ADD_FAILURE() << "read on past every bad line";
    } catch (const VumoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "more than 100000 lines the game cannot read; the check stops here: 'x' is not a "
                  "valid integer value");
        EXPECT_EQ(e.Line(), kMaxSkippedLines + 4);
    }
}

// Only ground cubes take a grid cell and need an index within it; a piece cube is placed by its
// coordinates alone, so its six triangles count as usual.
TEST_F(SceneLoaderTest, PieceCubesMayLieOutsideTheGrid) {
    EXPECT_NO_THROW(Load(Crlf({"spielraumgroesse,2", "grundsteine,0", "spielsteine,1", "P,1",
                               CubeLine(9, -1, 70000, "sq")})));
    EXPECT_EQ(scene.pieceTriangleCount, 6);
}

TEST_F(SceneLoaderTest, AFileThatCannotBeReadThrowsNamingIt) {
    // A directory exists but cannot be read as a scene, so the failure comes from reading and not
    // from a wrong path.
    const std::string dir = std::filesystem::temp_directory_path().string();
    try {
        LoadScene(scene, library, dir);
        ADD_FAILURE() << "a directory loaded";
    } catch (const InOutError& e) {
        EXPECT_NE(std::string(e.what()).find(dir), std::string::npos) << e.what();
        EXPECT_EQ(e.File(), dir);
    }
}

TEST_F(SceneLoaderTest, TraceRecordsEveryBadCubeLineAndGoesOn) {
    SceneLoadTrace trace;
    trace.keepGoing = true;
    ASSERT_NO_THROW(
        Load(Crlf({"spielraumgroesse,4", "grundsteine,1", "G,4", CubeLine(1, 1, 1, "sq"),
                   CubeLine(1, 1, 9, "sq"), CubeLine(1, 2, 1, "missing"), CubeLine(3, 3, 3, "two"),
                   "spielsteine,1", "P,2", CubeLine(1, 1, 1, "sq"), "?" + CubeLine(1, 1, 1, "sq")}),
             &trace));
    ASSERT_EQ(trace.errors.size(), 3u);
    EXPECT_EQ(trace.errors[0].line, 5);
    EXPECT_EQ(trace.errors[1].line, 6);
    EXPECT_EQ(trace.errors[1].message, "List index out of bounds (-1)");
    EXPECT_EQ(trace.errors[2].line, 11);
    EXPECT_EQ(trace.errors[2].file, "test.vum");
    // Skipped lines add no cube and no triangle.
    EXPECT_EQ(scene.groundTriangleCount, 18);
    EXPECT_EQ(scene.groundStones->triangleCount, 18);
    EXPECT_EQ(scene.pieceTriangleCount, 6);
    ASSERT_EQ(trace.cubes.size(), 3u);
    EXPECT_EQ(trace.cubes[1].line, 7);
    EXPECT_EQ(trace.cubes[1].i, 3);
    EXPECT_TRUE(trace.cubes[1].ground);
    EXPECT_FALSE(trace.cubes[2].ground);

    // A text that ends inside a block still stops the load.
    EXPECT_THROW(
        Load(Crlf({"spielraumgroesse,4", "grundsteine,1", "G,2", CubeLine(1, 1, 1, "sq")}), &trace),
        ConvertError);
}

}  // namespace
}  // namespace vumo
