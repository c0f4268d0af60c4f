// Puzzle play in the real binary, headless: a piece that fits, setting and taking back pieces,
// the solved puzzle, and switching between the puzzles of a folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "game/play_status.h"
#include "model/face_library.h"
#include "model/scene_loader.h"
#include "puzzle/board_set.h"
#include "puzzle/fit.h"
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

// The pixels where two shots differ, and whether all of them lie in the view window's rows
// above row `rows`.
struct Difference {
    int pixels = 0;
    bool within = true;
};
Difference Compare(const Shot& a, const Shot& b, int rows) {
    Difference d;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.At(x, y) == b.At(x, y)) continue;
            ++d.pixels;
            if (x < kViewColumn || y >= rows) d.within = false;
        }
    }
    return d;
}

// Piece B set with the board slid one cube to the left; A current.
void BSet(Arrangement& s) {
    s.view.boardOffset = {-35, 0, 0};
    s.Set(*s.scene.pieces, {-35, 0, 0});
    s.scene.currentPiece = s.scene.pieces->next;
}

// What each "stats" line says of the puzzle: everything from "scene=" on, up to the counts.
std::vector<std::string> PuzzleReports(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t from = line.find(" scene=") + 1;
        lines.push_back(line.substr(from, line.find(" keys=") - from));
    }
    return lines;
}

// The counts each "stats" line ends with: "keys=K par=P hints=H".
std::vector<std::string> CountReports(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line.substr(line.find(" keys=") + 1));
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
    // The shot without its status line; Raw with it.
    Shot operator[](const std::string& name) const { return WithoutStatus(Raw(name)); }
    Shot Raw(const std::string& name) const { return ReadShot(box.Path(name)); }
    std::vector<std::string> Stats() const { return PuzzleReports(result.out); }
    std::vector<std::string> Counts() const { return CountReports(result.out); }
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
        s.view.boardOffset = {-35, 0, 0};
        s.view.pieceOpaque = true;
    });
    const Shot translucent = ExpectedShot(run.box, "puzzle.vum", [](Arrangement& s) {
        s.view.boardOffset = {-35, 0, 0};
    });
    EXPECT_EQ(run["fit.png"], opaque);
    EXPECT_NE(run["fit.png"], translucent);
    // A frame without a fit is the frame the game always drew.
    EXPECT_EQ(run["start.png"], ExpectedShot(run.box, "puzzle.vum", Untouched));
    EXPECT_EQ(run["back.png"], run["start.png"]);
}

