// Puzzle play in the real binary, headless: a piece that fits, setting and taking back pieces,
// the solved puzzle, and switching between the puzzles of a folder.

#include "geometry/puzzle.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "geometry/board_set.h"
#include "geometry/face_library.h"
#include "geometry/matrix.h"
#include "geometry/rotation.h"
#include "geometry/scene_loader.h"
#include "render/piece_marks.h"
#include "rendered_screen.h"

namespace vumo::e2e {
namespace {

std::string Cube(int i, int j, int k, const std::string& colour) {
    std::string line = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
    for (int side = 0; side < 6; ++side) line += ",voll," + colour + ",202020";
    return line + "\r\n";
}

// A floor of three cubes; piece A (first in the file) fits where it stands, piece B (current at
// the start) fits one cube to the left.
const std::string kPuzzle =
    "spielraumgroesse,4\r\ngrundsteine,1\r\nboden,3\r\n" + Cube(1, 1, 1, "C08040") +
    Cube(2, 1, 1, "C08040") + Cube(3, 1, 1, "C08040") + "spielsteine,2\r\nA,1\r\n" +
    Cube(1, 2, 1, "00FF00") + "B,2\r\n" + Cube(2, 2, 2, "4080FF") + Cube(2, 3, 2, "4080FF") +
    "loesung,2\r\nA,1\r\n1,2,1\r\nB,2\r\n3,2,2\r\n3,3,2\r\n";

// What prepare may change: the view, and the pieces it sets (kept in set while the scene lives).
struct Arrangement {
    Scene& scene;
    ViewState& view;
    std::deque<SetPiece>& set;
    void Set(const TStein& piece, const TVektor& offset) {
        ASSERT_TRUE(SetIntoBoard(scene, piece, IdentityTurn(), offset, set));
    }
};

// The screen the renderer itself makes of the puzzle after prepare, as the headless shot would
// show it.
Shot ExpectedShot(const Sandbox& box, const std::string& sceneFile,
                  const std::function<void(Arrangement&)>& prepare, const PieceMarks& marks = {}) {
    FaceLibrary library;
    EXPECT_TRUE(LoadFaceLibrary(library, box.Path("seiten.dat").string()));
    Scene scene;
    EXPECT_TRUE(LoadScene(scene, library, box.Path(sceneFile).string()));
    TrigTables trig;
    FillTrigTables(trig);
    scene.currentPiece = scene.pieces;
    ViewState view;
    std::deque<SetPiece> set;
    Arrangement setup{scene, view, set};
    prepare(setup);
    SelectPiece(scene, trig);
    return RenderedScreen(box, scene, trig, view, marks);
}

// Piece B set with the board slid one cube to the left; A current.
void BSet(Arrangement& s) {
    s.view.pieceOffset = {-35, 0, 0};
    s.Set(*s.scene.pieces, {-35, 0, 0});
    s.scene.currentPiece = s.scene.pieces->next;
}

void Untouched(Arrangement&) {}

// What each "stats" line says of the puzzle: everything from "scene=" on.
std::vector<std::string> PuzzleReports(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line.substr(line.find(" scene=") + 1));
    }
    return lines;
}

struct PuzzleRun {
    Sandbox box;
    RunResult result;
    explicit PuzzleRun(const std::string& script) {
        WriteFile(box.Path("puzzle.vum"), kPuzzle);
        result = box.Run(script, "puzzle.vum");
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.err, "");
    }
    Shot operator[](const std::string& name) const { return ReadShot(box.Path(name)); }
    std::vector<std::string> Stats() const { return PuzzleReports(result.out); }
};

TEST(E2ePuzzle, APieceThatFitsIsOpaqueAndOnlyWhileItRests) {
    const PuzzleRun run(
        "frame\nstats\nshot start.png\n"
        "key l\ntick 6\nframe\nstats\n"
        "tick 6\nframe\nstats\nshot fit.png\n"
        "key r\nstats\ntick 12\nframe\nstats\nshot back.png\n");
    EXPECT_EQ(run.Stats(),
              (std::vector<std::string>{"scene=puzzle.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=1 set=0 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=0 set=0 pieces=2 solved=0"}));
    const Shot opaque = ExpectedShot(run.box, "puzzle.vum", [](Arrangement& s) {
        s.view.pieceOffset = {-35, 0, 0};
        s.view.pieceOpaque = true;
    });
    const Shot translucent = ExpectedShot(run.box, "puzzle.vum", [](Arrangement& s) {
        s.view.pieceOffset = {-35, 0, 0};
    });
    EXPECT_EQ(run["fit.png"], opaque);
    EXPECT_NE(run["fit.png"], translucent);
    // A frame without a fit is the frame the game always drew.
    EXPECT_EQ(run["start.png"], ExpectedShot(run.box, "puzzle.vum", Untouched));
    EXPECT_EQ(run["back.png"], run["start.png"]);
}

