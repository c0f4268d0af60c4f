/*
 * Runs play on one loaded puzzle: judges whether the current piece fits, sets and takes back
 * pieces, searches packings for hints and dead ends, and moves between puzzle files. The session
 * in game.puzzle is shared by nearly all of it; lastFit caches the judgement that UpdateFit makes
 * and PuzzleMarks draws from. A changed set of pieces goes through SetPiecesChanged first, then
 * MakeCurrent, then UpdateFit, since each step reads what the one before it left. Timers are tick
 * counts that AdvancePuzzleTimers moves on and QuietTimerTicks looks ahead in.
 */
#include "game/puzzle_play.h"

#include <algorithm>
#include <filesystem>

#include "game/game.h"
#include "game/puzzle_list.h"
#include "game/text_paint.h"
#include "model/error_box.h"
#include "model/errors.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "puzzle/packing.h"
#include "render/screen_layout.h"
#include "render/shade.h"

namespace vumo {
namespace {

constexpr const char* kSolvedText = "Solved!";
constexpr int kSolvedPoints = 56;
// Where the banner stands: centred across the view window (columns 300-899), its middle on row
// 190, above the board in the middle of the window.
constexpr int32_t kBannerCentreX = 600;
constexpr int32_t kBannerCentreY = 190;
// Pixels by which the shadow lies to the right of and below the gold text.
constexpr int32_t kShadowShift = 3;

// Pieces are told apart by address, so two pieces of the same shape still count as different ones.
bool IsSet(const std::deque<SetPiece>& set, const TStein* piece) {
    return std::any_of(set.begin(), set.end(),
                       [piece](const SetPiece& s) { return s.piece == piece; });
}

// The offset stands for a pose at rest only while nothing moves or turns; callers check Animating
// where that matters.
TVektor SettledOffset(const GameState& state) {
    const auto& o = state.view.boardOffset;
    return {o[0], o[1], o[2]};
}

// The piece may be null: that is how the board is left once the last piece is set.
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

// Takes at most one step a piece, so it ends even when all are set. With pieces A, B, C and from =
// B it looks at C, A, then B. A null from starts at the head of the list.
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
    // The error_code forms do not throw: a folder that cannot be read gives an empty list, and a
    // failed step ends the walk with the names gathered so far.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        // An error from is_regular_file only skips this entry, because the increment that follows
        // overwrites ec before the loop tests it.
        if (path.extension() == ".vum" && it->is_regular_file(ec)) {
            names.push_back(path.filename().string());
        }
    }
    // Directory order is unspecified, and NeighbourFile's binary search needs the names sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// With names a, c, e: from c (index 1), step 1 gives e. From the absent d, lower_bound gives index
// 2, so step 1 adds 0 and gives e, while step -1 gives c.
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
    // The % operator keeps the sign of its left side, hence the second round: index -1 of 3 names
    // becomes -1, then 2, the last name.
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
    // Piece, turn and offset are compared, but not the set pieces. A change to those must
    // therefore reset lastFit, as SetPiecesChanged does, or a stale judgement would be taken for a
    // current one.
    const std::optional<FitJudgement>& last = game.puzzle.lastFit;
    if (last && last->piece == &piece && last->turn == game.puzzle.boardTurn &&
        last->offset == SettledOffset(game.state)) {
        return &last->fit;
    }
    return nullptr;
}

// The pieces not set but `also`, each its cubes' cells.
std::vector<std::vector<GridCell>> UnsetPieceCells(const Game& game, const TStein* also) {
    std::vector<std::vector<GridCell>> pieces;
    for (const TStein* piece : PiecesInFileOrder(game.scene)) {
        // With a null `also` only the set pieces are left out.
        if (piece != also && !IsSet(game.puzzle.setPieces, piece)) {
            pieces.push_back(PieceCells(*piece));
        }
    }
    return pieces;
}

