#include "game/play_status.h"

#include <algorithm>

#include "game/animation.h"
#include "game/game.h"
#include "game/par.h"
#include "game/puzzle_list.h"
#include "game/puzzle_play.h"
#include "game/text_paint.h"
#include "model/text_fields.h"
#include "platform/platform.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

constexpr int kStatusPoints = 12;
constexpr uint16_t kStatusColour = 0xFFFF;

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

bool HasSolutionBlock(const Game& game) {
    return game.scene.solution.has_value();
}

void LoadPlayProgress(Game& game, const std::optional<std::filesystem::path>& path) {
    PlayStatus& status = game.status;
    status.progressPath = path;
    if (!status.progressPath) return;
    FetchKeptFile(*status.progressPath);
    const bool kept = ProgressNotKept(*status.progressPath).empty();
    const Result<Progress> loaded = LoadProgress(*status.progressPath);
    status.progress = loaded.ValueOr(Progress{});
    status.fileWarnings = status.progress.deadEndWarnings;
    if (!loaded) {
        game.host.Warn(loaded.Error().message);
        // The unreadable file LoadProgress put aside (the newest is "<path>.bad") is kept as the
        // progress is: in the browser it would otherwise be gone with the page.
        const std::filesystem::path aside = BadPath(*status.progressPath);
        std::error_code ec;
        if (std::filesystem::is_regular_file(aside, ec)) KeepFile(aside);
    }
    if (!kept) status.progressPath.reset();
}

namespace {

// The record of the puzzle played now; none when it was never solved.
const PuzzleRecord* RecordOfPuzzle(const Game& game) {
    return FindRecord(game.status.progress, FileName(game.puzzle.scenePath), game.puzzle.hash);
}

// The keys that wait their turn while the board moves: everything that acts on the puzzle, so
// that keys typed quickly act in the order they were typed.
bool WaitsItsTurn(uint32_t code) {
    const PlayKey* key = FindPlayKey(code);
    return key != nullptr && key->waitsItsTurn;
}

}  // namespace

std::optional<std::string> ReadPuzzleForHash(const std::string& path) {
    // The size first, so that a large file is not read at all.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxPuzzleHashBytes) return std::nullopt;
    Result<std::string> bytes = ReadFilePrefix(path, kMaxPuzzleHashBytes + 1);
    if (!bytes || bytes->size() > kMaxPuzzleHashBytes) return std::nullopt;  // or it grew meanwhile
    return std::move(*bytes);
}

std::string FirstUnsolvedPuzzle(const Progress& progress, const std::string& folder) {
    // Nothing solved yet: the first puzzle, as ever.
    if (progress.solved.empty()) return kDefaultSceneFile;
    for (const std::string& name : PuzzleFiles(folder)) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        const std::optional<std::string> bytes = ReadPuzzleForHash(path);
        if (!bytes) continue;
        if (FindRecord(progress, name, ContentHash(*bytes)) == nullptr) {
            return folder == "." ? name : path;
        }
    }
    return kDefaultSceneFile;
}

void PuzzleStarted(Game& game) {
    PuzzleSession& puzzle = game.puzzle;
    if (HasSolutionBlock(game)) {
        // The solver and the hash run once a version of the file, not at every start.
        PuzzleFileFacts& facts = PuzzleFacts(game.puzzleFacts, puzzle.scenePath);
        if (!facts.par) facts.par = PuzzlePar(game.scene);
        puzzle.par = *facts.par;
        if (facts.hash) {
            puzzle.hash = *facts.hash;
        } else {
            // Larger than the list reads: hashed whole, as the load read it whole.
            if (const Result<std::string> bytes = ReadFileText(puzzle.scenePath))
                puzzle.hash = ContentHash(*bytes);
        }
        const std::filesystem::path path(puzzle.scenePath);
        const std::vector<std::string>& names =
            CachedPuzzleFiles(game.puzzleFolders, path.parent_path().string());
        const auto at = std::find(names.begin(), names.end(), path.filename().string());
        if (at != names.end()) {
            puzzle.number = static_cast<int32_t>(at - names.begin()) + 1;
            puzzle.count = static_cast<int32_t>(names.size());
        }
        const std::string name = path.filename().string();
        std::vector<std::string>& seen = game.status.seen;
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
            seen.push_back(name);
            puzzle.goalShown = true;
        }
    }
    UpdateStatusLine(game);
}

bool TypeAhead(Game& game, uint32_t code) {
    if (!HasSolutionBlock(game) || !WaitsItsTurn(code)) return false;
    PuzzleSession& puzzle = game.puzzle;
    if (!Animating(game.state) && puzzle.typedAhead.empty()) return false;
    if (puzzle.typedAhead.size() < kMaxTypedAhead) puzzle.typedAhead.push_back(code);
    return true;
}

std::optional<uint32_t> NextTypedKey(Game& game) {
    PuzzleSession& puzzle = game.puzzle;
    if (puzzle.typedAhead.empty() || Animating(game.state)) return std::nullopt;
    const uint32_t code = puzzle.typedAhead.front();
    puzzle.typedAhead.pop_front();
    return code;
}

void CountKey(Game& game) {
    ++game.puzzle.keysUsed;
    game.puzzle.goalShown = false;
}

