#include "game/puzzle_play.h"

#include <algorithm>
#include <filesystem>

#include "game/game.h"
#include "game/sounds.h"
#include "game/text_paint.h"
#include "geometry/error_box.h"
#include "geometry/rotation.h"
#include "geometry/scene_loader.h"

namespace vumo {
namespace {

constexpr const char* kSolvedText = "Solved!";
constexpr int kSolvedPoints = 56;
// Where the banner stands: centred across the view window (columns 300-899), its middle on row
// 190, above the board in the middle of the window.
constexpr int32_t kBannerCentreX = 600;
constexpr int32_t kBannerCentreY = 190;
constexpr int32_t kViewLeft = 300, kViewTop = 100, kViewRight = 900, kViewBottom = 700;
constexpr int32_t kShadowShift = 3;

bool IsSet(const std::deque<SetPiece>& set, const TStein* piece) {
    return std::any_of(set.begin(), set.end(),
                       [piece](const SetPiece& s) { return s.piece == piece; });
}

TVektor SettledOffset(const GameState& state) {
    const auto& o = state.view.pieceOffset;
    return {o[0], o[1], o[2]};
}

void MakeCurrent(Game& game, TStein* piece) {
    game.scene.currentPiece = piece;
    SelectPiece(game.scene, game.trig);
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

namespace {

bool JudgeFit(Game& game, const TStein& piece) {
    const TVektor offset = SettledOffset(game.state);
    const std::optional<Game::FitJudgement>& last = game.lastFit;
    if (last && last->piece == &piece && last->turn == game.boardTurn && last->offset == offset)
        return last->fits;
    const bool fits = PieceFits(game.scene, piece, game.boardTurn, offset);
    game.lastFit = Game::FitJudgement{&piece, game.boardTurn, offset, fits};
    return fits;
}

}  // namespace

void UpdateFit(Game& game) {
    const TStein* piece = game.scene.currentPiece;
    const bool fits = piece != nullptr && !Animating(game.state) && JudgeFit(game, *piece);
    if (fits == game.fits) return;
    game.fits = fits;
    game.state.view.pieceOpaque = fits;
    game.state.redraw = true;
    if (fits) GM_playSound(FitChime());
}

void SetCurrentPiece(Game& game) {
    TStein* piece = game.scene.currentPiece;
    if (piece == nullptr || !game.fits ||
        !SetIntoBoard(game.scene, *piece, game.boardTurn, SettledOffset(game.state),
                      game.setPieces)) {
        GM_playSound(RefusalBuzz());
        return;
    }
    MakeCurrent(game, NextUnsetPiece(game.scene, piece, game.setPieces));
    game.fits = false;
    game.state.view.pieceOpaque = false;
    if (PuzzleSolved(game)) {
        game.solvedShown = true;
        GM_playSound(Fanfare());
    }
    UpdateFit(game);
}

void TakeBackPiece(Game& game) {
    if (game.setPieces.empty()) return;
    auto* piece = const_cast<TStein*>(game.setPieces.back().piece);
    TakeOutLast(game.scene, game.setPieces, game.boardTurn);
    game.solvedShown = false;
    MakeCurrent(game, piece);
    game.fits = false;
    game.state.view.pieceOpaque = false;
    UpdateFit(game);
}

bool SwitchScene(Game& game, const std::string& path) {
    Scene fresh;
    try {
        if (!LoadScene(fresh, *game.library, path)) return false;  // the box is shown
    } catch (const std::exception& e) {
        ErrorBox(LocatedMessage(e));
        return false;
    }
    // The set pieces point into the old scene: they go with it.
    std::swap(game.scene, fresh);
    game.setPieces.clear();
    game.lastFit.reset();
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

void DrawSolvedBanner(uint16_t* renderBuffer, const TextMask& text) {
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