// A packing of `free` with `pieces`, searched within the bound a key may spend.
PackingFound SearchPacking(const Game& game, const std::vector<GridCell>& free,
                           const std::vector<std::vector<GridCell>>& pieces) {
    // The same bound goes to the build and to the search, so either of them can be what gives up.
    const PackingBound bound = PackingBound::Work(kPackingBuildLookups, kPackingSearchNodes);
    const PackingBuild build = MakePackingProblem(game.scene.gridSize, free, pieces, bound);
    if (!build.problem) {
        PackingFound refused;
        refused.stopped = true;  // beyond the search's limits or its bound: nothing is known
        return refused;
    }
    return FindPacking(*build.problem, bound);
}

// Whether setting the piece where it fits leaves a packing of the pieces left; judged when the
// piece comes to fit, so that the frame can warn before Space.
void JudgeDeadEnd(Game& game, FitJudgement& judged) {
    const std::vector<std::vector<GridCell>> pieces = UnsetPieceCells(game, judged.piece);
    if (pieces.empty()) {
        judged.searched = true;
        return;  // the last piece: its set solves the puzzle
    }
    // The board as it would be after Space: the cells of the set pieces and those this piece would
    // fill are both taken away from the region.
    std::vector<GridCell> taken = TakenCells(game.puzzle.setPieces);
    taken.insert(taken.end(), judged.fit.cells.begin(), judged.fit.cells.end());
    const PackingFound found = SearchPacking(game, FreeRegionCells(game.scene, taken), pieces);
    // A search that gave up proves nothing, so deadEnd becomes true only when the search ran to
    // its end and found no packing.
    judged.searched = !found.stopped;
    judged.deadEnd = judged.searched && !found.pieces;
}

// A pose already judged is answered from lastFit, so repeated calls on a resting board cost no new
// packing search. The search for a dead end runs only for a piece that fits.
bool JudgeFit(Game& game, const TStein& piece) {
    if (const RegionFit* fit = SettledFit(game, piece)) return fit->fits;
    FitJudgement judged{&piece, game.puzzle.boardTurn, SettledOffset(game.state),
                        FitInRegion(game.scene, TakenCells(game.puzzle.setPieces), piece,
                                    game.puzzle.boardTurn, SettledOffset(game.state))};
    if (judged.fit.fits) JudgeDeadEnd(game, judged);
    game.puzzle.lastFit = std::move(judged);
    return game.puzzle.lastFit->fit.fits;
}

// The set pieces changed: the judgement and the hint were made for others, and whether the
// pieces left still have a packing is asked again.
void SetPiecesChanged(Game& game) {
    PuzzleSession& puzzle = game.puzzle;
    puzzle.lastFit.reset();
    puzzle.hint.reset();
    puzzle.flashTicks = 0;
    puzzle.ticksWithoutFit = 0;
    puzzle.deadEnd = false;
    const std::vector<std::vector<GridCell>> pieces = UnsetPieceCells(game, nullptr);
    // deadEnd is already false here, and stays so without a solution block or with no piece left
    // to place.
    if (!game.scene.solution || pieces.empty()) return;
    const PackingFound found =
        SearchPacking(game, FreeRegionCells(game.scene, TakenCells(puzzle.setPieces)), pieces);
    puzzle.deadEnd = !found.stopped && !found.pieces;
}

// True on the tick that brings the count to zero as well, but not on later calls, so a caller can
// react exactly once when a count runs out.
bool TicksDown(int32_t& ticks) {
    if (ticks <= 0) return false;
    --ticks;
    return true;
}

}  // namespace