TEST(E2ePuzzle, SpaceSetsAFittingPieceAndBackspaceTakesItOutAgain) {
    const PuzzleRun run(
        "key space\nframe\nstats\nshot refused.png\n"  // B does not fit yet
        "key l\ntick 12\nframe\nshot fit.png\n"
        "key space\nframe\nstats\nshot set.png\n"
        "key n\nframe\nstats\nshot n.png\n"  // "n" skips the set piece: A stays
        "key bksp\nframe\nstats\nshot back.png\n"
        "key bksp\nframe\nstats\n"  // nothing more to take out
        // Set, turn the board, take out while turned, turn back: the board is whole again.
        "key space\nkey 9\ntick 13\nkey bksp\nkey 1\ntick 13\nframe\nstats\nshot turned.png\n");
    EXPECT_EQ(run.Stats(),
              (std::vector<std::string>{"scene=puzzle.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=0 set=1 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=0 set=1 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=1 set=0 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=1 set=0 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=1 set=0 pieces=2 solved=0"}));
    // The refused piece flashes white; the frame is the old one otherwise.
    PieceMarks flash;
    flash.flash = true;
    EXPECT_EQ(run["refused.png"], ExpectedShot(run.box, "puzzle.vum", Untouched, flash));
    EXPECT_NE(run["refused.png"], ExpectedShot(run.box, "puzzle.vum", Untouched));
    EXPECT_EQ(run["set.png"], ExpectedShot(run.box, "puzzle.vum", BSet));
    EXPECT_NE(run["set.png"], run["fit.png"]);
    EXPECT_EQ(run["n.png"], run["set.png"]);
    EXPECT_EQ(run["back.png"], run["fit.png"]);
    EXPECT_EQ(run["turned.png"], run["fit.png"]);
}

TEST(E2ePuzzle, ARefusedPieceFlashesForAThirdOfASecond) {
    const PuzzleRun run(
        "key space\nframe\nshot on.png\n"
        "tick 5\nframe\nshot off.png\n"
        "tick 5\nframe\nshot again.png\n"
        "tick 10\nframe\nshot over.png\n");
    const Shot plain = ExpectedShot(run.box, "puzzle.vum", Untouched);
    EXPECT_NE(run["on.png"], plain);
    EXPECT_EQ(run["off.png"], plain);
    EXPECT_EQ(run["again.png"], run["on.png"]);
    EXPECT_EQ(run["over.png"], plain);
}

// A floor of three cubes and a bar standing across it: its first cube in the floor, its second
// on a cell of the region (the row behind the floor), its third above, in free space.
std::string LooksPuzzle(bool withBlock) {
    std::string text = "spielraumgroesse,4\r\ngrundsteine,1\r\nboden,3\r\n" +
                       Cube(1, 1, 1, "C08040") + Cube(2, 1, 1, "C08040") + Cube(3, 1, 1, "C08040") +
                       "spielsteine,1\r\nI,3\r\n" + Cube(1, 1, 1, "4080FF") +
                       Cube(1, 2, 1, "4080FF") + Cube(1, 3, 1, "4080FF");
    if (withBlock) text += "loesung,1\r\nI,3\r\n1,2,1\r\n2,2,1\r\n3,2,1\r\n";
    return text;
}

