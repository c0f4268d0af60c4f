#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/main_loop.h"
#include "game/progress.h"
#include "game/puzzle_list.h"
#include "game/puzzle_play.h"
#include "game/sounds.h"
#include "model/errors.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "model/text_fields.h"
#include "render/images.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

static_assert(kShownWidth == kScreenWidth && kShownHeight == kScreenHeight,
              "the shown region fills the screen");

std::string ModeErrorText() {
    char text[64];
    std::snprintf(text, sizeof text, "Kann 800x600x%d nicht initialisieren", kColourDepth);
    return text;
}

// The words in front are those the game's display errors have always begun with: players and
// scripts know the message by them.
[[noreturn]] void RaiseDisplayError(const std::string& reason) {
    throw VumoError("Vumo: MGL error " + reason);
}

}  // namespace

void LoadRawImage(const std::string& path, std::span<uint16_t> pixels, size_t bytes) {
    const size_t capacity = pixels.size_bytes();
    // A folder, a FIFO or a device is refused like a missing file; a short file is no error.
    const Result<std::string> read = ReadFilePrefix(path, std::min(bytes, capacity));
    if (!read)
        throw InOutError("Cannot open file \"" + Excerpt(path) + "\": " + read.Error().message);
    const std::string& data = *read;
    // Little-endian words, byte by byte: an odd last byte sets only the low half of its pixel.
    for (size_t i = 0; i < data.size(); ++i) {
        uint16_t& pixel = pixels[i / 2];
        const auto byte = static_cast<uint16_t>(static_cast<unsigned char>(data[i]));
        pixel = (i % 2 == 0) ? static_cast<uint16_t>((pixel & 0xFF00u) | byte)
                             : static_cast<uint16_t>((pixel & 0x00FFu) | (byte << 8));
    }
}

void InitGame(Game& game) {
    FillTrigTables(game.trig);
    game.state = GameState{};

    // Every picture starts black: nothing relies on its first content.
    game.renderBuffer.assign(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
    game.backdrop.assign(static_cast<size_t>(kBackdropWidth) * kBackdropHeight, 0);
    LoadRawImage(kBackdropFile, game.backdrop, game.backdrop.size() * sizeof(uint16_t));
    game.controlPanel.assign(static_cast<size_t>(kPanelWidth) * kPanelHeight, 0);
    LoadRawImage(kControlPanelFile, game.controlPanel, game.controlPanel.size() * sizeof(uint16_t));
    game.screen.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
}

void StartScene(Game& game, const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) {
        // The exit code stays that of a missing file, also for a quit signal during the box; the
        // player is told which file it was.
        SetQuitExitCode(1);
        game.host.ShowErrorBox("puzzle file " + Excerpt(name) + " not found");
        throw ProgramExit{1};
    }
    game.puzzle = PuzzleSession{};
    game.puzzle.scenePath = name;
    if (const auto loaded = LoadPuzzle(game.scene, *game.library, name); !loaded) {
        const PuzzleLoadFailure& failure = loaded.Error();
        // The box is shown where the program ends.
        if (!failure.keywordMissing) throw VumoError(failure.message);
        // The game runs on without a piece and without a render.
        game.host.ShowErrorBox(failure.message);
        return;
    }
    game.browsePath = name;
    BeginPuzzle(game, name);
}

