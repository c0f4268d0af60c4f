#pragma once
// Puzzle play a player can read, in scenes with a solution block only (a scene without one plays
// and draws as it always did): keys typed ahead of a running move or turn, the status line with
// the goal, and the solved puzzles kept between runs.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/progress.h"
#include "platform/text_mask.h"
#include "render/image_view.h"
#include "render/screen_layout.h"

namespace vumo {

struct Game;

// The most keys kept while the board moves or turns; more are dropped as before.
inline constexpr size_t kMaxTypedAhead = 8;

inline constexpr const char* kGoalText =
    "Slide and turn the board until the piece turns solid, then press Space";

// What puzzle play keeps over the whole run, beside the puzzle played now.
struct PlayStatus {
    std::vector<std::string> seen;  // puzzles shown in this run (the goal shows once)
    // The most hints one session of a puzzle used in this run, by its file: starting over (F2,
    // or Page Down and back) makes a fresh session, but a solve still counts those hints.
    std::map<std::string, int32_t> hintsThisRun;

    std::vector<std::string> lines;  // what the status line says now
    std::vector<TextMask> masks;     // lines rendered

    std::optional<std::filesystem::path> progressPath;  // none: progress is not kept
    Progress progress;
    bool fileWarnings = true;  // the dead-end warning as the file held it at the last load or save
    bool saveFailed = false;   // said once through the host's warnings
};

// The scene has a solution block: everything here applies.
bool HasSolutionBlock(const Game& game);

// Progress from path (ProgressPath; none keeps no progress), once at the start; a failure to read
// it is a warning to the host. A path that cannot keep progress (ProgressNotKept) is dropped: play
// goes on without.
void LoadPlayProgress(Game& game, const std::optional<std::filesystem::path>& path);

// The largest puzzle file read for its content hash, when choosing where to start and for the
// puzzle list: a larger one is not read and counts as never solved (no puzzle of ours comes near
// it).
inline constexpr size_t kMaxPuzzleHashBytes = size_t{1} << 20;

// The content of the puzzle file at path for its hash; none when it cannot be read or holds more
// than kMaxPuzzleHashBytes.
std::optional<std::string> ReadPuzzleForHash(const std::string& path);

// Where a game without a named scene starts: the first puzzle of the folder (by name) that the
// progress does not hold as solved, of those ReadPuzzleForHash reads; "scene001.vum" while nothing
// is solved or everything is.
std::string FirstUnsolvedPuzzle(const Progress& progress, const std::string& folder);

// A puzzle was loaded into its fresh session: its par, hash and place in the folder, and the
// goal line the first time it shows in this run.
void PuzzleStarted(Game& game);

// Keeps a key of the puzzle (a move, a turn, Space, "n", Backspace, "h") that comes while the
// board moves or turns or other keys wait (scenes with a block only), to act in its turn. True
// when kept or dropped for lack of room: the caller does nothing more with it.
bool TypeAhead(Game& game, uint32_t code);
// The next kept key, once nothing moves or turns; none when none is kept or the board is busy.
std::optional<uint32_t> NextTypedKey(Game& game);

// A key acted: keysUsed counts it.
void CountKey(Game& game);
// A hint was shown: hintsUsed counts it, and the run keeps it for the puzzle.
void CountHint(Game& game);

// A solve that could not be saved says so on the status line ("Not kept: REASON") this long,
// beside "Solved!".
inline constexpr int32_t kNotKeptNoticeTicks = 10 * 60;

// When the puzzle has just come to be solved: records the solve and saves the progress; a
// failed save shows a notice.
void NoteSolve(Game& game);
// Writes the progress where it is kept, merged with what other games kept meanwhile (the game's
// progress takes the result, see SaveProgress). A failure is said once as the host's warning and
// returned ("what: reason"); empty when saved or not kept.
std::string SavePlayProgress(Game& game);

// The status line's text for the game as it stands; empty without a solution block.
std::vector<std::string> StatusLines(const Game& game);
// Renders the status line again when its text changed, and asks for a redraw then.
void UpdateStatusLine(Game& game);
// Paints the status line into the render buffer.
void DrawStatusLine(const Game& game, ImageView renderBuffer);

// The headless "stats" fields: "keys=K par=P hints=H".
std::string StatusStats(const Game& game);

}  // namespace vumo
