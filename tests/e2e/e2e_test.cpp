// The real vumo binary, headless, on small fixture data: exit codes and messages of every way
// the program can end, screen states reached through the keys, and the redraw discipline.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>

#include "fixtures.h"
#include "rendered_screen.h"

namespace vumo::e2e {
namespace {

const std::string kCube =
    "voll,0000FF,000080,voll,0000FF,000080,voll,0000FF,000080,voll,0000FF,000080,"
    "voll,0000FF,000080,voll,0000FF,000080";

struct EndCase {
    const char* name;
    std::function<void(Sandbox&)> setup;
    std::string script;
    std::string args;
    std::string env;
    int code;
    std::vector<std::string> errorParts;  // all must appear on stderr; none: stderr stays empty
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failing case
// would show as a dump of the struct's bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, ExitCodeAndMessage) {
    const EndCase& c = GetParam();
    Sandbox box;
    // Most rows leave setup null, and calling an empty std::function throws, hence the check.
    if (c.setup) c.setup(box);
    // The two calls take their strings in different orders: RunCommand wants env before args, Run
    // wants args before env. Swapped strings would still compile.
    const RunResult r =
        c.script == "<none>" ? box.RunCommand(c.env, c.args) : box.Run(c.script, c.args, c.env);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.errorParts.empty()) {
        // A row without error parts asks for more than one with them: a single stray line on
        // stderr fails it, which is how FaceLibraryMissingEndsSilently proves the silence.
        EXPECT_EQ(r.err, "");
    } else {
        // Each part is searched for on its own, so neither their order nor further text around
        // them matters.
        for (const std::string& part : c.errorParts) {
            EXPECT_NE(r.err.find(part), std::string::npos) << "missing \"" << part << "\" in:\n"
                                                           << r.err;
        }
    }
}

// A name that does not exist is no error here: fs::remove just returns false.
void Remove(Sandbox& b, const char* name) {
    fs::remove(b.Path(name));
}

const EndCase kEndCases[] = {
    {"EscapeEndsTheGameAndTheRestOfTheScript",
     nullptr,
     "frame\nkey esc\nshot after.png\n",
     "",
     "",
     0,
     {}},
    {"ScriptRunningOutEndsAsEscape", nullptr, "frame\ntick 3\n", "", "", 0, {}},
    {"FaceLibraryMissingEndsSilently",
     [](Sandbox& b) { Remove(b, "seiten.dat"); },
     "frame\n",
     "",
     "",
     1,
     {}},
    {"FaceLibraryMalformedIsAStartUpError",
     [](Sandbox& b) { WriteFile(b.Path("seiten.dat"), "voll,3;\r\n"); },
     "frame\n",
     "",
     "",
     217,
     {"Error: Runtime error 217", "'3;' is not a valid integer value"}},
    {"FaceLibraryTriangleLineTooShort",
     [](Sandbox& b) { WriteFile(b.Path("seiten.dat"), "voll,1\r\n1,2,3\r\n"); },
     "frame\n",
     "",
     "",
     217,
     {"Runtime error 217", "is not a valid integer value"}},
    {"NamedSceneMissingSaysSoAndEnds",
     nullptr,
     "frame\n",
     "nope.vum",
     "",
     1,
     {"Error: puzzle file nope.vum not found\n"}},
    {"DefaultSceneMissingSaysSoAndEnds",
     [](Sandbox& b) { Remove(b, "scene001.vum"); },
     "frame\n",
     "",
     "",
     1,
     {"Error: puzzle file scene001.vum not found\n"}},
    {"OnlyTheFirstArgumentNamesTheScene",
     nullptr,
     "frame\n",
     "nope.vum scene001.vum",
     "",
     1,
     {"puzzle file nope.vum not found"}},
    {"FurtherArgumentsAreIgnored",
     [](Sandbox& b) { fs::rename(b.Path("scene001.vum"), b.Path("other.vum")); },
     "frame\n",
     "other.vum nope.vum",
     "",
     0,
     {}},
    {"BackdropMissingIsAnInputOutputError",
     [](Sandbox& b) { Remove(b, "sterne.dat"); },
     "frame\n",
     "",
     "",
     1,
     {"Error: ", "sterne.dat"}},
    {"PanelMissingIsAnInputOutputError",
     [](Sandbox& b) { Remove(b, "steuerung.dat"); },
     "frame\n",
     "",
     "",
     1,
     {"Error: ", "steuerung.dat"}},
    {"ShortImagesAreNoError",
     [](Sandbox& b) {
         // 1000 bytes are 500 pixels of 16 bits, and the panel file below exists but is empty.
         // Both must start normally, unlike the missing files in the two rows above, which end
         // with 1.
         WriteFile(b.Path("sterne.dat"), std::string(1000, '\x1F'));
         WriteFile(b.Path("steuerung.dat"), "");
     },
     "frame\n",
     "",
     "",
     0,
     {}},
    {"MissingDisplayModeShowsItsBoxAndEndsNormally",
     nullptr,
     "frame\nshot never.png\n",
     "",
     "VUMO_HEADLESS_MODE=640x480x16",
     0,
     {"Error: Kann 800x600x16 nicht initialisieren\n"}},
    {"SceneKeywordErrorShowsItsBoxAndTheGameGoesOn",
     [](Sandbox& b) { WriteFile(b.Path("bad.vum"), "spielraumgroesse,4\r\ngrundsteine,0\r\n"); },
     "frame\nkey n\nframe\n",
     "bad.vum",
     "",
     0,
     {"Error: Error reading scenefile (bad.vum): spielsteine expected\n"}},
    {"SceneFirstKeywordInOtherCase",
     [](Sandbox& b) { WriteFile(b.Path("bad.vum"), "Spielraumgroesse,4\r\n"); },
     "frame\n",
     "bad.vum",
     "",
     0,
     {"Error: Error reading scenefile (bad.vum): spielraumgroesse expected"}},
    {"SceneGroundKeywordMissing",
     [](Sandbox& b) { WriteFile(b.Path("bad.vum"), "spielraumgroesse,4\r\nboden,1\r\n"); },
     "frame\n",
     "bad.vum",
     "",
     0,
     {"(bad.vum): grundsteine expected"}},
    {"SceneConversionErrorEndsTheProgram",
     [](Sandbox& b) { WriteFile(b.Path("bad.vum"), "spielraumgroesse,x\r\n"); },
     "frame\n",
     "bad.vum",
     "",
     1,
     {"Error: bad.vum, line 1: 'x' is not a valid integer value"}},
    {"SceneEndingInsideABlock",
     [](Sandbox& b) {
         WriteFile(b.Path("bad.vum"), "spielraumgroesse,4\r\ngrundsteine,1\r\nboden,2\r\n");
     },
     "frame\n",
     "bad.vum",
     "",
     1,
     {"bad.vum, line 4: '' is not a valid integer value"}},
    {"SceneUnknownTemplateEndsTheProgram",
     [](Sandbox& b) {
         WriteFile(b.Path("bad.vum"),
                   "spielraumgroesse,4\r\ngrundsteine,1\r\nboden,1\r\n1,1,1,nix,FF,FF\r\n");
     },
     "frame\n",
     "bad.vum",
     "",
     1,
     {"Error: bad.vum, line 4: List index out of bounds (-1)"}},
    {"SceneThatCannotBeReadEndsTheProgram",
     [](Sandbox& b) { fs::create_directory(b.Path("dir.vum")); },
     "frame\n",
     "dir.vum",
     "",
     1,
     {"Error: ", "dir.vum"}},
    {"SceneGridTooLargeEndsTheProgram",
     [](Sandbox& b) { WriteFile(b.Path("bad.vum"), "spielraumgroesse,-1\r\n"); },
     "frame\n",
     "bad.vum",
     "",
     1,
     {"Error: "}},
    {"MalformedScriptLineEndsWithItsLineNumber",
     nullptr,
     "frame\nfram 2\n",
     "",
     "",
     2,
     {"run.txt:3:"}},
    {"ShotThatCannotBeWrittenEndsTheProgram",
     nullptr,
     "frame\nshot no/such/dir/a.png\n",
     "",
     "",
     1,
     {"Error: ", "no/such/dir/a.png"}},
    // Only regular files are read: a FIFO would wait for a writer for ever, a device would
    // never end; and nothing larger than the limit.
    {"FaceLibraryFifoIsRefusedWithItsReason",
     [](Sandbox& b) {
         // The regular file has to go first: mkfifo fails when the name is taken, and its result
         // is not looked at, so the run would read the ordinary library and test nothing.
         Remove(b, "seiten.dat");
         mkfifo(b.Path("seiten.dat").c_str(), 0600);
     },
     "frame\n",
     "",
     "",
     1,
     {"vumo: cannot read seiten.dat: not a regular file"}},
    {"SceneFifoIsRefusedNotWaitedOn",
     [](Sandbox& b) { mkfifo(b.Path("bad.vum").c_str(), 0600); },
     "frame\n",
     "bad.vum",
     "",
     1,
     {"Error: Cannot read scenefile (bad.vum): not a regular file"}},
    {"SceneLinkedToADeviceIsRefused",
     [](Sandbox& b) { fs::create_symlink("/dev/zero", b.Path("bad.vum")); },
     "frame\n",
     "bad.vum",
     "",
     1,
     {"Error: Cannot read scenefile (bad.vum): not a regular file"}},
    {"SceneLargerThanTheLimitIsRefused",
     [](Sandbox& b) {
         // resize_file works on an existing file only, so an empty one is made first.
         WriteFile(b.Path("big.vum"), "");
         // 64 << 20 is 67108864 bytes, so this file is one byte over the limit.
         fs::resize_file(b.Path("big.vum"), (size_t{64} << 20) + 1);  // sparse
     },
     "frame\n",
     "big.vum",
     "",
     1,
     {"Error: Cannot read scenefile (big.vum): larger than 64 MB, the limit"}},
    {"BackdropFifoIsRefused",
     [](Sandbox& b) {
         // As with the face library, the name must be free before mkfifo can take it.
         Remove(b, "sterne.dat");
         mkfifo(b.Path("sterne.dat").c_str(), 0600);
     },
     "frame\n",
     "",
     "",
     1,
     {"Error: Cannot open file \"sterne.dat\": not a regular file"}},
    {"NoDisplayIsAClearErrorNotAHang",
     nullptr,
     "<none>",
     "",
     "-DISPLAY -WAYLAND_DISPLAY SDL_VIDEODRIVER=x11",
     1,
     {"Error: Vumo: MGL error"}},
};

// The row's name becomes part of the test's name in place of a running number, so names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(E2e, ProgramEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table checks codes and messages; here the shot files show how far a script got. The runs
// share one sandbox, so each writes a shot of its own name and none can be taken for another's.
TEST(E2eProgramEnd, MissingModeAndEscapeRunNoFurtherScript) {
    Sandbox box;
    box.Run("frame\nshot never.png\n", "", "VUMO_HEADLESS_MODE=640x480x16");
    EXPECT_FALSE(fs::exists(box.Path("never.png")));
    // The 30 ticks move Escape well away from the film. Without them it would be ignored as in the
    // last run below, and after.png would be written.
    box.Run("frame\ntick 30\nkey esc\nshot after.png\n");
    EXPECT_FALSE(fs::exists(box.Path("after.png")));
    // Right after the film Escape is taken for a second press meant for it.
    box.Run("frame\nkey esc\nshot kept.png\n");
    EXPECT_TRUE(fs::exists(box.Path("kept.png")));
}

// Whatever a file or a script holds, a message quotes a short excerpt of it on one line, so
// that an error box always fits the screen.
TEST(E2eProgramEnd, MessagesQuoteAShortExcerptOfAnyText) {
    Sandbox box;
    // Line ends of LF only: the whole file reads as one line, and its first number as the rest.
    std::string lfOnly = "spielraumgroesse,4\ngrundsteine,1\n";
    while (lfOnly.size() < 20000) lfOnly += "boden,1\n1,1,1,voll,FF,FF\n";
    WriteFile(box.Path("lf.vum"), lfOnly);
    const RunResult scene = box.Run("frame\n", "lf.vum");
    EXPECT_EQ(scene.code, 1) << scene.err;
    EXPECT_NE(scene.err.find("'4\\ngrundsteine,1\\nboden"), std::string::npos) << scene.err;
    // 10 << 20 makes a key name of 10485760 characters, far beyond what a message could hold.
    const RunResult script = box.Run("key " + std::string(10 << 20, 'x') + "\n");
    EXPECT_EQ(script.code, 2);
    for (const RunResult* r : {&scene, &script}) {
        // This ending belongs to the note on an excerpt that was cut, so it proves that both texts
        // were shortened. The failure output is cut as well, in case the whole text did come
        // through.
        EXPECT_NE(r->err.find(" characters)"), std::string::npos) << r->err.substr(0, 300);
        std::istringstream lines(r->err);
        for (std::string line; std::getline(lines, line);) {
            // The bound holds for each line on stderr, not just for the one with the excerpt.
            EXPECT_LE(line.size(), 200u) << line.substr(0, 300);
        }
    }
}

// VUMO_FONT_DIR names the fonts of the whole run: without fonts there the intro's notice stays
// black, the game says once why it shows no text and plays on, exactly as with text otherwise.
TEST(E2eFonts, TheFontFolderReachesTheIntroAndTheGame) {
    Sandbox box;
    fs::create_directories(box.Path("nofonts"));
    // The first shot comes before the script's own Escape, while the intro still shows; the second
    // comes after it, in the game.
    const std::string script = "shot intro.png\nkey esc\nframe\nshot game.png\n";
    const RunResult withFonts = box.RunScript(VUMO_BINARY, script);
    ASSERT_EQ(withFonts.code, 0) << withFonts.err;
    // Both pictures must be read now, because the second run writes to the same two file names.
    const Shot introWith = ReadShot(box.Path("intro.png")),
               gameWith = ReadShot(box.Path("game.png"));
    const RunResult without =
        box.RunScript(VUMO_BINARY, script, {}, {"VUMO_FONT_DIR=" + box.Path("nofonts").string()});
    ASSERT_EQ(without.code, 0) << without.err;
    const Shot introWithout = ReadShot(box.Path("intro.png"));
    // Counts the pixels that are not black. On the intro's otherwise black picture these are the
    // notice's text.
    const auto inked = [](const Shot& s) {
        return std::count_if(s.pixels.begin(), s.pixels.end(), [](uint16_t p) { return p != 0; });
    };
    EXPECT_GT(inked(introWith), 100);
    EXPECT_EQ(inked(introWithout), 0);
    EXPECT_EQ(ReadShot(box.Path("game.png")), gameWith);
    EXPECT_EQ(withFonts.err.find("shows no text"), std::string::npos) << withFonts.err;
    EXPECT_NE(without.err.find("the game shows no text"), std::string::npos) << without.err;
    EXPECT_NE(without.err.find(box.Path("nofonts").string()), std::string::npos) << without.err;
}

// Standard output to a reader that has gone: the stats line is a write error with a message and
// exit code 1, not a silent death by SIGPIPE.
TEST(E2eProgramEnd, StatsToAClosedPipeIsAWriteError) {
    Sandbox box;
    // This test starts the program by hand to control its standard output, so it writes the script
    // itself, including the Escape that leaves the intro.
    WriteFile(box.Path("run.txt"), "key esc\nframe\nstats\n");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The read end must be closed before the fork. Otherwise the child would inherit an open copy,
    // the pipe would still have a reader, and the write would succeed instead of failing with
    // EPIPE.
    close(out[0]);  // nobody will ever read
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The message goes to a file, since standard output is the broken pipe; the parent reads
        // it after the child has ended.
        const int err = open(box.Path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        // 100 and 101 tell a failed chdir or exec apart from the program's own exit code 1. _exit
        // leaves out the exit handlers and the buffered output that the child has copied from the
        // test process.
        if (chdir(box.Dir().c_str()) != 0) _exit(100);
        // Set in the child alone, so the test process keeps its environment. The relative name is
        // found because the working folder is already the sandbox.
        setenv("VUMO_SCRIPT", "run.txt", 1);
        // The argument list is variadic, so the closing null needs the cast to be passed as a
        // pointer.
        execl(VUMO_BINARY, VUMO_BINARY, static_cast<char*>(nullptr));
        _exit(101);
    }
    close(out[1]);
    // -1 stands for a child that has not ended within the 60 seconds; it is then stopped, so that
    // a hang fails the test and leaves no process behind.
    const int code = test::WaitFor(pid, std::chrono::seconds(60));
    if (code == -1) test::Stop(pid);
    EXPECT_EQ(code, 1);
    EXPECT_NE(ReadFile(box.Path("err.txt"))
                  .find("Error: Cannot write the stats line to standard output: Broken pipe"),
              std::string::npos)
        << ReadFile(box.Path("err.txt"));
}

// Runs a script in a fresh sandbox and returns the shots it names, in order.
std::vector<Shot> Shots(const std::string& script, const std::vector<std::string>& names,
                        const std::string& args = "") {
    Sandbox box;
    const RunResult r = box.Run(script, args);
    // An ASSERT would not compile here, as it returns without a value from a function that must
    // return one.
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<Shot> shots;
    for (const auto& name : names) shots.push_back(ReadShot(box.Path(name)));
    return shots;
}

// A move settles on its 12th tick and a turn on its 13th, so the waits of 12 and 13 let each
// finish before the next key. The sequence 3, 9, 1, 7 undoes the last turn first: 1 is the
// opposite of 9, and 7 the opposite of 3.
TEST(E2eScreen, MovesTurnsAndPieceSelectionReachTheExpectedStates) {
    const auto s = Shots(
        "frame\nshot s0.png\n"
        "key r\ntick 6\nframe\nshot mid.png\n"
        "tick 6\nframe\nshot r.png\n"
        "key l\ntick 12\nframe\nshot rl.png\n"
        "key R\nkey x\nkey X\nkey y\nkey z\ntick 20\nframe\nshot noop.png\n"
        "key 7\ntick 13\nframe\nshot t1.png\n"
        "key 7\ntick 13\nkey 7\ntick 13\nkey 7\ntick 13\nframe\nshot t4.png\n"
        "key 3\ntick 13\nkey 9\ntick 13\nframe\nshot t3z.png\n"
        "key 1\ntick 13\nkey 7\ntick 13\nframe\nshot t0.png\n"
        "key n\nframe\nshot n1.png\n"
        "key n\nframe\nshot n2.png\n",
        {"s0.png", "mid.png", "r.png", "rl.png", "noop.png", "t1.png", "t4.png", "t3z.png",
         "t0.png", "n1.png", "n2.png"});
    const Shot& s0 = s[0];
    ASSERT_EQ(s0.width, 800);
    ASSERT_EQ(s0.height, 600);
    // The renderer's own pictures of the states the keys reach, from fixture data like that of
    // the runs.
    Sandbox box;
    // Draws scene001.vum with the renderer directly, after prepare has put the arrangement into
    // the state that the keys should have reached. The comparison covers the whole picture.
    const auto expected = [&box](const std::function<void(Arrangement&)>& prepare) {
        return ExpectedShot(box, "scene001.vum", prepare);
    };
    // Six ticks bring the move to 18, which is 3 a tick; the settled move below is a board offset
    // of 35 with no progress left.
    EXPECT_EQ(s[1], expected([](Arrangement& a) {
                  a.view.moveProgress = {18, 0, 0};
              }))
        << "half a move shows";
    EXPECT_EQ(s[2], expected([](Arrangement& a) {
                  a.view.boardOffset = {35, 0, 0};
              }))
        << "a settled move shows";
    EXPECT_EQ(s[3], s0) << "r then l returns the board";
    EXPECT_EQ(s[4], s0) << "capitals and x, y, z do nothing";
    EXPECT_EQ(s[5], expected([](Arrangement& a) { a.Turn(90, 0, 0); })) << "a quarter turn shows";
    EXPECT_EQ(s[6], s0) << "four baked quarter turns are exact";
    // The order counts: the x turn of key 3 comes before the z turn of key 9, and swapped they
    // would give another position.
    EXPECT_EQ(s[7], expected([](Arrangement& a) {
                  a.Turn(-90, 0, 0);
                  a.Turn(0, 0, 90);
              }))
        << "3, then 9";
    EXPECT_EQ(s[8], s0) << "each turn undone by its opposite";
    // The first piece of the list is current at the start, so one "n" leads to its successor, and
    // with two pieces a second "n" wraps around to the first.
    EXPECT_EQ(s[9], expected([](Arrangement& a) { a.scene.currentPiece = a.scene.pieces->next; }))
        << "n selects the other piece";
    EXPECT_EQ(s[10], s0) << "n twice with two pieces comes back";
}

// 4 and 6 turn the board a quarter about the upright, animated and baked as the other turns:
// each shows what the three turns about x and z that make it show, and each undoes the other.
TEST(E2eScreen, TurnsAboutTheUprightEqualTheirThreeKeyForms) {
    const auto upright = Shots(
        "frame\nshot s0.png\n"
        "key 4\ntick 6\nframe\nshot mid.png\n"
        "tick 7\nframe\nshot y4.png\n"
        "key 6\ntick 13\nframe\nshot back.png\n"
        "key 6\ntick 13\nframe\nshot y6.png\n",
        {"s0.png", "mid.png", "y4.png", "back.png", "y6.png"});
    // The middle line undoes 3 9 7 in reverse with the opposite keys: 3 for 7, 1 for 9, 7 for 3.
    // The second sequence then starts from the untouched board.
    const auto threeKeys = Shots(
        "key 3\ntick 13\nkey 9\ntick 13\nkey 7\ntick 13\nframe\nshot a.png\n"
        "key 3\ntick 13\nkey 1\ntick 13\nkey 7\ntick 13\n"  // back to the start
        "key 7\ntick 13\nkey 9\ntick 13\nkey 3\ntick 13\nframe\nshot b.png\n",
        {"a.png", "b.png"});
    const Shot& s0 = upright[0];
    Sandbox box;
    // Six ticks give -42 degrees, 7 a tick. The 13th tick would reach 91, past the quarter, and
    // there the turn is baked as exactly 90.
    EXPECT_EQ(upright[1], ExpectedShot(box, "scene001.vum",
                                       [](Arrangement& a) {
                                           a.view.turnAngles = {0, -42, 0};
                                       }))
        << "halfway, 4 turns about y";
    EXPECT_NE(upright[2], s0) << "the board shows another side";
    EXPECT_EQ(upright[2], threeKeys[0]) << "4 is 3 9 7";
    EXPECT_EQ(upright[3], s0) << "6 undoes 4";
    EXPECT_EQ(upright[4], threeKeys[1]) << "6 is 7 9 3";
    // Guards against both keys turning the same way.
    EXPECT_NE(upright[4], upright[2]);
}

TEST(E2eScreen, MoveAndTurnTogetherEndWhereTheyEndOneAfterTheOther) {
    // Thirteen ticks cover both the move's 12 and the turn's 13 when they start together; one
    // after the other they need 25.
    const auto together = Shots("key r\nkey 7\ntick 13\nframe\nshot a.png\n", {"a.png"});
    const auto apart = Shots("key 7\ntick 13\nkey r\ntick 12\nframe\nshot b.png\n", {"b.png"});
    EXPECT_EQ(together[0], apart[0]);
    // A move key while a move runs is ignored, whatever its axis.
    const auto blocked = Shots(
        "key r\ntick 3\nkey u\nkey l\nkey r\ntick 9\nframe\nshot c.png\n"
        "tick 30\nframe\nshot d.png\n",
        {"c.png", "d.png"});
    const auto single = Shots("key r\ntick 12\nframe\nshot e.png\n", {"e.png"});
    EXPECT_EQ(blocked[0], single[0]);
    EXPECT_EQ(blocked[1], single[0]);
}

// A scene without a solution block turns for a look as well, one render per frame that changed,
// and "0" brings back its frame exactly.
TEST(E2eScreen, TheLookTurnsAPlainSceneAndZeroBringsBackItsFrame) {
    Sandbox box;
    const RunResult r = box.Run(
        "frame\nshot front.png\nkey left\nkey down\ntick 5\nframe\nstats\nshot turned.png\n"
        "pointer down 300 100\npointer move 300 140\nframe\nshot dragged.png\n"
        "pointer up 300 140\nkey 0\ntick 12\nframe 3\nstats\nshot back.png\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto shot = [&box](const char* name) { return ReadShot(box.Path(name)); };
    const auto turned = [&box](std::array<int32_t, 3> camera) {
        return ExpectedShot(box, "scene001.vum",
                            [camera](Arrangement& a) { a.view.cameraAngles = camera; });
    };
    // The camera starts at 305 and 45 degrees, and each of the two arrow keys takes 15 from one
    // angle, giving 290 and 30.
    EXPECT_EQ(shot("turned.png"), turned({305 - 15, 45 - 15, 0}));
    // The drag is 40 pixels straight down, so only the first angle changes: from 290 to 270, where
    // it is held.
    EXPECT_EQ(shot("dragged.png"), turned({305 - 15 - 20, 45 - 15, 0})) << "down to the limit";
    EXPECT_EQ(shot("back.png"), shot("front.png"));
    // Frames count 1 + 1, then 1 for the drag and 3 at the end, making 6. The last three share one
    // render, so renders stop at 4. Neither the look's keys nor the 0 count as keys of the puzzle.
    EXPECT_EQ(r.out,
              "stats frames=2 renders=2 scene=scene001.vum fits=0 set=0 pieces=2 solved=0 "
              "keys=0 par=0 hints=0\n"
              "stats frames=6 renders=4 scene=scene001.vum fits=0 set=0 pieces=2 solved=0 "
              "keys=0 par=0 hints=0\n");
}

TEST(E2eScreen, FirstFrameEqualsTheRendererOwnPicture) {
    Sandbox box;
    ASSERT_EQ(box.Run("frame\nshot s0.png\n").code, 0);
    const Shot shot = ReadShot(box.Path("s0.png"));
    ASSERT_EQ(shot.width, 800);
    EXPECT_EQ(shot, ExpectedShot(box, "scene001.vum", Untouched));
    // The comparison above uses the renderer on both sides and would miss a mistake common to
    // both. These two pixels are checked against the image files themselves; the backdrop begins
    // at column 200, right of the panel.
    const auto backdrop = ReadRawImage(box.Path("sterne.dat"));
    const auto panel = ReadRawImage(box.Path("steuerung.dat"));
    // The panel's first pixel sits at the top-left of the screen.
    EXPECT_EQ(shot.At(0, 0), panel[0]);
    EXPECT_EQ(shot.At(200, 0), backdrop[0]);
}

// Frames count each time a frame is asked for, renders only those that had to draw. Statistics are
// taken after each step, so a superfluous or missing render shows up at the step that caused it.
TEST(E2eRedraw, OneRenderPerChangeAndNoneWhenIdle) {
    Sandbox box;
    const RunResult r = box.Run(
        "stats\n"
        "frame 3\nstats\n"           // the loaded scene is rendered once
        "tick\nframe 2\nstats\n"     // an idle tick changes nothing
        "key r\nframe\nstats\n"      // starting a move does not render by itself
        "tick 5\nframe 3\nstats\n"   // several ticks are rendered once, in their latest state
        "tick 7\nframe\nstats\n"     // ...up to the settling tick
        "tick 4\nframe 4\nstats\n"   // idle again
        "key n\nframe 2\nstats\n");  // "n" renders once
    ASSERT_EQ(r.code, 0) << r.err;
    // The fixture scene has no solution block: its puzzle part never changes.
    const auto line = [](const char* counts, int keys) {
        return std::string("stats ") + counts +
               " scene=scene001.vum fits=0 set=0 pieces=2 solved=0 keys=" + std::to_string(keys) +
               " par=0 hints=0\n";
    };
    // Traced: the first frame renders, the move's 5 ticks add one render, its settling another and
    // "n" the last, 4 in all for 16 frames. The key count goes up as soon as "r" is pressed,
    // before anything is drawn.
    EXPECT_EQ(r.out, line("frames=0 renders=0", 0) + line("frames=3 renders=1", 0) +
                         line("frames=5 renders=1", 0) + line("frames=6 renders=1", 1) +
                         line("frames=9 renders=2", 1) + line("frames=10 renders=3", 1) +
                         line("frames=14 renders=3", 1) + line("frames=16 renders=4", 2));
}

TEST(E2eRedraw, RejectedSceneShowsTheUntouchedBufferUntilAKeyAsksForARedraw) {
    Sandbox box;
    // The file ends where the ground keyword should follow. That is a keyword error, so the game
    // goes on without a scene and still ends with 0.
    WriteFile(box.Path("bad.vum"), "spielraumgroesse,4\r\n");
    const RunResult r =
        box.Run("frame 2\nstats\nshot black.png\nkey n\nframe\nstats\nshot n.png\n", "bad.vum");
    ASSERT_EQ(r.code, 0) << r.err;
    // With no pieces "n" has nothing to select and is not counted as a key, yet it asks for the
    // one render.
    EXPECT_EQ(r.out,
              "stats frames=2 renders=0 scene=bad.vum fits=0 set=0 pieces=0 solved=0 keys=0 "
              "par=0 hints=0\n"
              "stats frames=3 renders=1 scene=bad.vum fits=0 set=0 pieces=0 solved=0 keys=0 "
              "par=0 hints=0\n");
    const Shot black = ReadShot(box.Path("black.png"));
    // Checked first, because the loop below would pass on an empty picture. The loop's ASSERT
    // stops at the first bad pixel instead of reporting up to 480000.
    ASSERT_EQ(black.pixels.size(), 800u * 600u);
    for (uint16_t p : black.pixels) ASSERT_EQ(p, 0) << "new surfaces start black";
    // The redraw brings backdrop and panel even without a scene.
    const Shot drawn = ReadShot(box.Path("n.png"));
    // Size and seed must be those the sandbox uses for its panel file, or the first pixel would
    // differ.
    const std::string panel = PatternImage(200, 600, 7);
    // A pixel is stored low byte first: bytes 34 and 12 (hex) make 1234. The casts to unsigned
    // char matter, since a plain char can be negative and its sign would spill into the high byte.
    EXPECT_EQ(drawn.At(0, 0), static_cast<uint16_t>(static_cast<unsigned char>(panel[0]) |
                                                    (static_cast<unsigned char>(panel[1]) << 8)));
}

}  // namespace
}  // namespace vumo::e2e