namespace {

// Escape, a quit key, right after the film: the second of two presses meant for the film.
bool EscapeGuarded(const Game& game, uint32_t code) {
    return code == kEscapeKey && game.escapeGuardTicks > 0;
}

// "a": the dead-end warning on or off, kept with the progress. Only in a scene with a solution
// block.
bool ToggleDeadEndWarnings(Game& game) {
    if (!HasSolutionBlock(game)) return false;
    bool& on = game.status.progress.deadEndWarnings;
    on = !on;
    ShowNotice(game, on ? kWarningsOnNotice : kWarningsOffNotice, kNoticeTicks);
    SavePlayProgress(game);
    return true;
}

// A turn or move key: starts when none of its kind runs, a move only when it keeps the region in
// view (else the refusal buzz). True when the board started to turn or move.
bool StartBoardKey(Game& game, uint32_t code, const BoardKey& board) {
    const bool moveStarts = !board.turn && !game.state.moveActive[0] && !game.state.moveActive[1] &&
                            !game.state.moveActive[2];
    if (moveStarts && !MoveKeepsRegionInView(game, board)) {
        game.host.Play(Sound::kRefusalBuzz);
        return false;
    }
    const auto moving = game.state.moveActive;
    const auto turning = game.state.turnActive;
    ApplyKey(game.state, code);
    const bool started = game.state.moveActive != moving || game.state.turnActive != turning;
    // "Solved!" stays until the board starts its next move or turn.
    if (started) game.puzzle.solvedShown = false;
    return started;
}

// "n": the next piece not set becomes current. Without a current piece there is nothing to go on
// from: it only asks for a redraw.
bool NextPiece(Game& game, uint32_t code) {
    ApplyKey(game.state, code);
    if (game.scene.currentPiece == nullptr) return false;
    game.scene.currentPiece =
        NextUnsetPiece(game.scene, game.scene.currentPiece, game.puzzle.setPieces);
    SelectPieceAndCollectFaces(game.scene, game.trig);
    return true;
}

// What the key of the table does; true when it acted.
bool Act(Game& game, const PlayKey& key, uint32_t code) {
    switch (key.action) {
        case KeyAction::kBoard:
            return StartBoardKey(game, code, *FindBoardKey(code));
        case KeyAction::kNextPiece:
            return NextPiece(game, code);
        case KeyAction::kSetPiece:
            return SetCurrentPiece(game);
        case KeyAction::kTakeBack:
            return TakeBackPiece(game);
        case KeyAction::kHint:
            ShowHint(game);
            return true;
        case KeyAction::kDeadEndWarning:
            return ToggleDeadEndWarnings(game);
        case KeyAction::kQuit:
            game.quit = true;
            return true;
    }
    return false;
}

// A key that goes by its character code, at once or taken from those typed ahead: it acts as the
// key table says, counts when it changed the puzzle, and the fit and the solve are looked at again.
void ApplyCharacterKey(Game& game, uint32_t code) {
    if (EscapeGuarded(game, code)) return;
    if (const PlayKey* key = FindPlayKey(code);
        key != nullptr && Act(game, *key, code) && key->counts) {
        CountKey(game);
        PuzzleChanged(game);
    }
    UpdateFit(game);
    NoteSolve(game);
}

}  // namespace

void GameKeyDown(Game& game, uint32_t code, KeyId key) {
    game.puzzle.ticksSinceKey = 0;
    if (game.list.open) {
        PuzzleListKey(game, key);
    } else if (LookKey(game.state.look, key, code)) {
        // The look turns in the ticks to come; the puzzle is as it was.
    } else {
        switch (key) {
            case KeyId::kPageDown:
                SwitchToNeighbour(game, 1);
                return;
            case KeyId::kPageUp:
                SwitchToNeighbour(game, -1);
                return;
            case KeyId::kF2:
                SwitchScene(game, game.puzzle.scenePath);
                return;
            case KeyId::kTab:
                if (HasSolutionBlock(game)) OpenPuzzleList(game);
                break;
            default:  // every other key goes by its character code
                if (!TypeAhead(game, code)) ApplyCharacterKey(game, code);
                break;
        }
    }
    UpdateStatusLine(game);
}

void GamePointer(Game& game, const Pointer& pointer) {
    const PointerOutcome outcome = TrackPointer(game.pointer, pointer, game.list.open);
    // The list covers the view: no drag turns the look behind it.
    if (game.list.open) {
        game.state.look.drag.reset();
    } else if (outcome.forLook && LookPointer(game.state.look, pointer)) {
        ShowLook(game.state);
    }
    if (outcome.click && game.list.open &&
        PuzzleListClick(game, outcome.click->x, outcome.click->y)) {
        return;
    }
    for (const GameKey& key : outcome.keys) GameKeyDown(game, key.code, key.key);
}

void GameKeyboardKey(Game& game, uint32_t code, KeyId key) {
    if (const std::optional<GameKey> mapped = MapKey(game.keyMap, GameKey{code, key})) {
        GameKeyDown(game, mapped->code, mapped->key);
    }
}

void GamePad(Game& game, const PadInput& input) {
    const bool first = !game.pad.inUse;
    const std::vector<GameKey> keys = PadKeys(game.pad, input, game.list.open);
    if (first) {
        ShowNotice(game, std::string(kPadLegend), kPadLegendTicks);
        UpdateStatusLine(game);
    }
    for (const GameKey& key : keys) GameKeyDown(game, key.code, key.key);
}

