#include "game/play_status.h"

#include <algorithm>
#include <cstdio>

#include "game/animation.h"
#include "game/game.h"
#include "game/par.h"
#include "game/puzzle_play.h"
#include "game/text_paint.h"
#include "geometry/text_fields.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

constexpr int kStatusPoints = 12;
constexpr uint16_t kStatusColour = 0xFFFF;
constexpr uint16_t kGoalColour = (31u << 11) | (54u << 5) | 6u;  // the banner's gold

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Standard error is the only place left to tell; a failed write there has nowhere to go.
void Warn(const std::string& text) {
    std::fputs((text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool HasSolutionBlock(const Game& game) {
    return game.scene.solution.has_value();
}

void LoadPlayProgress(Game& game, bool headless) {
    PlayStatus& status = game.status;
    status.progressPath = ProgressPath(headless);
    if (!status.progressPath) return;
    std::string warning;
    status.progress = LoadProgress(*status.progressPath, warning);
    if (!warning.empty()) Warn(warning);
}

void PuzzleStarted(Game& game) {
    PlayStatus& status = game.status;
    game.keysUsed = 0;
    game.hintsUsed = 0;
    status.typedAhead.clear();
    status.solveRecorded = false;
    status.par = 0;
    status.hash = 0;
    status.number = status.count = 0;
    status.goalShown = false;
    if (HasSolutionBlock(game)) {
        status.par = PuzzlePar(game.scene);
        std::string bytes, reason;
        if (ReadFileText(game.scenePath, bytes, reason)) status.hash = ContentHash(bytes);
        const std::filesystem::path path(game.scenePath);
        const std::vector<std::string> names = PuzzleFiles(path.parent_path().string());
        const auto at = std::find(names.begin(), names.end(), path.filename().string());
        if (at != names.end()) {
            status.number = static_cast<int32_t>(at - names.begin()) + 1;
            status.count = static_cast<int32_t>(names.size());
        }
        const std::string name = path.filename().string();
        if (std::find(status.seen.begin(), status.seen.end(), name) == status.seen.end()) {
            status.seen.push_back(name);
            status.goalShown = true;
        }
    }
    UpdateStatusLine(game);
}

bool TypeAhead(Game& game, uint32_t code) {
    if (!HasSolutionBlock(game) || !IsBoardKey(code)) return false;
    PlayStatus& status = game.status;
    if (!Animating(game.state) && status.typedAhead.empty()) return false;
    if (status.typedAhead.size() < kMaxTypedAhead) status.typedAhead.push_back(code);
    return true;
}

std::optional<uint32_t> NextTypedKey(Game& game) {
    PlayStatus& status = game.status;
    if (status.typedAhead.empty() || Animating(game.state)) return std::nullopt;
    const uint32_t code = status.typedAhead.front();
    status.typedAhead.pop_front();
    return code;
}

void CountKey(Game& game) {
    ++game.keysUsed;
    game.status.goalShown = false;
}

void NoteSolve(Game& game) {
    PlayStatus& status = game.status;
    if (!PuzzleSolved(game)) {
        status.solveRecorded = false;
        return;
    }
    if (status.solveRecorded) return;
    status.solveRecorded = true;
    RecordSolve(status.progress, FileName(game.scenePath), status.hash, game.keysUsed,
                game.hintsUsed);
    if (!status.progressPath) return;
    std::string error;
    if (!SaveProgress(*status.progressPath, status.progress, error) && !status.saveFailed) {
        status.saveFailed = true;
        Warn("vumo: the progress could not be saved: " + error);
    }
}

std::vector<std::string> StatusLines(const Game& game) {
    if (!HasSolutionBlock(game)) return {};
    const PlayStatus& status = game.status;
    std::string title = game.scene.title ? *game.scene.title : FileName(game.scenePath);
    if (status.number > 0) {
        title += "   " + std::to_string(status.number) + " / " + std::to_string(status.count);
    }
    std::string counts = "set " + std::to_string(game.setPieces.size()) + " of " +
                         std::to_string(PieceCount(game.scene)) + "   keys " +
                         std::to_string(game.keysUsed);
    if (status.par > 0) counts += ", par " + std::to_string(status.par);
    counts += "   hints " + std::to_string(game.hintsUsed);
    std::vector<std::string> lines{title, counts};
    if (game.noticeTicks > 0 && !game.notice.empty()) {
        lines.push_back(game.notice);
    } else if (status.goalShown) {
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
        status.masks.push_back(RenderTextMask(line, kStatusPoints));
    }
    game.state.redraw = true;
}

void DrawStatusLine(const Game& game, ImageView renderBuffer) {
    const PlayStatus& status = game.status;
    const PaintArea area{kViewLeft, kViewTop, kViewRight, kStatusBottom};
    for (size_t n = 0; n < status.masks.size(); ++n) {
        // The third line is the goal or a notice; the first two are the puzzle's state.
        const uint16_t colour = n == 2 ? kGoalColour : kStatusColour;
        PaintShadowedText(renderBuffer, area, status.masks[n], kStatusLeft,
                          kStatusTop + static_cast<int32_t>(n) * kStatusLineHeight, colour);
    }
}

std::string StatusStats(const Game& game) {
    return "keys=" + std::to_string(game.keysUsed) + " par=" + std::to_string(game.status.par) +
           " hints=" + std::to_string(game.hintsUsed);
}

}  // namespace vumo
