#pragma once
// Puzzle play a player can read, in scenes with a solution block only (a scene without one plays
// and draws as it always did): keys typed ahead of a running move or turn, the status line with
// the goal, and the solved puzzles kept between runs.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/framework/text_mask.h"
#include "game/progress.h"
#include "render/image_view.h"
#include "render/screen_layout.h"

namespace vumo {

struct Game;

// The most keys kept while the board moves or turns; more are dropped as before.
inline constexpr size_t kMaxTypedAhead = 8;

inline constexpr const char* kGoalText =
    "Slide and turn the board until the piece glows, then press Space";

struct PlayStatus {
    std::deque<uint32_t> typedAhead;  // character codes, oldest first
    int32_t par = 0;                  // keys of SolvePuzzle; 0 when it finds none
    uint64_t hash = 0;                // ContentHash of the puzzle file
    int32_t number = 0;               // the puzzle's place in its folder, from 1; 0 unknown
    int32_t count = 0;                // the puzzles of its folder
    bool goalShown = false;           // the goal line stands until the first key acts
    std::vector<std::string> seen;    // puzzles shown in this run (the goal shows once)
    bool solveRecorded = false;       // this solve is in progress already

    std::vector<std::string> lines;  // what the status line says now
    std::vector<TextMask> masks;     // lines rendered

    std::optional<std::filesystem::path> progressPath;  // none: progress is not kept
    Progress progress;
    bool saveFailed = false;  // said once on standard error
};

// The scene has a solution block: everything here applies.
bool HasSolutionBlock(const Game& game);

// Progress from ProgressPath, once at the start; a warning goes to standard error.
void LoadPlayProgress(Game& game, bool headless);

// A puzzle was loaded: counts, par, typed keys and the goal start afresh.
void PuzzleStarted(Game& game);

// Keeps a board key that comes while the board moves or turns (scenes with a block only). True
// when kept or dropped for lack of room: the caller does nothing more with it.
bool TypeAhead(Game& game, uint32_t code);
// The next kept key, once nothing moves or turns; none when none is kept or the board is busy.
std::optional<uint32_t> NextTypedKey(Game& game);

// A key acted: keysUsed counts it.
void CountKey(Game& game);

// When the puzzle has just come to be solved: records the solve and saves the progress.
void NoteSolve(Game& game);

// The status line's text for the game as it stands; empty without a solution block.
std::vector<std::string> StatusLines(const Game& game);
// Renders the status line again when its text changed, and asks for a redraw then.
void UpdateStatusLine(Game& game);
// Paints the status line into the render buffer.
void DrawStatusLine(const Game& game, ImageView renderBuffer);

// The headless "stats" fields: "keys=K par=P hints=H".
std::string StatusStats(const Game& game);

}  // namespace vumo