void LoadPlayerKeys(Game& game, const std::optional<std::filesystem::path>& progress) {
    if (!progress) return;
    const std::filesystem::path path = KeyMapPath(*progress);
    FetchKeptFile(path);
    std::vector<std::string> problems;
    game.keyMap = LoadKeyMap(path, problems);
    for (const std::string& problem : problems) game.host.Warn("vumo: " + problem);
}

void GameLogic(Game& game) {
    for (const GameKey& key : PadTick(game.pad, game.list.open))
        GameKeyDown(game, key.code, key.key);
    if (const auto bake = AdvanceAnimations(game.state)) {
        const auto& a = bake->angles;
        RotateAndCollectFaces(game.scene, game.trig, a[0], a[1], a[2], true);
        game.puzzle.boardTurn = AfterBake(game.puzzle.boardTurn, a[0], a[1], a[2]);
    }
    AdvancePuzzleTimers(game);
    if (game.escapeGuardTicks > 0) --game.escapeGuardTicks;
    UpdateFit(game);
    while (const std::optional<uint32_t> code = NextTypedKey(game)) ApplyCharacterKey(game, *code);
    UpdateStatusLine(game);
}

int32_t QuietTicks(const Game& game, bool withReminder) {
    if (Animating(game.state) || LookTurning(game.state.look) || !game.puzzle.typedAhead.empty() ||
        PadSticksHeld(game.pad)) {
        return 0;
    }
    int32_t quiet = QuietTimerTicks(game, withReminder);
    if (game.escapeGuardTicks > 0) quiet = std::min(quiet, game.escapeGuardTicks - 1);
    return quiet;
}

void GameDraw(Game& game, Platform& platform) {
    const ImageView buffer(game.renderBuffer, kBufferWidth, kBufferHeight);
    if (game.state.redraw) {
        RenderScene(game, buffer);
        if (game.puzzle.solvedShown) {
            if (game.solvedText.Empty()) game.solvedText = SolvedText(game.fonts);
            DrawSolvedBanner(buffer, game.solvedText);
        }
        DrawStatusAndList(game, buffer);
        ++game.renderCount;
    }
    CopyShownRegion(buffer, ImageView(game.screen, kScreenWidth, kScreenHeight));
    ++game.frameCount;
    platform.Present(game.screen);
}

void DrawStatusAndList(const Game& game, ImageView renderBuffer) {
    if (!game.list.open) DrawStatusLine(game, renderBuffer);
    DrawPuzzleList(game, renderBuffer);
}

void RenderScene(Game& game, ImageView renderBuffer) {
    const FrameTargets targets{renderBuffer,
                               ConstImageView(game.backdrop, kBackdropWidth, kBackdropHeight),
                               ConstImageView(game.controlPanel, kPanelWidth, kPanelHeight)};
    RenderFrame(game.renderer, game.scene, game.trig, game.state.view, targets, game.state.redraw,
                PuzzleMarks(game));
}

std::unique_ptr<GameRun> StartGame(Platform& platform, const FaceLibrary& library, Fonts& fonts,
                                   const GameSettings& settings) {
    if (const Result<void> started = platform.Start(); !started)
        RaiseDisplayError(started.Error().message);
    if (!platform.HasMode(kScreenWidth, kScreenHeight, kColourDepth)) {
        platform.ShowErrorBox(ModeErrorText());
        return nullptr;
    }
    if (const Result<void> opened = platform.OpenScreen(); !opened)
        RaiseDisplayError(opened.Error().message);

    auto run = std::make_unique<GameRun>(platform, fonts);
    Game& game = run->game;
    game.library = &library;
    InitGame(game);
    if (const Result<void> usable = FontsUsable(fonts); !usable) {
        game.host.Warn("vumo: " + usable.Error().message + "; the game shows no text");
    }
    const std::optional<std::filesystem::path> progress = ProgressPath(settings.progress);
    LoadPlayProgress(game, progress);
    LoadPlayerKeys(game, progress);
    game.escapeGuardTicks = kEscapeGuardTicks;
    const std::vector<std::string>& args = settings.args;
    StartScene(game, args.empty() ? FirstUnsolvedPuzzle(game.status.progress, ".") : args.front());
    return run;
}

void RunGame(Platform& platform, const FaceLibrary& library, Fonts& fonts,
             const GameSettings& settings) {
    if (const std::unique_ptr<GameRun> run = StartGame(platform, library, fonts, settings)) {
        RunMainLoop(run->game, platform);
    }
}

}  // namespace vumo
