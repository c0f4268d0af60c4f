#include "game/puzzle_play.h"

#include <algorithm>
#include <filesystem>

#include "game/game.h"
#include "game/text_paint.h"
#include "geometry/error_box.h"
#include "geometry/packing.h"
#include "geometry/rotation.h"
#include "geometry/scene_loader.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

constexpr const char* kSolvedText = "Solved!";
constexpr int kSolvedPoints = 56;
// Where the banner stands: centred across the view window (columns 300-899), its middle on row
// 190, above the board in the middle of the window.
constexpr int32_t kBannerCentreX = 600;
constexpr int32_t kBannerCentreY = 190;
constexpr int32_t kShadowShift = 3;

bool IsSet(const std::deque<SetPiece>& set, const TStein* piece) {
    return std::any_of(set.begin(), set.end(),
                       [piece](const SetPiece& s) { return s.piece == piece; });
}

TVektor SettledOffset(const GameState& state) {
    const auto& o = state.view.boardOffset;
    return {o[0], o[1], o[2]};
}

void MakeCurrent(Game& game, TStein* piece) {
    game.scene.currentPiece = piece;
    SelectPieceAndCollectFaces(game.scene, game.trig);
    game.state.redraw = true;
}

}  // namespace

bool Animating(const GameState& state) {
    for (int i = 0; i < 3; ++i) {
        if (state.moveActive[i] || state.turnActive[i]) return true;
    }
    return false;
}

int32_t PieceCount(const Scene& scene) {
    int32_t count = 0;
    for (const TStein* p = scene.pieces; p; p = p->next) ++count;
    return count;
}

TStein* NextUnsetPiece(const Scene& scene, const TStein* from, const std::deque<SetPiece>& set) {
    if (scene.pieces == nullptr) return nullptr;
    const TStein* piece = from;
    const int32_t count = PieceCount(scene);
    for (int32_t n = 0; n < count; ++n) {
        piece = (piece != nullptr && piece->next != nullptr) ? piece->next : scene.pieces;
        if (!IsSet(set, piece)) return const_cast<TStein*>(piece);
    }
    return nullptr;
}