void UpdateFit(Game& game) {
    const TStein* piece = game.scene.currentPiece;
    // The order of the tests matters: JudgeFit is reached only with a piece and a board at rest,
    // so a running move or turn makes fits false.
    const bool fits = piece != nullptr && !Animating(game.state) && JudgeFit(game, *piece);
    // What follows happens only on a change, which keeps the chime from sounding again on each
    // call while the piece goes on fitting.
    if (fits == game.puzzle.fits) return;
    game.puzzle.fits = fits;
    game.state.view.pieceOpaque = fits;
    game.state.redraw = true;
    if (fits) {
        game.puzzle.flashTicks = 0;  // the refusal is over once the piece fits
        game.puzzle.ticksWithoutFit = 0;
        game.host.Play(Sound::kFitChime);
    }
}

bool SetCurrentPiece(Game& game) {
    TStein* piece = game.scene.currentPiece;
    // SetIntoBoard is tried only after the fit flag holds. With no current piece the key just
    // buzzes, without flash or notice.
    if (piece == nullptr || !game.puzzle.fits ||
        !SetIntoBoard(game.scene, *piece, game.puzzle.boardTurn, SettledOffset(game.state),
                      game.puzzle.setPieces)) {
        game.host.Play(Sound::kRefusalBuzz);
        if (piece != nullptr && game.scene.solution) {
            game.puzzle.flashTicks = kFlashTicks;
            ShowNotice(game, kNoFitNotice, kRefusalNoticeTicks);
        }
        return false;
    }
    SetPiecesChanged(game);
    // Needs the new entry in setPieces, or the piece just set could be chosen again.
    MakeCurrent(game, NextUnsetPiece(game.scene, piece, game.puzzle.setPieces));
    // Cleared by hand so that UpdateFit below sees a change, and chimes, if the next piece happens
    // to fit where the board stands. After the last piece there is none to judge, and no chime
    // joins the fanfare.
    game.puzzle.fits = false;
    game.state.view.pieceOpaque = false;
    if (PuzzleSolved(game)) {
        game.puzzle.solvedShown = true;
        game.host.Play(Sound::kFanfare);
    }
    UpdateFit(game);
    return true;
}

bool TakeBackPiece(Game& game) {
    if (game.puzzle.setPieces.empty()) return false;
    // Read before TakeOutLast, which removes the entry that names the piece.
    auto* piece = const_cast<TStein*>(game.puzzle.setPieces.back().piece);
    TakeOutLast(game.scene, game.puzzle.setPieces, game.puzzle.boardTurn);
    SetPiecesChanged(game);
    game.puzzle.solvedShown = false;
    MakeCurrent(game, piece);
    game.puzzle.fits = false;
    game.state.view.pieceOpaque = false;
    UpdateFit(game);
    return true;
}

// The scene must already be loaded. The path comes by value, so a caller may pass
// game.puzzle.scenePath itself: the copy outlives the reset of the session.
void BeginPuzzle(Game& game, std::string path) {
    game.puzzle = PuzzleSession{};
    game.puzzle.scenePath = std::move(path);
    // The two step sizes outlast the puzzle; everything else in the state starts afresh.
    const int32_t turnStep = game.state.turnStep, moveStep = game.state.moveStep;
    game.state = GameState{};
    game.state.turnStep = turnStep;
    game.state.moveStep = moveStep;
    MakeCurrent(game, game.scene.pieces);
    UpdateFit(game);
    PuzzleStarted(game);
}

Result<void, PuzzleLoadFailure> LoadPuzzle(Scene& scene, const FaceLibrary& library,
                                           const std::string& path) {
    try {
        LoadScene(scene, library, path);
    } catch (const KeywordError& e) {
        return PuzzleLoadFailure{LocatedMessage(e), true};
    } catch (const std::exception& e) {
        return PuzzleLoadFailure{LocatedMessage(e), false};
    }
    return {};
}

bool SwitchScene(Game& game, const std::string& path) {
    // Loading goes into a local scene, so a file that fails halfway leaves the scene in play
    // untouched.
    Scene fresh;
    if (const auto loaded = LoadPuzzle(fresh, *game.library, path); !loaded) {
        game.host.ShowErrorBox(loaded.Error().message);
        return false;
    }
    // The set pieces point into the old scene: they go with it.
    std::swap(game.scene, fresh);
    game.browsePath = path;
    BeginPuzzle(game, path);
    return true;
}

