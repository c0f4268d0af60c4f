#pragma once
// Puzzle play on top of the board's moves and turns: the fit of the current piece, setting and
// taking back pieces, the solved puzzle, and switching to the other puzzles of the folder.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/animation.h"
#include "model/face_library.h"
#include "model/model.h"
#include "model/result.h"
#include "platform/text_mask.h"
#include "puzzle/board_keys.h"
#include "puzzle/board_set.h"
#include "render/image_view.h"
#include "render/piece_marks.h"

namespace vumo {

struct Game;

// Keys of puzzle play beside Space and Backspace (puzzle/board_keys.h): character codes; Page
// Down, Page Up and F2 come as their KeyId.
inline constexpr uint32_t kHintKey = 'h';

inline constexpr uint32_t kDeadEndWarningKey = 'a';  // the dead-end warning on and off

// What a character key does in play.
enum class KeyAction {
    kBoard,           // a turn or move key of the board (puzzle/board_keys.h)
    kNextPiece,       // "n"
    kSetPiece,        // Space
    kTakeBack,        // Backspace
    kHint,            // "h"
    kDeadEndWarning,  // "a", in scenes with a solution block
    kQuit,            // Escape
};

// One row of the game's key table: the key's character code, what it does, whether acting on the
// puzzle it counts as one of the puzzle's keys (a refused or empty press never counts), and
// whether one typed while the board moves waits its turn (TypeAhead).
struct PlayKey {
    uint32_t code;
    KeyAction action;
    bool counts;
    bool waitsItsTurn;
};

// The board's twelve keys share one row.
inline constexpr PlayKey kBoardPlayKey{0, KeyAction::kBoard, true, true};
inline constexpr PlayKey kPlayKeys[] = {
    {static_cast<unsigned char>(kSetKey), KeyAction::kSetPiece, true, true},
    {static_cast<unsigned char>(kNextKey), KeyAction::kNextPiece, true, true},
    {kTakeBackKey, KeyAction::kTakeBack, true, true},
    {kHintKey, KeyAction::kHint, false, true},
    {kDeadEndWarningKey, KeyAction::kDeadEndWarning, false, false},
    {kEscapeKey, KeyAction::kQuit, false, false},
};

// The row of a character code; none for a key that play ignores.
constexpr const PlayKey* FindPlayKey(uint32_t code) {
    if (FindBoardKey(code) != nullptr) return &kBoardPlayKey;
    for (const PlayKey& key : kPlayKeys) {
        if (key.code == code) return &key;
    }
    return nullptr;
}

// Logic ticks (60 a second) of what puzzle play shows for a while.
inline constexpr int32_t kFlashTicks = 20;          // a refused piece flashes: a third of a second
inline constexpr int32_t kFlashPhase = 5;           // on and off in turns of this many ticks
inline constexpr int32_t kNoticeTicks = 180;        // a notice stays three seconds
inline constexpr int32_t kRefusalNoticeTicks = 60;  // why Space was refused: a second
// No fit for half a minute, and the player has paused for ten seconds: the status suggests "h".
inline constexpr int32_t kSuggestHintTicks = 30 * 60;
inline constexpr int32_t kSuggestPauseTicks = 10 * 60;
// The placements a packing search on a key may try. The search runs between two frames, so the
// bound keeps it well inside one frame at 60 Hz on any puzzle: the campaign's hardest needs 131,
// and a placement costs about a microsecond. It bounds work, not time, so that a busy machine
// gets the same answers.
inline constexpr uint64_t kPackingSearchNodes = 4000;
// The cube look-ups building the placements of that search may make: the campaign's largest
// needs about 4,000, and a look-up costs some 35 ns, so the build stays within a few
// milliseconds on a puzzle of any size (64 pieces of 59 cubes would take over a second).
inline constexpr uint64_t kPackingBuildLookups = 50'000;

inline constexpr const char* kHintNotice = "Hint: the piece goes where the cells are marked";
inline constexpr const char* kNoPackingNotice = "No packing is left: Backspace takes a piece back";
// The search gave up (its bound ran out, or the puzzle is beyond its limits): there may be one.
inline constexpr const char* kNoHintNotice = "No hint found: the search gave up";
inline constexpr const char* kNoFitNotice = "Space: the piece does not fit here";
inline constexpr const char* kSuggestHintText = "Stuck? Press h for a hint";
inline constexpr const char* kWarningsOnNotice =
    "Dead-end warning on: a fit that leaves no packing is marked";
inline constexpr const char* kWarningsOffNotice = "Dead-end warning off";
inline constexpr const char* kSolvedNextText =
    "Page Down: the next puzzle   F2: play this one again";

// A move or a turn runs.
bool Animating(const GameState& state);
// The pieces of the scene.
int32_t PieceCount(const Scene& scene);

// Follows the "n" order (scene.pieces, wrapping) from the piece after `from` and returns the
// first piece that is not set; `from` itself comes last. None when every piece is set.
TStein* NextUnsetPiece(const Scene& scene, const TStein* from, const std::deque<SetPiece>& set);

// The *.vum files of the folder, sorted by name.
std::vector<std::string> PuzzleFiles(const std::string& folder);
// The file `step` places away from `current` (a file name) in the sorted names, wrapping around;
// a current name that is not among them counts as lying between its sorted neighbours. Empty
// when names is empty.
std::string NeighbourFile(const std::vector<std::string>& names, const std::string& current,
                          int step);

// The cells the set pieces take, in the board's own frame.
std::vector<GridCell> TakenCells(const std::deque<SetPiece>& set);

// The piece fits now: a current piece, no move and no turn running, and every cube on a region
// cell no set piece takes (FitInRegion): any packing that fills the region solves. Updates
// game.puzzle.fits and the piece's look, asks for a redraw when it changes, and plays the chime
// when the piece has just come to fit.
void UpdateFit(Game& game);

// Space: sets the current piece when it fits (fanfare and "Solved!" when it was the last one),
// else plays the low sound and, in a scene with a solution block, flashes the piece and says
// why. True when the piece was set.
bool SetCurrentPiece(Game& game);
// Backspace: takes the last set piece out again and makes it current. False when none is set.
bool TakeBackPiece(Game& game);

// "h" (scenes with a solution block): searches a packing of the free region cells with the pieces
// not set and marks the current piece's cells in it, or tells that none is left. While the marks
// of the current piece stand, the key does nothing more.
void ShowHint(Game& game);
// A key changed the puzzle (a move, a turn, a piece set, taken back or made current): the hint's
// marks go.
void PuzzleChanged(Game& game);

// A passing line in the status line for `ticks` logic ticks.
void ShowNotice(Game& game, const std::string& text, int32_t ticks);

// One logic tick of the flash, the notice and the clock towards the hint's suggestion; asks for
// a redraw when what they show changes.
void AdvancePuzzleTimers(Game& game);
// The piece has not fitted for kSuggestHintTicks, no key came for kSuggestPauseTicks and no
// hint shows: the status suggests one.
bool HintSuggested(const Game& game);

// A move key may start: a turn always, a move only when it keeps the region's cells in the view
// window as seen from the front view, or brings more of them back into it.
bool MoveKeepsRegionInView(const Game& game, const BoardKey& key);

// A refused piece's flash shows in the first of each two phases.
bool FlashShows(int32_t flashTicks);

// A count of ticks that never runs out: nothing is due.
inline constexpr int32_t kStill = INT32_MAX;
// The logic ticks from now in which the flash, the hint's glow and the notice only count down:
// the tick after them changes what shows or ends a count. kStill when none of them runs.
// withReminder: the clocks towards the hint's suggestion count too; without them the ticks tell
// when what shows now next changes.
int32_t QuietTimerTicks(const Game& game, bool withReminder = true);

// How the frame marks the current piece: nothing without a solution block; else its outline
// over everything, each cube's look by where it lands (kFits for every cube of a piece that
// fits), the flash and the hint's glow.
PieceMarks PuzzleMarks(const Game& game);

// Why a puzzle file did not load: the message its error box shows, and whether the section
// keyword was missing ("grundsteine expected"), the one failure a game starting on the file runs
// on after.
struct PuzzleLoadFailure {
    std::string message;
    bool keywordMissing = false;
};

// Loads the puzzle file at path into scene (a fresh one): the one place where the errors of
// loading a puzzle are caught, for the start, F2, Page Down / Up and the list's Enter alike.
Result<void, PuzzleLoadFailure> LoadPuzzle(Scene& scene, const FaceLibrary& library,
                                           const std::string& path);

// The loaded scene's puzzle from its start: a fresh session, the board at rest in its first
// pose, the first piece current.
void BeginPuzzle(Game& game, std::string path);
// Loads the file into a fresh scene and, only when that succeeds, plays it from its start. A
// file that fails shows its error box and the game stays on its puzzle. False then.
bool SwitchScene(Game& game, const std::string& path);
// Page Down (step 1) / Page Up (step -1): the neighbouring puzzle in the folder, counted from
// the file tried last (a broken one is passed over on the next press).
void SwitchToNeighbour(Game& game, int step);

// The game's part of the headless "stats" line.
std::string PuzzleStats(const Game& game);

// Every piece of a scene with a solution block is set.
bool PuzzleSolved(const Game& game);

// The banner's text, rendered in DejaVu Sans Bold (empty without the font).
TextMask SolvedText(Fonts& fonts);
// "Solved!" over the view window of the 1000x800 render buffer. Nothing without a font.
void DrawSolvedBanner(ImageView renderBuffer, const TextMask& text);

}  // namespace vumo