std::vector<std::string> PuzzleFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() == ".vum" && it->is_regular_file(ec)) {
            names.push_back(path.filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string NeighbourFile(const std::vector<std::string>& names, const std::string& current,
                          int step) {
    if (names.empty()) return {};
    const auto size = static_cast<int64_t>(names.size());
    const auto at = std::lower_bound(names.begin(), names.end(), current);
    int64_t index = at - names.begin();
    const bool present = at != names.end() && *at == current;
    // A name that is not there stands just before names[index].
    if (present || step < 0) index += step;
    if (!present && step > 0) index += step - 1;
    index = ((index % size) + size) % size;
    return names[static_cast<size_t>(index)];
}

std::vector<GridCell> TakenCells(const std::deque<SetPiece>& set) {
    std::vector<GridCell> cells;
    for (const SetPiece& s : set) cells.insert(cells.end(), s.cells.begin(), s.cells.end());
    return cells;
}

namespace {

// The judgement of the settled pose, if the last one is of it.
const RegionFit* SettledFit(const Game& game, const TStein& piece) {
    const std::optional<Game::FitJudgement>& last = game.lastFit;
    if (last && last->piece == &piece && last->turn == game.boardTurn &&
        last->offset == SettledOffset(game.state)) {
        return &last->fit;
    }
    return nullptr;
}

bool JudgeFit(Game& game, const TStein& piece) {
    if (const RegionFit* fit = SettledFit(game, piece)) return fit->fits;
    game.lastFit = Game::FitJudgement{&piece, game.boardTurn, SettledOffset(game.state),
                                      FitInRegion(game.scene, TakenCells(game.setPieces), piece,
                                                  game.boardTurn, SettledOffset(game.state))};
    return game.lastFit->fit.fits;
}

// The set pieces changed: the judgement and the hint were made for others.
void SetPiecesChanged(Game& game) {
    game.lastFit.reset();
    game.hint.reset();
    game.flashTicks = 0;
}

bool TicksDown(int32_t& ticks) {
    if (ticks <= 0) return false;
    --ticks;
    return true;
}

}  // namespace

void UpdateFit(Game& game) {
    const TStein* piece = game.scene.currentPiece;
    const bool fits = piece != nullptr && !Animating(game.state) && JudgeFit(game, *piece);
    if (fits == game.fits) return;
    game.fits = fits;
    game.state.view.pieceOpaque = fits;
    game.state.redraw = true;
    if (fits) {
        game.flashTicks = 0;  // the refusal is over once the piece fits
        game.host.Play(Sound::kFitChime);
    }
}

void SetCurrentPiece(Game& game) {
    TStein* piece = game.scene.currentPiece;
    if (piece == nullptr || !game.fits ||
        !SetIntoBoard(game.scene, *piece, game.boardTurn, SettledOffset(game.state),
                      game.setPieces)) {
        game.host.Play(Sound::kRefusalBuzz);
        if (piece != nullptr && game.scene.solution) {
            game.flashTicks = kFlashTicks;
            game.state.redraw = true;
        }
        return;
    }
    SetPiecesChanged(game);
    MakeCurrent(game, NextUnsetPiece(game.scene, piece, game.setPieces));
    game.fits = false;
    game.state.view.pieceOpaque = false;
    if (PuzzleSolved(game)) {
        game.solvedShown = true;
        game.host.Play(Sound::kFanfare);
    }
    UpdateFit(game);
}

void TakeBackPiece(Game& game) {
    if (game.setPieces.empty()) return;
    auto* piece = const_cast<TStein*>(game.setPieces.back().piece);
    TakeOutLast(game.scene, game.setPieces, game.boardTurn);
    SetPiecesChanged(game);
    game.solvedShown = false;
    MakeCurrent(game, piece);
    game.fits = false;
    game.state.view.pieceOpaque = false;
    UpdateFit(game);
}

bool SwitchScene(Game& game, const std::string& path) {
    Scene fresh;
    try {
        LoadScene(fresh, *game.library, path);
    } catch (const std::exception& e) {
        game.host.ShowErrorBox(LocatedMessage(e));
        return false;
    }
    // The set pieces point into the old scene: they go with it.
    std::swap(game.scene, fresh);
    game.setPieces.clear();
    SetPiecesChanged(game);
    game.hintsUsed = 0;
    game.scenePath = path;
    game.browsePath = path;
    game.boardTurn = IdentityTurn();
    game.fits = false;
    game.solvedShown = false;
    const int32_t turnStep = game.state.turnStep, moveStep = game.state.moveStep;
    game.state = GameState{};
    game.state.turnStep = turnStep;
    game.state.moveStep = moveStep;
    MakeCurrent(game, game.scene.pieces);
    UpdateFit(game);
    PuzzleStarted(game);
    return true;
}

void ShowHint(Game& game) {
    const TStein* current = game.scene.currentPiece;
    if (!game.scene.solution || current == nullptr) return;
    std::vector<std::vector<GridCell>> pieces;
    int32_t currentIndex = -1;
    for (const TStein* piece : PiecesInFileOrder(game.scene)) {
        if (IsSet(game.setPieces, piece)) continue;
        if (piece == current) currentIndex = static_cast<int32_t>(pieces.size());
        pieces.push_back(PieceCells(*piece));
    }
    const std::vector<GridCell> free = FreeRegionCells(game.scene, TakenCells(game.setPieces));
    const PackingBuild build = MakePackingProblem(game.scene.gridSize, free, pieces);
    PackingFound found;
    if (build.problem) found = FindPacking(*build.problem, PackingBound::Within(kHintSearchTime));
    game.state.redraw = true;
    if (!found.pieces || currentIndex < 0) {
        game.hint.reset();
        game.notice = found.stopped || !build.problem ? kNoHintNotice : kNoPackingNotice;
        game.noticeTicks = kNoticeTicks;
        return;
    }
    game.hint = Game::Hint{current, (*found.pieces)[static_cast<size_t>(currentIndex)], kHintTicks};
    ++game.hintsUsed;
    game.notice = kHintNotice;
    game.noticeTicks = kHintTicks;
}

bool FlashShows(int32_t flashTicks) {
    return flashTicks > 0 && ((flashTicks + kFlashPhase - 1) / kFlashPhase) % 2 == 0;
}

int32_t QuietTimerTicks(const Game& game) {
    int32_t quiet = kStill;
    if (game.flashTicks > 0) {
        int32_t tick = 1;
        while (tick < game.flashTicks &&
               FlashShows(game.flashTicks - tick) == FlashShows(game.flashTicks)) {
            ++tick;
        }
        quiet = tick - 1;
    }
    if (game.hint && game.hint->ticks > 0) quiet = std::min(quiet, game.hint->ticks - 1);
    if (game.noticeTicks > 0) quiet = std::min(quiet, game.noticeTicks - 1);
    return quiet;
}

void AdvancePuzzleTimers(Game& game) {
    const bool flashed = FlashShows(game.flashTicks);
    if (TicksDown(game.flashTicks) && FlashShows(game.flashTicks) != flashed) {
        game.state.redraw = true;
    }
    if (game.hint && TicksDown(game.hint->ticks) && game.hint->ticks == 0) {
        game.hint.reset();
        game.state.redraw = true;
    }
    if (TicksDown(game.noticeTicks) && game.noticeTicks == 0) {
        game.notice.clear();
        game.state.redraw = true;
    }
}

PieceMarks PuzzleMarks(const Game& game) {
    PieceMarks marks;
    const TStein* piece = game.scene.currentPiece;
    if (!game.scene.solution || piece == nullptr) return marks;
    marks.flash = FlashShows(game.flashTicks);
    marks.outline = true;
    // Mid-move the landings are those of the last settled pose: the plain look then.
    const RegionFit* fit = Animating(game.state) ? nullptr : SettledFit(game, *piece);
    if (fit != nullptr && fit->fits) {
        marks.cubes.assign(fit->cubes.size(), CubeLook::kFits);
    } else if (fit != nullptr) {
        for (CubeLanding landing : fit->cubes) marks.cubes.push_back(LookOf(landing));
    }
    if (game.hint && game.hint->piece == piece && game.hint->ticks > 0) {
        // The board's present coordinates: its own cells carried by the turns baked so far.
        for (const GridCell& cell : game.hint->cells) {
            marks.glowCentres.push_back(
                Turned(game.boardTurn, CellCentre(cell, game.scene.gridSize)));
        }
    }
    return marks;
}

void SwitchToNeighbour(Game& game, int step) {
    // From the file tried last, so that a broken file is passed over on the next press.
    const std::filesystem::path from(game.browsePath.empty() ? game.scenePath : game.browsePath);
    const std::string name =
        NeighbourFile(PuzzleFiles(from.parent_path().string()), from.filename().string(), step);
    if (name.empty()) return;
    game.browsePath = (from.parent_path() / name).string();
    SwitchScene(game, game.browsePath);
}

bool PuzzleSolved(const Game& game) {
    const int32_t pieces = PieceCount(game.scene);
    return game.scene.solution.has_value() && pieces > 0 &&
           static_cast<int32_t>(game.setPieces.size()) == pieces;
}

std::string PuzzleStats(const Game& game) {
    return "scene=" + std::filesystem::path(game.scenePath).filename().string() +
           " fits=" + (game.fits ? "1" : "0") + " set=" + std::to_string(game.setPieces.size()) +
           " pieces=" + std::to_string(PieceCount(game.scene)) +
           " solved=" + (PuzzleSolved(game) ? "1" : "0") + " " + StatusStats(game);
}

void DrawSolvedBanner(ImageView renderBuffer, const TextMask& text) {
    if (text.Empty()) return;
    const int32_t left = kBannerCentreX - text.width / 2;
    const int32_t top = kBannerCentreY - text.height / 2;
    constexpr uint16_t kShadow = 0x0000;
    constexpr uint16_t kGold = (31u << 11) | (54u << 5) | 6u;
    constexpr PaintArea kView{kViewLeft, kViewTop, kViewRight, kViewBottom};
    PaintText(renderBuffer, kView, text, left + kShadowShift, top + kShadowShift, kShadow);
    PaintText(renderBuffer, kView, text, left, top, kGold);
}

TextMask SolvedText() {
    return RenderTextMask(kSolvedText, kSolvedPoints, true);
}

}  // namespace vumo