// The free look turns the camera and nothing else: a run with arrow keys, a drag and "0"
// reports the puzzle exactly as the same run without them, the turned frames are the renderer's
// own with the camera turned, and "0" and F2 bring back the front view's frames.
TEST(E2ePuzzle, TheFreeLookTurnsThePictureAndLeavesThePuzzleAsItWas) {
    struct Steps {
        std::string look, drag, front, restart;
    };
    const auto script = [](const Steps& s) {
        return "frame\nshot start.png\n"
               "key l\n" +
               s.look + "tick 12\nframe\nstats\nshot looked.png\n" +  // B fits
               s.drag +
               "frame\nstats\nshot dragged.png\n"
               "key space\nframe\nstats\n" +  // B is set, A current
               s.front +
               "tick 20\nframe\nstats\nshot front.png\n" + s.restart +
               "key f2\nframe\nstats\nshot restarted.png\n";
    };
    const PuzzleRun looked(script({"key right\nkey up\n",
                                   "pointer down 500 300\npointer move 560 260\npointer up 560 "
                                   "260\n",
                                   "key 0\n", "key left\nkey down\ntick 3\n"}));
    const PuzzleRun plain(script({}));

    EXPECT_EQ(looked.Stats(), plain.Stats());
    EXPECT_EQ(looked.Counts(), plain.Counts()) << "no look key counts";
    EXPECT_EQ(looked.Stats()[0], "scene=puzzle.vum fits=1 set=0 pieces=2 solved=0");

    const auto fitting = [&](std::array<int32_t, 3> camera) {
        return ExpectedShot(looked.box, "puzzle.vum", [camera](Arrangement& s) {
            s.view.boardOffset = {-35, 0, 0};
            s.view.pieceOpaque = true;
            s.view.cameraAngles = camera;
        });
    };
    // Right and Up: 15 degrees about the upright and 15 towards level, in 5 ticks.
    EXPECT_EQ(looked["looked.png"], fitting({305 + 15, 45 + 15, 0}));
    EXPECT_NE(looked["looked.png"], plain["looked.png"]);
    EXPECT_EQ(plain["looked.png"], fitting(kFrontCamera));
    // The drag: 60 pixels right and 40 up at 2 pixels a degree, on top of the keys' look.
    EXPECT_EQ(looked["dragged.png"], fitting({305 + 15 + 20, 45 + 15 + 30, 0}));
    // "0" and F2 bring back the front view, the status line as it was too.
    EXPECT_EQ(looked.Raw("front.png"), plain.Raw("front.png"));
    EXPECT_EQ(looked.Raw("restarted.png"), plain.Raw("restarted.png"));
    EXPECT_EQ(looked["restarted.png"], looked["start.png"]);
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
    PieceMarks flash;
    flash.flash = true;
    EXPECT_EQ(run["on.png"], ExpectedShot(run.box, "puzzle.vum", Untouched, flash));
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

TEST(E2ePuzzle, CubeLooksAndTheHintMarksShowOnlyInAPuzzleWithABlock) {
    const std::string script =
        "frame\nshot looks.png\nkey h\nframe\nshot hint.png\n"
        "tick 600\nframe\nshot glowing.png\nkey n\nframe\nshot after.png\n";
    Sandbox box;
    WriteFile(box.Path("block.vum"), LooksPuzzle(true));
    Sandbox plainBox;
    WriteFile(plainBox.Path("plain.vum"), LooksPuzzle(false));
    const RunResult withBlock = box.Run(script, "block.vum");
    ASSERT_EQ(withBlock.code, 0) << withBlock.err;
    const RunResult without = plainBox.Run(script, "plain.vum");
    ASSERT_EQ(without.code, 0) << without.err;

    // Without a block the game draws the frame it always drew, and "h" changes nothing.
    const Shot unmarked = ExpectedShot(plainBox, "plain.vum", Untouched);
    for (const char* name : {"looks.png", "hint.png", "after.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadShot(plainBox.Path(name)), unmarked);
    }
    // The shots of the puzzle without its status line, which has tests of its own.
    const auto shot = [&box](const char* name) { return WithoutStatus(ReadShot(box.Path(name))); };
    const Shot plain = ExpectedShot(box, "block.vum", Untouched);

    // With one, each cube shows where it lands.
    PieceMarks looks;
    {
        FaceLibrary library;
        ASSERT_NO_THROW(LoadFaceLibrary(library, box.Path("seiten.dat").string()));
        Scene scene;
        ASSERT_NO_THROW(LoadScene(scene, library, box.Path("block.vum").string()));
        for (const GridCell& c : PieceCells(*scene.pieces)) {
            looks.cubes.push_back(c.j == 1   ? CubeLook::kInBoard
                                  : c.j == 2 ? CubeLook::kInRegion
                                             : CubeLook::kFreeSpace);
        }
    }
    const Shot shown = shot("looks.png");
    EXPECT_EQ(shown, ExpectedShot(box, "block.vum", Untouched, looks));
    EXPECT_NE(shown, plain);
    // The hint: the bar's cells on the region's row are marked until a key changes the puzzle
    // ("n" here), however long that takes.
    PieceMarks hinted = looks;
    for (const GridCell& c : std::vector<GridCell>{{1, 2, 1}, {2, 2, 1}, {3, 2, 1}}) {
        hinted.glowCentres.push_back(CellCentre(c, 4));
    }
    EXPECT_EQ(shot("hint.png"), ExpectedShot(box, "block.vum", Untouched, hinted));
    EXPECT_NE(shot("hint.png"), shown);
    EXPECT_EQ(shot("glowing.png"), shot("hint.png"));
    EXPECT_EQ(shot("after.png"), shown);
}

TEST(E2ePuzzle, SettingTheLastPieceSolvesThePuzzleUntilTheBoardMovesOrAPieceComesOut) {
    const PuzzleRun run(
        "key l\ntick 12\nkey space\nkey r\ntick 12\nkey space\nframe\nstats\nshot solved.png\n"
        "key bksp\nframe\nstats\nshot back.png\n"
        "key space\nframe\nstats\nshot again.png\n"
        "key 9\ntick 13\nframe\nstats\nshot turned.png\n"
        "key 1\ntick 13\nframe\nshot plain.png\n"
        "key bksp\nframe\nstats\n");
    EXPECT_EQ(run.Stats(),
              (std::vector<std::string>{"scene=puzzle.vum fits=0 set=2 pieces=2 solved=1",
                                        "scene=puzzle.vum fits=1 set=1 pieces=2 solved=0",
                                        "scene=puzzle.vum fits=0 set=2 pieces=2 solved=1",
                                        "scene=puzzle.vum fits=0 set=2 pieces=2 solved=1",
                                        "scene=puzzle.vum fits=1 set=1 pieces=2 solved=0"}));
    const auto bothSet = [](Arrangement& s) {
        s.Set(*s.scene.pieces, {-35, 0, 0});
        s.Set(*s.scene.pieces->next, {0, 0, 0});
        s.scene.currentPiece = nullptr;
    };
    const Shot solved = run["solved.png"];
    const Shot plain = run["plain.png"];
    EXPECT_EQ(plain, ExpectedShot(run.box, "puzzle.vum", bothSet));
    // "9" rolls the solved board, and the notice goes.
    EXPECT_EQ(run["turned.png"], ExpectedShot(run.box, "puzzle.vum", [&](Arrangement& s) {
                  bothSet(s);
                  s.Turn(0, 0, 90);
              }));
    // Backspace takes A out where it fits, opaque, and the notice goes with it; Space sets it
    // again and it comes back.
    EXPECT_EQ(run["back.png"], ExpectedShot(run.box, "puzzle.vum", [](Arrangement& s) {
                  s.Set(*s.scene.pieces, {-35, 0, 0});
                  s.scene.currentPiece = s.scene.pieces->next;
                  s.view.pieceOpaque = true;
              }));
    EXPECT_EQ(run["again.png"], solved);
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
    EXPECT_EQ(WithoutStatus(ReadShot(box.Path("p1.png"))), ExpectedShot(box, "p1.vum", Untouched));
}

TEST(E2ePuzzle, MovesTypedAheadActInTurnOnlyInAPuzzleWithABlock) {
    const PuzzleRun run("key r\nkey r\nkey r\ntick 40\nframe\nstats\nshot three.png\n");
    EXPECT_EQ(run.Counts(), (std::vector<std::string>{"keys=3 par=4 hints=0"}));
    EXPECT_EQ(run["three.png"], ExpectedShot(run.box, "puzzle.vum", [](Arrangement& s) {
                  s.view.boardOffset = {105, 0, 0};
              }));

    // scene001 of the fixtures has no solution block: a key during a move is dropped, as ever.
    Sandbox plain;
    const RunResult r = plain.Run("key r\nkey r\nkey r\ntick 40\nframe\nstats\nshot one.png\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(CountReports(r.out), (std::vector<std::string>{"keys=1 par=0 hints=0"}));
    EXPECT_EQ(ReadShot(plain.Path("one.png")),
              ExpectedShot(plain, "scene001.vum", [](Arrangement& s) {
                  s.view.boardOffset = {35, 0, 0};
              }));
}

TEST(E2ePuzzle, AStatusLineWithTitleAndGoalShowsAboveTheBoardOnlyWithABlock) {
    Sandbox box;
    WriteFile(box.Path("a.vum"), kPuzzle);
    WriteFile(box.Path("b.vum"), kPuzzle + "titel,Zwei Steine\r\n");
    const RunResult r = box.Run(
        "frame\nshot a.png\nkey l\ntick 12\nframe\nshot keyed.png\n"
        "key pgdn\nframe\nshot b.png\nkey pgdn\nframe\nstats\nshot plain.png\n",
        "a.vum");
    EXPECT_EQ(r.code, 0) << r.err;
    const Shot a = ReadShot(box.Path("a.png"));
    const Shot b = ReadShot(box.Path("b.png"));
    const Shot keyed = ReadShot(box.Path("keyed.png"));
    // The status line takes only the top rows of the view window and leaves the board as it was.
    const Difference status = Compare(a, ExpectedShot(box, "a.vum", Untouched), kStatusRows);
    EXPECT_GT(status.pixels, 500);
    EXPECT_TRUE(status.within);
    EXPECT_EQ(WithoutStatus(a), ExpectedShot(box, "a.vum", Untouched));
    // The title and the count of keys show; the goal goes with the first key.
    const Difference titled = Compare(a, b, kStatusRows);
    EXPECT_GT(titled.pixels, 50);
    EXPECT_TRUE(titled.within);
    // "l" brings B where it fits.
    EXPECT_EQ(WithoutStatus(keyed), ExpectedShot(box, "a.vum", [](Arrangement& s) {
                  s.view.boardOffset = {-35, 0, 0};
                  s.view.pieceOpaque = true;
              }));
    const Difference goal = Compare(a, keyed, kStatusTop + 2 * kStatusLineHeight - 100);
    EXPECT_GT(goal.pixels, 0);
    // scene001 has no block: its frame is the one the game always drew.
    EXPECT_EQ(PuzzleReports(r.out),
              (std::vector<std::string>{"scene=scene001.vum fits=0 set=0 pieces=2 solved=0"}));
    EXPECT_EQ(ReadShot(box.Path("plain.png")), ExpectedShot(box, "scene001.vum", Untouched));
}

// Solves kPuzzle with `detour` keys played first.
std::string SolveScript(const std::string& detour = "") {
    return detour + "key l\ntick 12\nkey space\nkey r\ntick 12\nkey space\nframe\nstats\n";
}

// True when text is one progress line: a hash of 16 hexadecimal digits, then " rest" and its end.
bool IsRecord(const std::string& text, const std::string& rest) {
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    return text.size() == 16 + 1 + rest.size() + 1 &&
           std::all_of(text.begin(), text.begin() + 16, hex) &&
           text.substr(16) == " " + rest + "\n";
}

TEST(E2ePuzzle, SolvesAreKeptBetweenRunsWithTheFewestKeys) {
    Sandbox box;
    WriteFile(box.Path("puzzle.vum"), kPuzzle);
    const std::string env = "VUMO_PROGRESS=" + box.Path("kept/progress").string();
    const RunResult first = box.Run(SolveScript(), "puzzle.vum", env);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(CountReports(first.out), (std::vector<std::string>{"keys=4 par=4 hints=0"}));
    const std::string kept = ReadFile(box.Path("kept/progress"));
    EXPECT_EQ(kept.rfind("vumo-progress 1\n", 0), 0u) << kept;
    EXPECT_TRUE(IsRecord(kept.substr(16), "4 0 puzzle.vum")) << kept;

    // A longer solve, and solving again after taking a piece out, keep the fewest keys.
    const RunResult second =
        box.Run(SolveScript("key r\ntick 12\nkey l\ntick 12\n") + "key bksp\nkey space\nstats\n",
                "puzzle.vum", env);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(CountReports(second.out),
              (std::vector<std::string>{"keys=6 par=4 hints=0", "keys=8 par=4 hints=0"}));
    EXPECT_EQ(ReadFile(box.Path("kept/progress")), kept);

    // An edited puzzle is a new one.
    WriteFile(box.Path("puzzle.vum"), kPuzzle + "titel,Neu\r\n");
    EXPECT_EQ(box.Run(SolveScript(), "puzzle.vum", env).code, 0);
    const std::string both = ReadFile(box.Path("kept/progress"));
    EXPECT_EQ(both.rfind(kept, 0), 0u) << both;
    EXPECT_TRUE(IsRecord(both.substr(kept.size()), "4 0 puzzle.vum")) << both;
}

// A puzzle started by its path from another folder is kept under its file name, as the list of
// its folder looks it up: the next run's list shows it solved.
TEST(E2ePuzzle, APuzzleStartedByItsPathIsKeptUnderItsFileName) {
    Sandbox box;
    fs::create_directories(box.Path("elsewhere"));
    WriteFile(box.Path("elsewhere/puzzle.vum"), kPuzzle);
    const std::string puzzle = box.Path("elsewhere/puzzle.vum").string();
    const std::string env = "VUMO_PROGRESS=" + box.Path("progress").string();
    const std::string list = "frame\nkey tab\nframe\nshot list.png\n";
    const RunResult unsolved = box.Run(list, puzzle, env);
    ASSERT_EQ(unsolved.code, 0) << unsolved.err;
    const Shot unsolvedList = ReadShot(box.Path("list.png"));
    const RunResult solve = box.Run(SolveScript(), puzzle, env);
    ASSERT_EQ(solve.code, 0) << solve.err;
    EXPECT_EQ(solve.err, "");
    const std::string kept = ReadFile(box.Path("progress"));
    ASSERT_EQ(kept.rfind("vumo-progress 1\n", 0), 0u) << kept;
    EXPECT_TRUE(IsRecord(kept.substr(16), "4 0 puzzle.vum")) << kept;

    const RunResult again = box.Run(list, puzzle, env);
    ASSERT_EQ(again.code, 0) << again.err;
    const Difference solvedRow = Compare(unsolvedList, ReadShot(box.Path("list.png")), 600);
    EXPECT_GT(solvedRow.pixels, 50) << "the list shows the puzzle solved";
    EXPECT_TRUE(solvedRow.within);
}

TEST(E2ePuzzle, ACorruptProgressFileIsWarnedOfOnceAndKeptAside) {
    Sandbox box;
    WriteFile(box.Path("puzzle.vum"), kPuzzle);
    WriteFile(box.Path("progress"), "not our file\n");
    const RunResult r =
        box.Run(SolveScript(), "puzzle.vum", "VUMO_PROGRESS=" + box.Path("progress").string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("vumo: the progress file"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(ReadFile(box.Path("progress.bad")), "not our file\n");
    EXPECT_EQ(ReadFile(box.Path("progress")).rfind("vumo-progress 1\n", 0), 0u);
}

TEST(E2ePuzzle, TabListsTheFolderAndEnterPlaysTheChosenPuzzle) {
    Sandbox box;
    WriteFile(box.Path("p1.vum"), kPuzzle + "titel,Erster Versuch\r\n");
    WriteFile(box.Path("p2.vum"), kPuzzle);
    const RunResult r = box.Run(
        "frame\nshot p1.png\nkey tab\nframe\nshot list.png\n"
        "key r\ntick 12\nframe\nshot still.png\n"  // the board waits while the list is open
        "key down\nkey enter\nframe\nstats\nshot p2.png\n"
        "key tab\nframe\nkey esc\nframe\nstats\nshot closed.png\n"  // Escape only closes it
        "key tab\nkey up\nkey tab\nframe\nstats\n"                  // so does Tab, choosing nothing
        "key pgdn\nkey tab\nkey down\nkey enter\nframe\nstats\nshot plain.png\n",
        "p1.vum");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PuzzleReports(r.out),
              (std::vector<std::string>{"scene=p2.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=p2.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=p2.vum fits=0 set=0 pieces=2 solved=0",
                                        "scene=scene001.vum fits=0 set=0 pieces=2 solved=0"}));
    const Shot list = ReadShot(box.Path("list.png"));
    const Difference over = Compare(ReadShot(box.Path("p1.png")), list, 600);
    EXPECT_GT(over.pixels, 20000) << "the list covers much of the view";
    EXPECT_TRUE(over.within) << "and only the view window";
    EXPECT_EQ(ReadShot(box.Path("still.png")), list);
    EXPECT_EQ(ReadShot(box.Path("closed.png")), ReadShot(box.Path("p2.png")));
    // Without a block Tab shows no list: scene001 stays as the game always drew it.
    EXPECT_EQ(ReadShot(box.Path("plain.png")), ExpectedShot(box, "scene001.vum", Untouched));
}

}  // namespace
}  // namespace vumo::e2e