void CountHint(Game& game) {
    int32_t& most = game.status.hintsThisRun[game.puzzle.scenePath];
    most = std::max(most, ++game.puzzle.hintsUsed);
}

namespace {

std::string SaveWith(Game& game, const std::optional<PuzzleRecord>& justSolved) {
    PlayStatus& status = game.status;
    if (!status.progressPath) return {};
    // Another tab of the page may have saved since: the save starts from the newest file.
    FetchKeptFile(*status.progressPath);
    SaveChoices choices{justSolved, status.progress.deadEndWarnings != status.fileWarnings};
    const Result<void> saved = SaveProgress(*status.progressPath, status.progress, choices);
    if (!saved) {
        const std::string& error = saved.Error().message;
        if (!status.saveFailed) game.host.Warn("vumo: the progress could not be saved: " + error);
        status.saveFailed = true;
        return error;
    }
    status.fileWarnings = status.progress.deadEndWarnings;
    return {};
}

}  // namespace

std::string SavePlayProgress(Game& game) {
    return SaveWith(game, std::nullopt);
}

void NoteSolve(Game& game) {
    PuzzleSession& puzzle = game.puzzle;
    if (!PuzzleSolved(game)) {
        puzzle.solveRecorded = false;
        return;
    }
    if (puzzle.solveRecorded) return;
    puzzle.solveRecorded = true;
    // Hints taken in an earlier start of this puzzle in this run count too.
    const auto run = game.status.hintsThisRun.find(puzzle.scenePath);
    const int32_t hints = run == game.status.hintsThisRun.end()
                              ? puzzle.hintsUsed
                              : std::max(puzzle.hintsUsed, run->second);
    const PuzzleRecord solved{FileName(puzzle.scenePath), puzzle.hash, puzzle.keysUsed, hints};
    RecordSolve(game.status.progress, solved.name, solved.hash, solved.fewestKeys,
                solved.fewestHints);
    const std::string error = SaveWith(game, solved);
    if (error.empty()) return;
    // The error is "what: reason"; the status line has room for the reason.
    const size_t colon = error.rfind(": ");
    ShowNotice(game, "Not kept: " + (colon == std::string::npos ? error : error.substr(colon + 2)),
               kNotKeptNoticeTicks);
}

std::vector<std::string> StatusLines(const Game& game) {
    if (!HasSolutionBlock(game)) return {};
    const PuzzleSession& puzzle = game.puzzle;
    std::string title = game.scene.title ? *game.scene.title : FileName(puzzle.scenePath);
    if (puzzle.number > 0) {
        title += "   " + std::to_string(puzzle.number) + " / " + std::to_string(puzzle.count);
    }
    if (const PuzzleRecord* record = RecordOfPuzzle(game)) {
        title += "   solved, best " + std::to_string(record->fewestKeys) + " keys";
    }
    std::string counts = "set " + std::to_string(puzzle.setPieces.size()) + " of " +
                         std::to_string(PieceCount(game.scene)) + "   keys " +
                         std::to_string(puzzle.keysUsed);
    if (puzzle.par > 0) counts += ", par " + std::to_string(puzzle.par);
    counts += "   hints " + std::to_string(puzzle.hintsUsed);
    counts += game.status.progress.deadEndWarnings ? "   warning on (a)" : "   warning off (a)";
    std::vector<std::string> lines{title, counts};
    // The third line: what matters most now.
    if (puzzle.noticeTicks > 0 && !puzzle.notice.empty()) {
        lines.push_back(puzzle.notice);
    } else if (PuzzleSolved(game)) {
        lines.push_back(kSolvedNextText);
    } else if (puzzle.deadEnd) {
        lines.push_back(kNoPackingNotice);
    } else if (HintSuggested(game)) {
        lines.push_back(kSuggestHintText);
    } else if (puzzle.goalShown) {
        lines.push_back(kGoalText);
    }
    return lines;
}

void UpdateStatusLine(Game& game) {
    std::vector<std::string> lines = StatusLines(game);
    PlayStatus& status = game.status;
    if (lines == status.lines) return;
    status.lines = std::move(lines);
    status.masks.clear();
    for (const std::string& line : status.lines) {
        status.masks.push_back(RenderTextMask(game.fonts, line, kStatusPoints));
    }
    game.state.redraw = true;
}

void DrawStatusLine(const Game& game, ImageView renderBuffer) {
    const PlayStatus& status = game.status;
    const PaintArea area{kViewLeft, kViewTop, kViewRight, kStatusBottom};
    for (size_t n = 0; n < status.masks.size(); ++n) {
        // The third line is the goal or a notice; the first two are the puzzle's state.
        const uint16_t colour = n == 2 ? kGold : kStatusColour;
        PaintShadowedText(renderBuffer, area, status.masks[n], kStatusLeft,
                          kStatusTop + static_cast<int32_t>(n) * kStatusLineHeight, colour);
    }
}

std::string StatusStats(const Game& game) {
    const PuzzleSession& puzzle = game.puzzle;
    return "keys=" + std::to_string(puzzle.keysUsed) + " par=" + std::to_string(puzzle.par) +
           " hints=" + std::to_string(puzzle.hintsUsed);
}

}  // namespace vumo
