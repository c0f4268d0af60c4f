// Puzzle drawings: what the parser makes of a good one, the message a bad one gets, and the
// sample drawings giving exactly the committed scenes.

#include "drawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/text_fields.h"
#include "scenes.h"

namespace vumo {
namespace {

using datagen::ParseDrawing;
using datagen::PuzzleDef;

// One ground stone, one piece of one cube, two layers; the numbers are the lines that the bad
// cases below replace.
const std::vector<std::string> kGood = {
    "file: t.vum",                  // 1
    "title: Test",                  // 2
    "difficulty: easy",             // 3
    "grid: 3",                      // 4
    "ground: # Sockel",             // 5
    "top: kachel 8C8C9A 5E5E6E",    // 6
    "side: flach 70707E 000000",    // 7
    "bottom: flach 484854 000000",  // 8
    "piece: A Langer Stein",        // 9
    "look: kissen e84848 9A2424",   // 10
    "layer 1",                      // 11
    "##",                           // 12
    "##",                           // 13
    "layer 2",                      // 14
    "A#",                           // 15
    "##",                           // 16
};

// kGood with line number (1-based) replaced by text (which may hold several lines, or none).
std::string Drawing(size_t number = 0, const std::string& text = "", const char* end = "\n") {
    std::string out;
    for (size_t n = 1; n <= kGood.size(); ++n) {
        if (n != number) {
            out += kGood[n - 1] + end;
        } else if (!text.empty()) {
            out += text + end;
        }
    }
    return out;
}

// The message the drawing gets, from the parser or from writing its scene (where the lift is
// checked).
std::string ErrorOf(const std::string& text) {
    try {
        datagen::SceneText(ParseDrawing(text, "t.txt"));
    } catch (const VumoError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Drawing, GoodDrawingGivesItsPuzzle) {
    const PuzzleDef p = ParseDrawing(Drawing(10, kGood[9] + "\nturn: y 3"), "t.txt");
    EXPECT_EQ(p.file, "t.vum");
    EXPECT_EQ(p.title, "Test");
    EXPECT_EQ(p.difficulty, "easy");
    EXPECT_EQ(p.gridSize, 3);
    EXPECT_EQ(p.lift, 0);
    const std::vector<std::vector<std::string>> layers = {{"##", "##"}, {"A#", "##"}};
    EXPECT_EQ(p.layers, layers);
    ASSERT_EQ(p.ground.size(), 1u);
    EXPECT_EQ(p.ground[0].symbol, '#');
    EXPECT_EQ(p.ground[0].name, "Sockel");
    EXPECT_EQ(p.ground[0].top.face, "kachel");
    EXPECT_EQ(p.ground[0].top.colour1, 0x8C8C9Au);
    EXPECT_EQ(p.ground[0].top.colour2, 0x5E5E6Eu);
    EXPECT_EQ(p.ground[0].side.face, "flach");
    EXPECT_EQ(p.ground[0].bottom.colour1, 0x484854u);
    ASSERT_EQ(p.pieces.size(), 1u);
    EXPECT_EQ(p.pieces[0].letter, 'A');
    EXPECT_EQ(p.pieces[0].name, "Langer Stein");
    EXPECT_EQ(p.pieces[0].look.face, "kissen");
    EXPECT_EQ(p.pieces[0].look.colour1, 0xE84848u);
    EXPECT_EQ(p.pieces[0].axis, 'y');
    EXPECT_EQ(p.pieces[0].quarterTurns, 3);
}

// Comments, blank lines, indentation and CR LF line ends change nothing.
TEST(Drawing, LayoutAndLineEndsDoNotMatter) {
    const std::string plain = datagen::SceneText(ParseDrawing(Drawing(), "t.txt"));
    const std::vector<std::string> variants = {
        Drawing(0, "", "\r\n"),
        "# a comment\n\n   # an indented one\n" + Drawing(5, "\n  ground:   #   Sockel  \n"),
        Drawing(14, "\nlayer 2: the piece"),
    };
    for (const auto& text : variants) {
        EXPECT_EQ(datagen::SceneText(ParseDrawing(text, "t.txt")), plain) << text;
    }
}

// The samples with a lift (scene005, scene006) show it at work in the scene file.
TEST(Drawing, LiftIsOptional) {
    EXPECT_EQ(ParseDrawing(Drawing(4, "grid: 3\nlift: 1"), "t.txt").lift, 1);
}

TEST(Drawing, FaultsNameTheLine) {
    struct Case {
        size_t line;
        std::string text;
        std::string message;  // a part of the message
    };
    const std::vector<Case> cases = {
        {12, "###", "t.txt:12: row has 3 symbols, the grid needs 2"},
        {12, "# #", "t.txt:12: row \"# #\" holds a blank"},
        {13, "#?", "t.txt:13: unknown symbol '?' in row \"#?\""},
        // A row's columns are characters; a symbol is one ASCII character.
        {15, "\xC3\x84#", "t.txt:15: column 1: symbol \"\xC3\x84\" is no ASCII character"},
        {15, "  A\xC3\x84", "t.txt:15: column 4: symbol \"\xC3\x84\" is no ASCII character"},
        {16, "\xE2\x82\xAC#", "t.txt:16: column 1: symbol \"\xE2\x82\xAC\" is no ASCII"},
        {16, "#\xFF", "t.txt:16: column 2: symbol \"\\xFF\" is no ASCII character"},
        // Bytes that are no UTF-8 are quoted escaped.
        {3, "\x89PNG", "t.txt:3: expected `key: value` or `layer`, found \"\\x89PNG\""},
        {9, "piece: \xFF Stein", "t.txt:9: piece letter '\\xFF' is not one of A to Z"},
        {13, "", "t.txt:11: layer has 1 row, the grid needs 2"},
        {13, "##\n##", "t.txt:14: row 3 of a layer, the grid needs 2"},
        {16, "##\nlayer 3\n..\n..", "t.txt:17: layer 3, the grid holds 2"},
        {14, " ", "t.txt:15: row \"A#\" outside a layer (write `layer` before it)"},
        {16, "##\ntitle: Late", "t.txt:17: `key: value` lines belong before the first layer"},
        {3, "level: easy", "t.txt:3: unknown key \"level\""},
        {3, "title: Again", "t.txt:3: a second `title:` line"},
        {3, "just words", "t.txt:3: expected `key: value` or `layer`, found \"just words\""},
        {2, "title:", "t.txt:2: `title:` needs a value"},
        {2, "title: A, B", "t.txt:2: title \"A, B\" holds a comma"},
        {2, "title: " + std::string(65, 'x'), "t.txt:2: title \"xxx"},
        {2, "title: " + std::string(200, 'x'), "t.txt:2: line has 207 characters, at most 200"},
        {2, "title: T\x01", "t.txt:2: control character in \"title: T\\x01\""},
        {1, "file: ../t.vum", "t.txt:1: file \"../t.vum\" is no plain name ending in .vum"},
        {1, "file: t.dat", "t.txt:1: file \"t.dat\" is no plain name"},
        {4, "grid: 21", "t.txt:4: grid \"21\" is no whole number from 2 to 20"},
        {4, "grid: -3", "t.txt:4: grid \"-3\" is no whole number"},
        {4, "grid: 3\nlift: x", "t.txt:5: lift \"x\" is no whole number from 0 to 20"},
        {4, "# no grid", "t.txt:11: a layer before the `grid:` line"},
        {2, "# no title", "t.txt:16: no `title:` line"},
        {5, "ground: .  Leere", "t.txt:5: ground symbol '.' is taken"},
        {5, "ground: B Stein", "t.txt:5: ground symbol 'B' is taken"},
        {5, "ground: #", "t.txt:5: `ground:` needs a symbol and a name, found \"#\""},
        {5, "# no ground", "t.txt:6: `top:` before any `ground:` line"},
        {6, "top: kachel 8C8C9A", "t.txt:6: `top:` needs a face and two colours, found"},
        {6, "top: kachel 8C8C9G 000000", "t.txt:6: colour \"8C8C9G\" is not six hexadecimal"},
        {6, "top: kachel 8C8C9 000000", "t.txt:6: colour \"8C8C9\" is not six hexadecimal"},
        {6, "top: blume 8C8C9A 000000", "t.txt:6: unknown face \"blume\""},
        {7, "top: flach 000000 000000", "t.txt:7: a second `top:` line"},
        {8, "# no bottom", "t.txt:5: ground stone '#' has no `bottom:` line"},
        {8, "bottom: flach 484854 000000\nground: # Noch einer", "t.txt:9: a second ground stone"},
        {9, "piece: a Stein", "t.txt:9: piece letter 'a' is not one of A to Z"},
        {9, "# no piece", "t.txt:10: `look:` before any `piece:` line"},
        {10, "# no look", "t.txt:9: piece 'A' has no `look:` line"},
        {10, kGood[9] + "\nturn: w 1", "t.txt:11: `turn:` needs an axis (x, y or z)"},
        {10, kGood[9] + "\nturn: z 4", "t.txt:11: quarter turns \"4\" is no whole number"},
        {10, kGood[9] + "\nturn: z", "t.txt:11: `turn:` needs an axis"},
        // What makes no puzzle is told as ValidatePuzzle tells it, by the scene's name.
        {13, "#.", "t.vum: cell (2, 2, 1) hangs in the air"},
        {15, "##", "t.vum: piece Langer Stein has no cells"},
        {4, "grid: 3\nlift: 2", "t.vum: the lift raises"},
    };
    for (const auto& c : cases) {
        const std::string text = Drawing(c.line, c.text);
        const std::string message = ErrorOf(text);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << "drawing:\n"
            << text << "message: " << message << "\nexpected: " << c.message;
    }
}

// Without a piece there is nothing to set: the scene could never be solved.
TEST(Drawing, DrawingWithoutAPieceIsRefused) {
    std::string text;
    for (size_t n = 1; n <= kGood.size(); ++n) {
        if (n == 9 || n == 10) continue;  // the piece and its look
        text += (n == 15 ? std::string("##") : kGood[n - 1]) + "\n";
    }
    EXPECT_EQ(ErrorOf(text),
              "t.txt:14: no `piece:` line: a puzzle without a piece is never solved");
}

// A file that is no text at all gets a message of one short line of printable characters.
TEST(Drawing, BinaryFileIsQuotedShortAndEscaped) {
    std::string binary;
    for (int i = 0; i < 4000; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    const std::string message = ErrorOf(binary);
    EXPECT_LT(message.size(), 200u) << message;
    for (const char c : message) {
        EXPECT_TRUE(c >= 32 && c < 127)
            << "byte " << int(static_cast<unsigned char>(c)) << " in " << Excerpt(message);
    }
}

TEST(Drawing, ParseErrorsCarryTheirPlace) {
    try {
        ParseDrawing(Drawing(12, "###"), "t.txt");
        FAIL() << "no error";
    } catch (const VumoError& e) {
        EXPECT_EQ(e.File(), "t.txt");
        EXPECT_EQ(e.Line(), 12);
    }
}

// Every drawing is the source of its committed scene, exactly.
TEST(Drawing, DrawingsGiveTheCommittedScenes) {
    namespace fs = std::filesystem;
    int drawings = 0;
    for (const auto& entry : fs::directory_iterator(VUMO_PUZZLES_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        ++drawings;
        const PuzzleDef p = datagen::ReadDrawing(entry.path().string());
        std::ifstream in(std::string(VUMO_DATA_DIR) + "/" + p.file, std::ios::binary);
        const std::string committed(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(datagen::SceneText(p), committed) << entry.path();
    }
    EXPECT_GE(drawings, 8);
    EXPECT_THROW(datagen::ReadDrawing(std::string(VUMO_PUZZLES_DIR) + "/missing.txt"), VumoError);
}

}  // namespace
}  // namespace vumo