// A newer notice replaces the one showing and starts its own count.
void ShowNotice(Game& game, const std::string& text, int32_t ticks) {
    game.puzzle.notice = text;
    game.puzzle.noticeTicks = ticks;
    game.state.redraw = true;
}

void ShowHint(Game& game) {
    PuzzleSession& puzzle = game.puzzle;
    const TStein* current = game.scene.currentPiece;
    if (!game.scene.solution || current == nullptr) return;
    // The marks stand until the puzzle changes: the same key again shows the same place.
    if (puzzle.hint && puzzle.hint->piece == current) return;
    std::vector<std::vector<GridCell>> pieces;
    int32_t currentIndex = -1;
    for (const TStein* piece : PiecesInFileOrder(game.scene)) {
        if (IsSet(puzzle.setPieces, piece)) continue;
        // The packing lists its cells in the order of `pieces`, so the current piece's place there
        // is kept. With A set, and B and C unset in file order, C has index 1.
        if (piece == current) currentIndex = static_cast<int32_t>(pieces.size());
        pieces.push_back(PieceCells(*piece));
    }
    const PackingFound found =
        SearchPacking(game, FreeRegionCells(game.scene, TakenCells(puzzle.setPieces)), pieces);
    game.state.redraw = true;
    // The index stays -1 when the current piece is itself among the set ones.
    if (!found.pieces || currentIndex < 0) {
        puzzle.hint.reset();
        ShowNotice(game, found.stopped ? kNoHintNotice : kNoPackingNotice, kNoticeTicks);
        return;
    }
    puzzle.hint = PuzzleHint{current, (*found.pieces)[static_cast<size_t>(currentIndex)]};
    // Counted only when new marks appear: a repeated key or a search without result has returned
    // before this.
    CountHint(game);
    ShowNotice(game, kHintNotice, kNoticeTicks);
}

void PuzzleChanged(Game& game) {
    if (game.puzzle.hint) {
        game.puzzle.hint.reset();
        game.state.redraw = true;
    }
}

// The count runs down in phases, rounded up: from 20 ticks, 20 to 16 give phase 4 and show, 15 to
// 11 give 3 and do not, 10 to 6 show again, and 5 to 1 do not.
bool FlashShows(int32_t flashTicks) {
    return flashTicks > 0 && ((flashTicks + kFlashPhase - 1) / kFlashPhase) % 2 == 0;
}

namespace {

// The clocks towards the hint's suggestion run: a piece that does not fit, in a puzzle not solved,
// and the suggestion not yet due.
bool ReminderRuns(const Game& game) {
    // Joined by "or": counting goes on until both clocks are full, since the suggestion needs
    // both.
    const PuzzleSession& puzzle = game.puzzle;
    return game.scene.solution && game.scene.currentPiece != nullptr && !puzzle.fits &&
           !PuzzleSolved(game) &&
           (puzzle.ticksWithoutFit < kSuggestHintTicks ||
            puzzle.ticksSinceKey < kSuggestPauseTicks);
}

}  // namespace

int32_t QuietTimerTicks(const Game& game, bool withReminder) {
    const PuzzleSession& puzzle = game.puzzle;
    int32_t quiet = kStill;
    if (puzzle.flashTicks > 0) {
        int32_t tick = 1;
        // Looks for the first tick at which the flash switches or ends. From 20 that is tick 5,
        // where 15 are left, so 4 ticks are quiet.
        while (tick < puzzle.flashTicks &&
               FlashShows(puzzle.flashTicks - tick) == FlashShows(puzzle.flashTicks)) {
            ++tick;
        }
        quiet = tick - 1;
    }
    if (puzzle.noticeTicks > 0) quiet = std::min(quiet, puzzle.noticeTicks - 1);
    if (withReminder && ReminderRuns(game)) {
        // The later of the two clocks decides. With 1790 ticks without a fit and 100 since a key,
        // 10 and 500 remain, so it is due in 500 and 499 are quiet.
        const int32_t due = std::max(kSuggestHintTicks - puzzle.ticksWithoutFit,
                                     kSuggestPauseTicks - puzzle.ticksSinceKey);
        quiet = std::min(quiet, due - 1);
    }
    return quiet;
}