TEST(E2ePuzzle, CubeLooksAndTheHintGlowShowOnlyInAPuzzleWithABlock) {
    const std::string script =
        "frame\nshot looks.png\nkey h\nframe\nshot hint.png\n"
        "tick 119\nframe\nshot glowing.png\ntick 1\nframe\nshot after.png\n";
    Sandbox box;
    WriteFile(box.Path("block.vum"), LooksPuzzle(true));
    Sandbox plainBox;
    WriteFile(plainBox.Path("plain.vum"), LooksPuzzle(false));
    const RunResult withBlock = box.Run(script, "block.vum");
    ASSERT_EQ(withBlock.code, 0) << withBlock.err;
    const RunResult without = plainBox.Run(script, "plain.vum");
    ASSERT_EQ(without.code, 0) << without.err;

    const Shot plain = ExpectedShot(box, "block.vum", Untouched);
    // Without a block the game draws the frame it always drew, and "h" changes nothing.
    for (const char* name : {"looks.png", "hint.png", "after.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadShot(plainBox.Path(name)), plain);
    }

    // With one, each cube shows where it lands.
    PieceMarks looks;
    {
        FaceLibrary library;
        ASSERT_TRUE(LoadFaceLibrary(library, box.Path("seiten.dat").string()));
        Scene scene;
        ASSERT_TRUE(LoadScene(scene, library, box.Path("block.vum").string()));
        for (const GridCell& c : PieceCells(*scene.pieces)) {
            looks.cubes.push_back(c.j == 1   ? CubeLook::kInBoard
                                  : c.j == 2 ? CubeLook::kInRegion
                                             : CubeLook::kFreeSpace);
        }
    }
    const Shot shown = ReadShot(box.Path("looks.png"));
    EXPECT_EQ(shown, ExpectedShot(box, "block.vum", Untouched, looks));
    EXPECT_NE(shown, plain);
    // The hint: the bar glows on the region's row for two seconds.
    PieceMarks hinted = looks;
    for (const GridCell& c : std::vector<GridCell>{{1, 2, 1}, {2, 2, 1}, {3, 2, 1}}) {
        hinted.glowCentres.push_back(CellCentre(c, 4));
    }
    EXPECT_EQ(ReadShot(box.Path("hint.png")), ExpectedShot(box, "block.vum", Untouched, hinted));
    EXPECT_NE(ReadShot(box.Path("hint.png")), shown);
    EXPECT_EQ(ReadShot(box.Path("glowing.png")), ReadShot(box.Path("hint.png")));
    EXPECT_EQ(ReadShot(box.Path("after.png")), shown);
}

TEST(E2ePuzzle, SettingTheLastPieceSolvesThePuzzleUntilTheBoardMoves) {
    const PuzzleRun run(
        "key l\ntick 12\nkey space\nkey r\ntick 12\nkey space\nframe\nstats\nshot solved.png\n"
        "key 9\ntick 13\nframe\nstats\nshot turned.png\n"
        "key 1\ntick 13\nframe\nshot plain.png\n"
        "key bksp\nframe\nstats\n");
    EXPECT_EQ(run.Stats(),
              (std::vector<std::string>{"scene=puzzle.vum fits=0 set=2 pieces=2 solved=1",
                                        "scene=puzzle.vum fits=0 set=2 pieces=2 solved=1",
                                        "scene=puzzle.vum fits=1 set=1 pieces=2 solved=0"}));
    const Shot solved = run["solved.png"];
    const Shot plain = run["plain.png"];
    EXPECT_EQ(plain, ExpectedShot(run.box, "puzzle.vum", [](Arrangement& s) {
                  s.Set(*s.scene.pieces, {-35, 0, 0});
                  s.Set(*s.scene.pieces->next, {0, 0, 0});
                  s.scene.currentPiece = nullptr;
              }));
    EXPECT_NE(run["turned.png"], plain) << "the solved board still turns";
    // "Solved!" covers part of the view window above the board, and nothing else.
    int changed = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (solved.At(x, y) == plain.At(x, y)) continue;
            ++changed;
            EXPECT_TRUE(x >= 200 && y < 200) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 1000) << "the banner shows";
}

TEST(E2ePuzzle, PageKeysWalkTheFolderAndABrokenFileKeepsThePuzzle) {
    Sandbox box;
    WriteFile(box.Path("p1.vum"), kPuzzle);
    WriteFile(box.Path("p2.vum"), "spielraumgroesse,x\r\n");
    WriteFile(box.Path("notes.txt"), "not a puzzle");
    const RunResult r = box.Run(
        "key l\ntick 12\nkey space\nframe\nshot before.png\n"
        "key pgdn\nframe\nstats\nshot kept.png\n"  // p2 is broken: p1 stays as it was
        "key pgdn\nframe\nstats\n"                 // on past the broken file to scene001
        "key pgdn\nframe\nstats\nshot p1.png\n"    // wraps around to p1
        "key pgup\nframe\nstats\n"                 // back, wrapping, to scene001
        "key pgup\nframe\nstats\n"                 // p2 broken again: scene001 stays
        "key pgup\nframe\nstats\n"                 // p1
        "key r\ntick 12\nkey f2\nframe\nstats\nshot again.png\n",
        "p1.vum");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PuzzleReports(r.out),
              (std::vector<std::string>{"scene=p1.vum fits=0 set=1 pieces=2 solved=0",
                                        "scene=scene001.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=p1.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=scene001.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=scene001.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=p1.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=p1.vum fits=0 set=0 pieces=2 solved=0"}));
    // Each failed load showed its box.
    EXPECT_EQ(r.err,
              "Error: p2.vum, line 1: 'x' is not a valid integer value\n"
              "Error: p2.vum, line 1: 'x' is not a valid integer value\n");
    EXPECT_EQ(ReadShot(box.Path("kept.png")), ReadShot(box.Path("before.png")));
    EXPECT_EQ(ReadShot(box.Path("again.png")), ReadShot(box.Path("p1.png")));
    EXPECT_EQ(ReadShot(box.Path("p1.png")), ExpectedShot(box, "p1.vum", Untouched));
}

}  // namespace
}  // namespace vumo::e2e
