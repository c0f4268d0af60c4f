/*
 * Drives a Game on a recording host by feeding it keys, pointer events and ticks, then reads back
 * its state, its status line and the pixels it draws. A key or drag goes in through GameKeyDown or
 * GamePointer, and GameLogic advances time by one tick, so tests that check a settled board run
 * enough ticks first. BareGame builds a game without files, while PuzzleFolder writes real puzzle
 * files and starts the first of them. Temporary directories carry the process id or the test's
 * name and are removed at the end. The RawImage tests stand apart: they need no Game and check how
 * LoadRawImage fills a pixel buffer.
 */
#include "game/game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/free_look.h"
#include "game/main_loop.h"
#include "game/play_status.h"
#include "game/puzzle_list.h"
#include "game/puzzle_play.h"
#include "model/errors.h"
#include "model/face_library.h"
#include "recording_host.h"
#include "render/screen_layout.h"
#include "three_pieces.h"

namespace vumo {
namespace {

using testing::RecordingHost;
using testing::ThreePieces;

// The current piece carries over from one round to the next, so the expected array is one walk: b,
// then a, then the wrap to c, and from c to b again. The fourth step shows that the wrap leads
// back into the same cycle.
TEST(Game, NextPieceGoesBackTowardsTheFileStartThenWrapsToTheLast) {
    ThreePieces p;
    const TStein* expected[] = {p.b, p.a, p.c, p.b};
    for (const TStein* want : expected) {
        p.scene.currentPiece = NextUnsetPiece(p.scene, p.scene.currentPiece, {});
        EXPECT_EQ(p.scene.currentPiece, want);
    }
    // With one piece the wrap ends where it began, so the function returns the piece it was given
    // and not null.
    Scene single;
    TStein* only = &single.stoneStore.emplace_back();
    single.pieces = single.currentPiece = only;
    EXPECT_EQ(NextUnsetPiece(single, only, {}), only);
}

TEST(Game, KeyNSelectsTheFollowingPieceOrOnlyAsksForARedrawWithoutOne) {
    RecordingHost host;
    auto game = std::make_unique<Game>(host, testing::TestFonts());
    FillTrigTables(game->trig);
    // The scene has no pieces yet, so the key finds nothing to select and the current piece has to
    // stay null.
    GameKeyDown(*game, 'n', KeyId::kCharacter);
    EXPECT_TRUE(game->state.redraw);
    EXPECT_EQ(game->scene.currentPiece, nullptr);

    ThreePieces p;
    game->scene.stoneStore.swap(p.scene.stoneStore);  // a deque swap keeps the records in place
    // The swap moves only the records, so the list head and the current piece must be pointed at
    // them by hand. From here on the records belong to the game's scene, and p.a, p.b and p.c are
    // plain pointers into it.
    game->scene.pieces = game->scene.currentPiece = p.c;
    game->state.redraw = false;
    GameKeyDown(*game, 'n', KeyId::kCharacter);
    EXPECT_EQ(game->scene.currentPiece, p.b);
    EXPECT_TRUE(game->state.redraw);
}

// A game on a bare scene, with or without a solution block.
std::unique_ptr<Game> BareGame(GameHost& host, bool block) {
    auto game = std::make_unique<Game>(host, testing::TestFonts());
    FillTrigTables(game->trig);
    // An empty solution is enough to make the scene count as one with a block. The tests use this
    // switch to turn on waiting keys, the status line and the suggestion of a hint.
    if (block) game->scene.solution = SceneSolution{};
    return game;
}

// No tick runs between the keys, so from the second one on they arrive while the move started by
// the first is still under way. The cast to unsigned char keeps a character above 127 from
// becoming a huge code when it is widened.
void Press(Game& game, const std::string& keys) {
    for (const char key : keys)
        GameKeyDown(game, static_cast<unsigned char>(key), KeyId::kCharacter);
}

TEST(Game, BoardKeysTypedWhileTheBoardMovesWaitTheirTurnOnlyInAPuzzleWithABlock) {
    struct Case {
        const char* what;
        bool block;
        std::string keys;
        int32_t offsetX;  // where the board has slid once everything settled
        int32_t keysUsed;
    };
    // One slide is 35 units. "rll" ends at 35 - 35 - 35 = -35, which shows that waiting keys act
    // and are not merged. Of twelve "r" keys the first acts at once, eight wait and three are
    // dropped, so nine slides give 315. A dropped or useless key does not count in keysUsed
    // either.
    const Case cases[] = {
        {"without a block a key during a move is dropped", false, "rrr", 35, 1},
        {"with a block each key acts in turn", true, "rrr", 105, 3},
        {"in the order typed", true, "rll", -35, 3},
        {"eight keys wait, the rest are dropped", true, std::string(12, 'r'), 9 * 35, 9},
        {"a key that moves nothing is not kept", true, "rx", 35, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        const auto game = BareGame(host, c.block);
        Press(*game, c.keys);
        // Nine moves of twelve ticks need 108 ticks, so 200 leave the longest case time to settle
        // and to empty its queue.
        for (int tick = 0; tick < 200; ++tick) GameLogic(*game);
        EXPECT_EQ(game->state.view.boardOffset[0], c.offsetX);
        EXPECT_EQ(game->puzzle.keysUsed, c.keysUsed);
        EXPECT_TRUE(game->puzzle.typedAhead.empty());
    }
}

TEST(Game, NWaitsItsTurnBehindTheMovesTypedBeforeIt) {
    ThreePieces p;
    RecordingHost host;
    const auto game = BareGame(host, true);
    game->scene.stoneStore.swap(p.scene.stoneStore);
    game->scene.pieces = game->scene.currentPiece = p.c;
    // The first "r" acts at once and never enters the queue, which is why typedAhead holds only
    // the second "r" and the "n".
    Press(*game, "rrn");
    EXPECT_EQ(game->scene.currentPiece, p.c) << "n waits for the moves";
    EXPECT_EQ(game->puzzle.typedAhead, (std::deque<uint32_t>{'r', 'n'}));
    // The two moves fill these ticks exactly. The "n" needs none of its own: it acts as soon as
    // the second move is over, and it counts as the third key used.
    for (int tick = 0; tick < 2 * kMoveTicks; ++tick) GameLogic(*game);
    EXPECT_EQ(game->scene.currentPiece, p.b);
    EXPECT_EQ(game->puzzle.keysUsed, 3);
}

TEST(Game, TheStatusLineSaysTitleCountsAndWhatMattersMostOnlyWithABlock) {
    struct Case {
        const char* what;
        bool block;
        std::optional<std::string> title;
        int32_t par;
        std::string notice;
        bool goal;
        std::vector<std::string> lines;
        // A case's last change to the game, made after the common fields are set. The default does
        // nothing, so a case without special state can leave it out.
        std::function<void(Game&)> also = [](Game&) {};
    };
    const std::string counts = "set 0 of 3   keys 5, par 6   hints 1   warning on (a)";
    const std::string heading = "Stufen   3 / 6";
    // Marks each piece of the scene as set by walking the list from its head. Only the piece
    // pointer is filled in, which is enough for the count "set 3 of 3" and for the solved text.
    const auto solveAll = [](Game& g) {
        for (const TStein* piece = g.scene.pieces; piece; piece = piece->next) {
            g.puzzle.setPieces.emplace_back().piece = piece;
        }
    };
    // The third line has room for one message, and the cases fix which one wins: a notice, the
    // solved text, a dead end and a suggested hint each replace the goal. A record in the progress
    // counts only if both the file name and the hash match, so hash + 1 leaves the puzzle
    // unsolved.
    const Case cases[] = {
        {"no block: nothing", false, "Stufen", 6, "", true, {}},
        {"title and goal", true, "Stufen", 6, "", true, {heading, counts, kGoalText}},
        {"the file name without a title",
         true,
         std::nullopt,
         6,
         "",
         false,
         {"p3.vum   3 / 6", counts}},
        {"a notice goes before the goal",
         true,
         "Stufen",
         6,
         "No hint here",
         true,
         {heading, counts, "No hint here"}},
        {"no par known",
         true,
         "Stufen",
         0,
         "",
         false,
         {heading, "set 0 of 3   keys 5   hints 1   warning on (a)"}},
        {"a puzzle solved before, with its best keys",
         true,
         "Stufen",
         6,
         "",
         false,
         {heading + "   solved, best 7 keys", counts},
         [](Game& g) { RecordSolve(g.status.progress, "p3.vum", g.puzzle.hash, 7, 0); }},
        {"an edited puzzle is not solved",
         true,
         "Stufen",
         6,
         "",
         false,
         {heading, counts},
         [](Game& g) { RecordSolve(g.status.progress, "p3.vum", g.puzzle.hash + 1, 7, 0); }},
        {"solved: which key goes on",
         true,
         "Stufen",
         6,
         "",
         true,
         {heading, "set 3 of 3   keys 5, par 6   hints 1   warning on (a)", kSolvedNextText},
         solveAll},
        {"a dead end stands before the goal",
         true,
         "Stufen",
         6,
         "",
         true,
         {heading, counts, kNoPackingNotice},
         [](Game& g) { g.puzzle.deadEnd = true; }},
        {"no fit for half a minute: a hint is suggested",
         true,
         "Stufen",
         6,
         "",
         true,
         {heading, counts, kSuggestHintText},
         [](Game& g) {
             // Both clocks must have run out before a hint is suggested: the time without a fit
             // and the time since the last key. Setting only one of them would leave the goal on
             // the line.
             g.puzzle.ticksWithoutFit = kSuggestHintTicks;
             g.puzzle.ticksSinceKey = kSuggestPauseTicks;
         }},
        {"the warning turned off",
         true,
         "Stufen",
         6,
         "",
         false,
         {heading, "set 0 of 3   keys 5, par 6   hints 1   warning off (a)"},
         [](Game& g) { g.status.progress.deadEndWarnings = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreePieces p;
        RecordingHost host;
        const auto game = BareGame(host, c.block);
        game->scene.stoneStore.swap(p.scene.stoneStore);
        game->scene.pieces = game->scene.currentPiece = p.c;
        game->scene.title = c.title;
        // The status line and the progress use the bare file name "p3.vum", so the folder in front
        // of it must not show up in the expected text.
        game->puzzle.scenePath = "puzzles/p3.vum";
        game->puzzle.hash = 0x1234;
        game->puzzle.number = 3;
        game->puzzle.count = 6;
        game->puzzle.par = c.par;
        game->puzzle.goalShown = c.goal;
        game->puzzle.keysUsed = 5;
        game->puzzle.hintsUsed = 1;
        game->puzzle.notice = c.notice;
        // Two ticks match the two GameLogic calls below. Without a notice the count starts at 0,
        // and the same check then shows that it does not run below zero.
        game->puzzle.noticeTicks = c.notice.empty() ? 0 : 2;
        // This has to follow the assignments above, because the cases that record a solve read the
        // puzzle's hash from the game.
        c.also(*game);
        EXPECT_EQ(StatusLines(*game), c.lines);
        // The notice passes with its ticks.
        GameLogic(*game);
        GameLogic(*game);
        EXPECT_EQ(game->puzzle.noticeTicks, 0);
    }
}

TEST(Game, AHintIsSuggestedAfterHalfAMinuteWithoutAFitOnceThePlayerPauses) {
    ThreePieces p;
    RecordingHost host;
    const auto game = BareGame(host, true);
    game->scene.stoneStore.swap(p.scene.stoneStore);
    game->scene.pieces = game->scene.currentPiece = p.c;
    const auto ticks = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) GameLogic(*game);
    };
    // Keys that change nothing, every five seconds, for a minute: no pause, no suggestion.
    for (int n = 0; n < 12; ++n) {
        // The key changes nothing on the board but still restarts the clock of the player's pause.
        // Twelve rounds of five seconds go well past the half minute without a fit, so only the
        // missing pause holds the suggestion back.
        GameKeyDown(*game, 'x', KeyId::kCharacter);
        ticks(5 * kTicksPerSecond);
        ASSERT_FALSE(HintSuggested(*game)) << n;
    }
    // The last key is already five seconds old, so only the rest of the pause has to run: with a
    // pause of ten seconds, five more.
    ticks(kSuggestPauseTicks - 5 * kTicksPerSecond);
    EXPECT_TRUE(HintSuggested(*game)) << "half a minute without a fit, then ten seconds of thought";
    EXPECT_EQ(QuietTicks(*game), kStill) << "and then the game rests";
    GameKeyDown(*game, 'x', KeyId::kCharacter);
    // A key takes the suggestion back at once, although the time without a fit is still past its
    // limit.
    EXPECT_FALSE(HintSuggested(*game));
    EXPECT_EQ(QuietTicks(*game, false), kStill) << "the clocks are no change on the screen";
    // Only the pause has to run again, since the other clock is already due. The tick that brings
    // the suggestion back is not quiet, hence one less than the full pause.
    EXPECT_EQ(QuietTicks(*game), kSuggestPauseTicks - 1);
}

TEST(Game, FirstUnsolvedPuzzleOfTheFolderIsWhereAGameWithoutANameStarts) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Clearing the folder first removes what an earlier run with the same id may have left, since
    // a stray puzzle file would change the answer.
    const fs::path dir = fs::temp_directory_path() / ("vumo_first_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string texts[] = {"a", "b", "c"};
    // Each file holds its own name as content, so ContentHash of the name is also the hash of the
    // file. The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it.
    for (const std::string& name : texts) std::ofstream(dir / (name + ".vum")) << name;
    // Builds a progress in which the named puzzles are solved with the hashes their files really
    // have, so that they match until a file or a hash changes.
    const auto solved = [](std::initializer_list<std::string> names) {
        Progress progress;
        for (const std::string& n : names) RecordSolve(progress, n + ".vum", ContentHash(n), 1, 0);
        return progress;
    };
    Progress edited = solved({"a"});
    // Moving the recorded hash by one has the same effect as editing the file: the record no
    // longer fits the content, and "a" counts as unsolved.
    edited.solved[0].hash += 1;
    struct Case {
        const char* what;
        Progress progress;
        std::string want;
    };
    const Case cases[] = {
        {"nothing solved: the first puzzle as ever", {}, kDefaultSceneFile},
        {"the first unsolved one", solved({"a"}), (dir / "b.vum").string()},
        {"a gap is filled first", solved({"a", "c"}), (dir / "b.vum").string()},
        {"an edited puzzle counts as unsolved", edited, (dir / "a.vum").string()},
        {"everything solved: the first puzzle", solved({"a", "b", "c"}), kDefaultSceneFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstUnsolvedPuzzle(c.progress, dir.string()), c.want);
    }
    // A file over kMaxPuzzleHashBytes is not read: the start passes over it.
    std::ofstream(dir / "d.vum") << std::string(kMaxPuzzleHashBytes + 1, 'd');
    // "d.vum" has no record as solved, yet it is not chosen. With the other three solved the
    // search ends without a result and falls back to the default scene.
    EXPECT_EQ(FirstUnsolvedPuzzle(solved({"a", "b", "c"}), dir.string()), kDefaultSceneFile);
    fs::remove_all(dir);
}

// The list reads a file's title and hash once for each size and modification time, and never
// reads a file over kMaxPuzzleHashBytes: such a file shows its name and counts as unsolved.
TEST(Game, ThePuzzleListReadsEachFileOnceForItsSizeAndTimeAndNoLargeOne) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vumo_list_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string small = (dir / "a.vum").string(), large = (dir / "b.vum").string();
    // Binary mode keeps every "\n" a single byte on any platform, so the file's size and hash
    // agree with the text given here.
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(small, "spielraumgroesse,4\ntitel,Alpha\n");
    // A settled time, long past: only such a time stands for the file's content.
    const fs::file_time_type written = fs::file_time_type::clock::now() - std::chrono::seconds(60);
    fs::last_write_time(small, written);
    PuzzleFactsCache cache;
    const PuzzleFileFacts first = PuzzleFacts(cache, small);
    EXPECT_EQ(first.title, "Alpha");
    EXPECT_EQ(first.hash, ContentHash("spielraumgroesse,4\ntitel,Alpha\n"));

    // Other bytes of the same size and time: the cached facts stand (the file is not read).
    write(small, "spielraumgroesse,4\ntitel,Omega\n");
    // "Alpha" and "Omega" have the same length, so once the old time is put back the file differs
    // from the cached one in its content alone. The stale title is what proves that the file was
    // not read again.
    fs::last_write_time(small, written);
    EXPECT_EQ(PuzzleFacts(cache, small).title, "Alpha");
    // A new time: read anew.
    fs::last_write_time(small, written + std::chrono::seconds(2));
    EXPECT_EQ(PuzzleFacts(cache, small).title, "Omega");
    EXPECT_EQ(PuzzleFacts(cache, small).hash, ContentHash("spielraumgroesse,4\ntitel,Omega\n"));

    const std::string tail = "titel,Gross\n";
    // The line breaks pad the file to exactly one byte over the limit, tail included. The title is
    // there at the end, so an empty title means that the file was not read.
    write(large, std::string(kMaxPuzzleHashBytes + 1 - tail.size(), '\n') + tail);
    const PuzzleFileFacts big = PuzzleFacts(cache, large);
    EXPECT_EQ(big.title, "");
    EXPECT_FALSE(big.hash);
    EXPECT_FALSE(ReadPuzzleForHash(large));
    // One line break fewer brings the file to the limit itself, which is still allowed. It also
    // gets a time of its own, again well in the past.
    write(large, std::string(kMaxPuzzleHashBytes - tail.size(), '\n') + tail);
    fs::last_write_time(large, written + std::chrono::seconds(4));
    EXPECT_EQ(PuzzleFacts(cache, large).title, "Gross") << "at the bound it is read";

    // A file gone: nothing to show but its name.
    fs::remove(small);
    // The cache still knows this path from before, but a file that is gone must give neither its
    // old hash nor its old title.
    EXPECT_FALSE(PuzzleFacts(cache, small).hash);
    EXPECT_EQ(PuzzleFacts(cache, small).title, "");
    fs::remove_all(dir);
}

TEST(Game, EscapeRightAfterTheFilmDoesNotQuit) {
    RecordingHost host;
    const auto game = BareGame(host, false);
    game->escapeGuardTicks = kEscapeGuardTicks;
    GameKeyDown(*game, kEscapeKey, KeyId::kEscape);
    EXPECT_FALSE(game->quit) << "the second press meant for the film";
    // The refused key leaves the guard running, and the loop must not sleep past its end: all
    // ticks but the last are quiet.
    EXPECT_EQ(QuietTicks(*game), kEscapeGuardTicks - 1) << "the guard's end is a change";
    // Once the guard has counted down to zero, the same key quits the game.
    for (int32_t tick = 0; tick < kEscapeGuardTicks; ++tick) GameLogic(*game);
    GameKeyDown(*game, kEscapeKey, KeyId::kEscape);
    EXPECT_TRUE(game->quit);
}

// What the real-time loop reads before it sleeps: the quiet ticks leave the screen as it is, and
// the tick after them changes it or ends a count; a game at rest stays at rest.
TEST(Game, QuietTicksChangeNothingAndTheTickAfterThemDoes) {
    struct Case {
        const char* what;
        std::function<void(Game&)> start;
        // How many ticks may pass before the one that matters. 0 means that the very next tick
        // changes something, and kStill means that none will.
        int32_t quiet;
    };
    const Case cases[] = {
        {"at rest", [](Game&) {}, kStill},
        {"a move", [](Game& g) { Press(g, "r"); }, 0},
        {"a turn", [](Game& g) { Press(g, "7"); }, 0},
        {"a key waits for the move", [](Game& g) { Press(g, "rr"); }, 0},
        {"the look turns", [](Game& g) { GameKeyDown(g, 0, KeyId::kRight); }, 0},
        {"a notice, until it goes",
         [](Game& g) {
             g.puzzle.notice = kHintNotice;
             g.puzzle.noticeTicks = kNoticeTicks;
         },
         kNoticeTicks - 1},
        {"the suggestion of a hint, until it falls due",
         [](Game& g) {
             // The clocks of the suggestion run only in a scene with a piece; without one, as in
             // the first case, the game is at rest.
             g.scene.pieces = g.scene.currentPiece = &g.scene.stoneStore.emplace_back();
             // The time without a fit is due in 10 ticks and the pause in 20. Both are needed, so
             // the later one decides: tick 20 brings the suggestion and 19 ticks are quiet.
             g.puzzle.ticksWithoutFit = kSuggestHintTicks - 10;
             g.puzzle.ticksSinceKey = kSuggestPauseTicks - 20;
         },
         19},
        {"once suggested, at rest",
         [](Game& g) {
             g.scene.pieces = g.scene.currentPiece = &g.scene.stoneStore.emplace_back();
             g.puzzle.ticksWithoutFit = kSuggestHintTicks;
             g.puzzle.ticksSinceKey = kSuggestPauseTicks;
         },
         kStill},
        {"a flash, until its first blink", [](Game& g) { g.puzzle.flashTicks = kFlashTicks; },
         kFlashPhase - 1},
        {"a flash that only runs out", [](Game& g) { g.puzzle.flashTicks = 3; }, 2},
        {"the earliest of them",
         [](Game& g) {
             // The flash blinks long before the notice ends, so the nearer event sets the length
             // of the sleep.
             g.puzzle.noticeTicks = kNoticeTicks;
             g.puzzle.flashTicks = kFlashTicks;
         },
         kFlashPhase - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        const auto game = BareGame(host, true);
        c.start(*game);
        UpdateStatusLine(*game);  // as every key leaves it
        const int32_t quiet = QuietTicks(*game);
        EXPECT_EQ(quiet, c.quiet);
        // Starting a case and updating the status line may already have asked for a redraw.
        // Clearing the flag makes the checks below see only what the ticks do.
        game->state.redraw = false;
        // kStill is a marker and not a number of ticks to run, so one second of ticks is tried in
        // its place.
        const int32_t silent = quiet == kStill ? kTicksPerSecond : quiet;
        for (int32_t tick = 0; tick < silent; ++tick) {
            GameLogic(*game);
            ASSERT_FALSE(game->state.redraw) << "tick " << tick;
        }
        EXPECT_TRUE(host.sounds.empty());
        if (quiet == kStill) {
            EXPECT_EQ(QuietTicks(*game), kStill);
            continue;
        }
        GameLogic(*game);
        // A count may run out without a change on the screen, as a flash of 3 does on its third
        // tick, so either outcome is accepted.
        const bool countEnded = game->puzzle.flashTicks == 0 && game->puzzle.noticeTicks == 0;
        EXPECT_TRUE(game->state.redraw || countEnded);
    }
}

TEST(Game, AChangedStatusLineAsksForARedraw) {
    RecordingHost host;
    const auto game = BareGame(host, true);
    // The first call sets the text that later calls are compared with. Only after it can the
    // second call show that an unchanged line asks for nothing.
    UpdateStatusLine(*game);
    game->state.redraw = false;
    UpdateStatusLine(*game);
    EXPECT_FALSE(game->state.redraw) << "nothing changed";
    game->puzzle.keysUsed = 1;
    UpdateStatusLine(*game);
    EXPECT_TRUE(game->state.redraw);
}

TEST(PuzzleList, UpAndDownWrapOtherKeysWaitAndTabOrEscapeClose) {
    struct Case {
        const char* what;
        KeyId key;
        uint32_t code;
        size_t from;
        size_t selected;
        bool open;
    };
    // With three files the rows are 0 to 2, so Up from 0 gives 2 and Down from 2 gives 0. Closing
    // the list keeps the row selected.
    const Case cases[] = {
        {"Up from the first goes to the last", KeyId::kUp, 0, 0, 2, true},
        {"Up goes back", KeyId::kUp, 0, 2, 1, true},
        {"Down goes on", KeyId::kDown, 0, 0, 1, true},
        {"Down from the last goes to the first", KeyId::kDown, 0, 2, 0, true},
        {"a board key does nothing", KeyId::kCharacter, 'r', 1, 1, true},
        {"Escape closes", KeyId::kEscape, 27, 1, 1, false},
        {"Tab closes", KeyId::kTab, 9, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        const auto game = BareGame(host, true);
        game->list.open = true;
        game->list.files = {"a.vum", "b.vum", "c.vum"};
        game->list.selected = c.from;
        GameKeyDown(*game, c.code, c.key);
        EXPECT_EQ(game->list.selected, c.selected);
        EXPECT_EQ(game->list.open, c.open);
        EXPECT_FALSE(game->state.moveActive[0]) << "the board waits while the list is open";
        EXPECT_FALSE(LookTurning(game->state.look)) << "Up and Down choose, they do not tilt";
    }
}

// The open list hides the status line: its third line (the goal, a notice) reached further left
// than the list's box, and part of it stayed in sight.
TEST(PuzzleList, NothingOfTheStatusLineShowsBesideIt) {
    RecordingHost host;
    const auto game = BareGame(host, true);
    game->list.files = {"a.vum"};
    // Draws the status line and the list with the given notice on a black buffer. The notice is
    // set before UpdateStatusLine, and drawing comes last, so the picture shows this notice and
    // not the one before.
    const auto picture = [&](const std::string& notice) {
        game->puzzle.notice = notice;
        game->puzzle.noticeTicks = kNoticeTicks;
        UpdateStatusLine(*game);
        std::vector<uint16_t> buffer(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
        DrawStatusAndList(*game, ImageView(buffer, kBufferWidth, kBufferHeight));
        return buffer;
    };
    // The two pictures differ only in their notice, so each differing pixel belongs to the status
    // line. This finds its traces without knowing where it is drawn.
    const auto differing = [&] {
        const auto a = picture(kGoalText), b = picture(kHintNotice);
        size_t count = 0;
        for (size_t n = 0; n < a.size(); ++n) count += a[n] != b[n];
        return count;
    };
    // This check gives the next one its meaning: a count of 0 with the list open proves something
    // only if the method sees the line while the list is closed.
    EXPECT_GT(differing(), 100u) << "closed, the line shows";
    game->list.open = true;
    EXPECT_EQ(differing(), 0u) << "open, nothing of it shows";
}

// A folder of puzzle files "pNN.vum" (one cube, titled "Puzzle NN") and a game on the first.
struct PuzzleFolder {
    // The path depends on the process id alone, so two of these objects in one test share a
    // directory, and the second empties and rewrites it. The host is declared before the game
    // because the game is built from it.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vumo_folder_" + std::to_string(getpid()));
    RecordingHost host;
    std::unique_ptr<Game> game = BareGame(host, false);
    FaceLibrary library;

    explicit PuzzleFolder(int count) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string cube = "1,1,1";
        // Adds the six sides of the cube. Each names the face "sq", which the library parsed below
        // has to contain.
        for (int side = 0; side < 6; ++side) cube += ",sq,FF0000,00FF00";
        for (int n = 0; n < count; ++n) {
            std::ofstream(Path(n), std::ios::binary)
                << "spielraumgroesse,4\r\ngrundsteine,0\r\nspielsteine,1\r\nP,1\r\n"
                << cube << "\r\nloesung,1\r\nP,1\r\n1,1,1\r\ntitel,Puzzle " << Name(n) << "\r\n";
        }
        // The library must be filled and attached before StartScene loads the first file. The game
        // keeps a pointer to this member, so the library has to stay where it is.
        ParseFaceLibrary(library, "sq,0\r\n");
        game->library = &library;
        StartScene(*game, Path(0));
    }
    ~PuzzleFolder() { std::filesystem::remove_all(dir); }
    // The leading zero makes the order by name the order by number up to 99: "p09" comes before
    // "p10". The list tests rely on row n being puzzle n.
    static std::string Name(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    std::string Path(int n) const { return (dir / ("p" + Name(n) + ".vum")).string(); }
    // The status line and the list as drawn over a black buffer.
    std::vector<uint16_t> Picture() const {
        std::vector<uint16_t> buffer(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
        DrawStatusAndList(*game, ImageView(buffer, kBufferWidth, kBufferHeight));
        return buffer;
    }
};

// The pixels where two pictures differ.
std::vector<std::pair<int32_t, int32_t>> Differing(const std::vector<uint16_t>& a,
                                                   const std::vector<uint16_t>& b) {
    std::vector<std::pair<int32_t, int32_t>> at;
    // Both pictures must have the same size, as the index runs over the first one only. Pixels lie
    // row by row, so index kBufferWidth + 3 is x = 3, y = 1.
    for (size_t n = 0; n < a.size(); ++n) {
        if (a[n] != b[n]) {
            at.emplace_back(static_cast<int32_t>(n % kBufferWidth),
                            static_cast<int32_t>(n / kBufferWidth));
        }
    }
    return at;
}

// More puzzles than the list shows at once: whichever row Down or Up reaches shows (its row is
// drawn in the picture, within the view window), and Enter plays the row chosen.
TEST(PuzzleList, EveryRowChosenShowsAndEnterPlaysIt) {
    constexpr int kCount = 42;
    PuzzleFolder folder(kCount);
    Game& game = *folder.game;
    // The chosen row's text, painted or not: where the two pictures differ is where it shows.
    const auto expectChosenRowShows = [&] {
        const std::vector<uint16_t> shown = folder.Picture();
        const TextMask row = game.list.rows[game.list.selected];
        // Emptying the row's text and drawing again leaves the rest of the picture alone, so the
        // pixels that change are exactly those of the chosen row. A row scrolled out of sight
        // would change none.
        game.list.rows[game.list.selected] = TextMask{};
        const auto rowPixels = Differing(shown, folder.Picture());
        // The row is put back before the checks, because a failing ASSERT leaves the lambda at
        // once and would otherwise leave the list with an empty row.
        game.list.rows[game.list.selected] = row;
        ASSERT_GT(rowPixels.size(), 50u) << "row " << game.list.selected << " is out of sight";
        for (const auto& [x, y] : rowPixels) {
            ASSERT_TRUE(x >= kViewLeft && x < kViewRight && y >= kViewTop && y < kViewBottom)
                << x << "," << y;
        }
    };
    GameKeyDown(game, 9, KeyId::kTab);
    ASSERT_TRUE(game.list.open);
    ASSERT_EQ(game.list.files.size(), static_cast<size_t>(kCount));
    for (int n = 1; n < kCount; ++n) {
        GameKeyDown(game, 0, KeyId::kDown);
        ASSERT_EQ(game.list.selected, static_cast<size_t>(n));
        expectChosenRowShows();
    }
    GameKeyDown(game, 13, KeyId::kReturn);
    EXPECT_FALSE(game.list.open);
    EXPECT_EQ(game.puzzle.scenePath, folder.Path(kCount - 1));
    // Opened again on the last puzzle, and back up to one just past the first page.
    GameKeyDown(game, 9, KeyId::kTab);
    // The list opens on the puzzle being played, here the last one, so the way up starts from row
    // 41.
    ASSERT_EQ(game.list.selected, static_cast<size_t>(kCount - 1));
    // From row 41 the loop presses Up eighteen times, once for each n from 40 down to 23, and
    // stops on the row that Enter then plays.
    for (int n = kCount - 2; n >= 23; --n) {
        GameKeyDown(game, 0, KeyId::kUp);
        expectChosenRowShows();
    }
    GameKeyDown(game, 13, KeyId::kReturn);
    EXPECT_EQ(game.puzzle.scenePath, folder.Path(23));
}

// A notice ("Hint: ...") belongs to the puzzle it was shown on: Page Down starts the next one with
// the status line a fresh start on it shows.
TEST(Game, ANoticeStaysWithItsPuzzleWhenPageDownPlaysTheNext) {
    PuzzleFolder folder(2);
    GameKeyDown(*folder.game, kHintKey, KeyId::kCharacter);
    ASSERT_EQ(folder.game->puzzle.notice, kHintNotice);
    GameKeyDown(*folder.game, 0, KeyId::kPageDown);
    ASSERT_EQ(folder.game->puzzle.scenePath, folder.Path(1));
    EXPECT_EQ(folder.game->puzzle.notice, "");

    // This second folder rewrites the directory of the first. With the same count the files come
    // out identical, so the paths of the first folder stay valid.
    PuzzleFolder fresh(2);
    StartScene(*fresh.game, fresh.Path(1));
    EXPECT_EQ(StatusLines(*folder.game), StatusLines(*fresh.game));
    EXPECT_EQ(folder.Picture(), fresh.Picture());
}

// Keys typed while the board moves act as the same keys pressed one by one on a board at rest:
// turns about two axes, and moves after turns, end in one pose only in the order typed.
TEST(Game, KeysTypedAheadEndInThePoseOfTheSameKeysPressedAtRest) {
    // The longest string has five keys: one acts and four wait, within the eight that the queue
    // keeps, so no key is lost for lack of room.
    for (const std::string keys : {"r79", "l7r9", "u96d", "f3rr4"}) {
        SCOPED_TRACE(keys);
        RecordingHost host;
        const auto typed = BareGame(host, true), atRest = BareGame(host, true);
        Press(*typed, keys);
        for (int tick = 0; tick < 400; ++tick) GameLogic(*typed);
        for (const char key : keys) {
            Press(*atRest, std::string(1, key));
            // These ticks bring the board to rest before the next key, so nothing ever waits in
            // this game and its pose can serve as the measure.
            for (int tick = 0; tick < 100; ++tick) GameLogic(*atRest);
        }
        // Makes sure that each key really acted. Otherwise two games that ignored the same key
        // would still agree.
        ASSERT_EQ(atRest->puzzle.keysUsed, static_cast<int32_t>(keys.size()));
        EXPECT_EQ(typed->puzzle.keysUsed, atRest->puzzle.keysUsed);
        EXPECT_EQ(typed->puzzle.boardTurn, atRest->puzzle.boardTurn);
        EXPECT_EQ(typed->state.view.boardOffset, atRest->state.view.boardOffset);
    }
}

// The look's keys and drags turn the camera only: nothing a puzzle counts or judges changes, a
// board key waiting its turn still acts, and once the look has arrived the game rests again.
TEST(Game, TheLookTurnsTheCameraAloneAndRestsOnceItHasArrived) {
    RecordingHost host;
    const auto game = BareGame(host, true);
    UpdateStatusLine(*game);
    Press(*game, "rr");  // a move, and one waiting for it
    for (const KeyId key : {KeyId::kLeft, KeyId::kUp, KeyId::kUp}) {
        GameKeyDown(*game, CodeOfKey(key), key);
    }
    GamePointer(*game, {PointerAction::kDown, kPrimaryButton, ButtonBit(kPrimaryButton), 500, 300});
    game->state.redraw = false;
    GamePointer(*game, {PointerAction::kMove, kPrimaryButton, ButtonBit(kPrimaryButton), 520, 300});
    EXPECT_TRUE(game->state.redraw) << "a drag shows at once";
    // No tick has run since the look's keys, so they have not moved the camera yet. The 10 comes
    // from the drag alone: 20 pixels to the right at half a unit each.
    EXPECT_EQ(game->state.view.cameraAngles, (std::array<int32_t, 3>{305, 45 + 10, 0}));
    GamePointer(*game, {PointerAction::kUp, kPrimaryButton, 0, 520, 300});
    GameKeyDown(*game, kFrontViewKey, KeyId::kCharacter);
    EXPECT_EQ(game->puzzle.keysUsed, 1)
        << "only the board's keys count, a waiting one once it acts";
    EXPECT_EQ(game->puzzle.typedAhead.size(), 1u);

    int ticks = 0;
    // The scene has no pieces, so no clock of a hint keeps running and the game can come to a full
    // rest. The limit of one second stops the loop if it never does.
    while (QuietTicks(*game) != kStill && ticks < kTicksPerSecond) {
        GameLogic(*game);
        ++ticks;
    }
    // The waiting move starts when the first one ends, and the turn to the front view fits into
    // the same time, so the look adds no ticks.
    EXPECT_EQ(ticks, 2 * kMoveTicks) << "the moves, each in its time";
    EXPECT_EQ(game->state.view.boardOffset, (std::array<int32_t, 3>{70, 0, 0}));
    EXPECT_EQ(game->state.view.cameraAngles, kFrontCamera);
    EXPECT_EQ(game->puzzle.keysUsed, 2);
    game->state.redraw = false;
    for (int tick = 0; tick < kTicksPerSecond; ++tick) GameLogic(*game);
    EXPECT_FALSE(game->state.redraw) << "a look that has arrived keeps no tick busy";

    // The list covers the view: a drag there turns nothing.
    game->list.open = true;
    game->list.files = {"a.vum"};
    GamePointer(*game, {PointerAction::kDown, kPrimaryButton, ButtonBit(kPrimaryButton), 500, 300});
    // At the rate seen above, 200 pixels would turn the camera by 100, so unchanged angles show
    // that the drag was ignored.
    GamePointer(*game, {PointerAction::kMove, kPrimaryButton, ButtonBit(kPrimaryButton), 700, 300});
    EXPECT_EQ(game->state.view.cameraAngles, kFrontCamera);
}

// Gives each test a directory of its own and eight pixels preset to 0xAAAA. Any pixel or half
// pixel that LoadRawImage does not write keeps that pattern and can be recognised.
class RawImage : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vumo_raw_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        pixels_.assign(8, 0xAAAA);
    }
    // Runs after a failed assertion too, so the directory goes away in either case.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& bytes) {
        const auto path = (dir_ / "image.dat").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
    std::vector<uint16_t> pixels_;
};

TEST_F(RawImage, ShortFileFillsWhatItHasLittleEndianAndLeavesTheRest) {
    // 1F 00 is pure blue, 00 F8 pure red; an odd last byte sets only the low half of its pixel.
    LoadRawImage(Write(std::string("\x1F\x00\x00\xF8\x34", 5)), pixels_, 16);
    EXPECT_EQ(pixels_[0], 0x001F);
    EXPECT_EQ(pixels_[1], 0xF800);
    // The last byte 34 replaces the low half, and AA in the high half is left from the preset.
    EXPECT_EQ(pixels_[2], 0xAA34);
    for (size_t i = 3; i < 8; ++i) EXPECT_EQ(pixels_[i], 0xAAAA) << i;
}

TEST_F(RawImage, LongFileReadsOnlyTheImageSize) {
    std::string bytes(20, '\x11');
    // This is the first byte past the four that are wanted. If it were read, it would show as 22
    // in the low half of the third pixel.
    bytes[4] = '\x22';
    LoadRawImage(Write(bytes), pixels_, 4);  // two pixels wanted of the eight there are
    EXPECT_EQ(pixels_[0], 0x1111);
    EXPECT_EQ(pixels_[1], 0x1111);
    EXPECT_EQ(pixels_[2], 0xAAAA);
}

// The error must be an InOutError whose message contains the file's name. Another exception type
// is not caught here and fails the test as well.
TEST_F(RawImage, MissingFileIsAnInputOutputErrorNamingTheFile) {
    try {
        LoadRawImage((dir_ / "sterne.dat").string(), pixels_, 16);
        FAIL() << "no error";
    } catch (const InOutError& e) {
        EXPECT_NE(std::string(e.what()).find("sterne.dat"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vumo