void AdvancePuzzleTimers(Game& game) {
    PuzzleSession& puzzle = game.puzzle;
    // Taken before the count goes down, to compare with the look after it; only a switch between
    // on and off costs a redraw.
    const bool flashed = FlashShows(puzzle.flashTicks);
    if (TicksDown(puzzle.flashTicks) && FlashShows(puzzle.flashTicks) != flashed) {
        game.state.redraw = true;
    }
    if (TicksDown(puzzle.noticeTicks) && puzzle.noticeTicks == 0) {
        puzzle.notice.clear();
        game.state.redraw = true;
    }
    if (ReminderRuns(game)) {
        // Both clocks stop at their limits, so they cannot overflow however long the player waits.
        puzzle.ticksWithoutFit = std::min(puzzle.ticksWithoutFit + 1, kSuggestHintTicks);
        puzzle.ticksSinceKey = std::min(puzzle.ticksSinceKey + 1, kSuggestPauseTicks);
    }
}

bool HintSuggested(const Game& game) {
    const PuzzleSession& puzzle = game.puzzle;
    // The conditions of ReminderRuns with both clocks full, and additionally no hint standing.
    return game.scene.solution && game.scene.currentPiece != nullptr && !puzzle.fits &&
           !PuzzleSolved(game) && !puzzle.hint && puzzle.ticksWithoutFit >= kSuggestHintTicks &&
           puzzle.ticksSinceKey >= kSuggestPauseTicks;
}

PieceMarks PuzzleMarks(const Game& game) {
    PieceMarks marks;
    const TStein* piece = game.scene.currentPiece;
    if (!game.scene.solution || piece == nullptr) return marks;
    marks.flash = FlashShows(game.puzzle.flashTicks);
    marks.outline = true;
    // Mid-move the landings are those of the last settled pose: the plain look then.
    const RegionFit* fit = Animating(game.state) ? nullptr : SettledFit(game, *piece);
    if (fit != nullptr && fit->fits) {
        marks.cubes.assign(fit->cubes.size(), CubeLook::kFits);
    } else if (fit != nullptr) {
        for (CubeLanding landing : fit->cubes) marks.cubes.push_back(LookOf(landing));
    }
    // A non-null fit points into lastFit, so reading lastFit here is valid. The dead end was
    // judged with the fit; the setting only decides whether it is shown.
    if (fit != nullptr && fit->fits && game.status.progress.deadEndWarnings) {
        marks.deadEnd = game.puzzle.lastFit->deadEnd;
    }
    if (game.puzzle.hint && game.puzzle.hint->piece == piece) {
        // The board's present coordinates: its own cells carried by the turns baked so far.
        for (const GridCell& cell : game.puzzle.hint->cells) {
            marks.glowCentres.push_back(
                Turned(game.puzzle.boardTurn, CellCentre(cell, game.scene.gridSize)));
        }
    }
    return marks;
}

bool MoveKeepsRegionInView(const Game& game, const BoardKey& key) {
    if (!game.scene.solution || key.turn) return true;
    const std::vector<GridCell> region = PuzzleRegion(game.scene);
    if (region.empty()) return true;
    // The view the player starts from: where the player looks from does not change the rule.
    const ViewState front;
    // Angles of a default view, unit scale and no shift, so only the board's own turn and offset
    // decide.
    const TMatrix camera = BuildMatrix(game.trig, front.cameraAngles[0], front.cameraAngles[1],
                                       front.cameraAngles[2], 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    const TVektor offset = SettledOffset(game.state);
    // Region cells whose centres leave the view window with the board at `by` from its offset.
    const auto outside = [&](const std::array<int32_t, 3>& by) {
        int32_t count = 0;
        for (const GridCell& cell : region) {
            const ModelPoint p =
                Turned(game.puzzle.boardTurn, CellCentrePoint(cell, game.scene.gridSize));
            double x = static_cast<double>(p[0] + offset.x + by[0]);
            double y = static_cast<double>(p[1] + offset.y + by[1]);
            double z = static_cast<double>(p[2] + offset.z + by[2]);
            ApplyAsPoint(camera, x, y, z);
            // As ProjectPoint places a corner, without its rounding.
            const double t = z / kEyeDivisor + 1.0;
            const double column = kCentreColumn + x / t, row = kCentreRow - y / t;
            // Points level with or behind the eye have t of zero or less, where the division gives
            // no usable place; the first test rejects them. For z equal to kEyeDivisor, t is 2 and
            // the distance from the centre halves. The right and bottom edges lie outside.
            const bool inView = t > 0.0 && column >= kViewLeft && column < kViewRight &&
                                row >= kViewTop && row < kViewBottom;
            if (!inView) ++count;
        }
        return count;
    };
    // With 3 cells outside now, a move leaving 2 or 3 outside may start, and one leaving 4 may
    // not.
    const int32_t after = outside(key.step);
    // A move back towards the view is always allowed, so that no pose is a trap.
    return after == 0 || after <= outside({0, 0, 0});
}

void SwitchToNeighbour(Game& game, int step) {
    // From the file tried last, so that a broken file is passed over on the next press.
    const std::filesystem::path from(game.browsePath.empty() ? game.puzzle.scenePath
                                                             : game.browsePath);
    const std::string name =
        NeighbourFile(CachedPuzzleFiles(game.puzzleFolders, from.parent_path().string()),
                      from.filename().string(), step);
    if (name.empty()) return;
    // Recorded before the load is tried: if it fails, the next press counts on from this name
    // instead of meeting the same file again.
    game.browsePath = (from.parent_path() / name).string();
    SwitchScene(game, game.browsePath);
}

bool PuzzleSolved(const Game& game) {
    const int32_t pieces = PieceCount(game.scene);
    // Compares counts only, which relies on setPieces holding each piece once. A scene without
    // pieces or without a solution block is never solved.
    return game.scene.solution.has_value() && pieces > 0 &&
           static_cast<int32_t>(game.puzzle.setPieces.size()) == pieces;
}

std::string PuzzleStats(const Game& game) {
    return "scene=" + std::filesystem::path(game.puzzle.scenePath).filename().string() +
           " fits=" + (game.puzzle.fits ? "1" : "0") +
           " set=" + std::to_string(game.puzzle.setPieces.size()) +
           " pieces=" + std::to_string(PieceCount(game.scene)) +
           " solved=" + (PuzzleSolved(game) ? "1" : "0") + " " + StatusStats(game);
}

void DrawSolvedBanner(ImageView renderBuffer, const TextMask& text) {
    if (text.Empty()) return;
    const int32_t left = kBannerCentreX - text.width / 2;
    const int32_t top = kBannerCentreY - text.height / 2;
    constexpr uint16_t kShadow = 0x0000;
    constexpr PaintArea kView{kViewLeft, kViewTop, kViewRight, kViewBottom};
    // The shadow goes first so that the gold text covers it; both are given the view window as
    // their paint area.
    PaintText(renderBuffer, kView, text, left + kShadowShift, top + kShadowShift, kShadow);
    PaintText(renderBuffer, kView, text, left, top, kGold);
}

TextMask SolvedText(Fonts& fonts) {
    return RenderTextMask(fonts, kSolvedText, kSolvedPoints, true);
}

}  // namespace vumo
