#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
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
    std::string data, reason;
    // A folder, a FIFO or a device is refused like a missing file; a short file is no error.
    if (!ReadFilePrefix(path, std::min(bytes, capacity), data, reason)) {
        throw InOutError("Cannot open file \"" + Excerpt(path) + "\": " + reason);
    }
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
        // The exit code stays that of a missing file; the player is told which file it was.
        game.host.ShowErrorBox("puzzle file " + Excerpt(name) + " not found");
        throw ProgramExit{1};
    }
    game.puzzle = PuzzleSession{};
    game.puzzle.scenePath = name;
    try {
        LoadScene(game.scene, *game.library, name);
    } catch (const KeywordError& e) {
        // The game runs on without a piece and without a render; any other error ends it.
        game.host.ShowErrorBox(e.what());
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

void ToggleDeadEndWarnings(Game& game) {
    bool& on = game.status.progress.deadEndWarnings;
    on = !on;
    ShowNotice(game, on ? kWarningsOnNotice : kWarningsOffNotice, kNoticeTicks);
    SavePlayProgress(game);
}

// A key that goes by its character code, at once or taken from those typed ahead.
void ApplyCharacterKey(Game& game, uint32_t code) {
    if (EscapeGuarded(game, code)) return;
    if (code == kDeadEndWarningKey && HasSolutionBlock(game)) {
        ToggleDeadEndWarnings(game);
        return;
    }
    const BoardKey* board = FindBoardKey(code);
    const bool moveStarts = board != nullptr && !board->turn && !game.state.moveActive[0] &&
                            !game.state.moveActive[1] && !game.state.moveActive[2];
    if (moveStarts && !MoveKeepsRegionInView(game, *board)) {
        game.host.Play(Sound::kRefusalBuzz);
        return;
    }
    const auto moving = game.state.moveActive;
    const auto turning = game.state.turnActive;
    const KeyRequest request = ApplyKey(game.state, code);
    if (request.exit) game.quit = true;
    // Without a current piece "n" has nothing to go on from: it only asks for a redraw.
    const bool next = request.nextPiece && game.scene.currentPiece != nullptr;
    if (next) {
        game.scene.currentPiece =
            NextUnsetPiece(game.scene, game.scene.currentPiece, game.puzzle.setPieces);
        SelectPieceAndCollectFaces(game.scene, game.trig);
    }
    const bool started = game.state.moveActive != moving || game.state.turnActive != turning;
    // "Solved!" stays until the board starts its next move or turn.
    if (started) game.puzzle.solvedShown = false;
    bool changed = started || next;
    if (code == kSetKey) changed = SetCurrentPiece(game) || changed;
    if (code == kTakeBackKey) changed = TakeBackPiece(game) || changed;
    if (code == kHintKey) ShowHint(game);
    if (changed) {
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

void LoadPlayerKeys(Game& game, bool headless) {
    const std::optional<std::filesystem::path> progress = ProgressPath(headless);
    if (!progress) return;
    const std::filesystem::path path = KeyMapPath(*progress);
    FetchKeptFile(path);
    std::vector<std::string> problems;
    game.keyMap = LoadKeyMap(path, problems);
    for (const std::string& problem : problems) std::cerr << "vumo: " << problem << std::endl;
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
            if (game.solvedText.Empty()) game.solvedText = SolvedText();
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

std::unique_ptr<GameRun> StartGame(Platform& platform, const FaceLibrary& library,
                                   const std::vector<std::string>& args) {
    std::string error;
    if (!platform.Start(error)) RaiseDisplayError(error);
    if (!platform.HasMode(kScreenWidth, kScreenHeight, kColourDepth)) {
        platform.ShowErrorBox(ModeErrorText());
        return nullptr;
    }
    if (!platform.OpenScreen(error)) RaiseDisplayError(error);

    auto run = std::make_unique<GameRun>(platform);
    Game& game = run->game;
    game.library = &library;
    InitGame(game);
    LoadPlayProgress(game, HeadlessRequested());
    LoadPlayerKeys(game, HeadlessRequested());
    game.escapeGuardTicks = kEscapeGuardTicks;
    StartScene(game, args.empty() ? FirstUnsolvedPuzzle(game.status.progress, ".") : args.front());
    return run;
}

void RunGame(Platform& platform, const FaceLibrary& library, const std::vector<std::string>& args) {
    if (const std::unique_ptr<GameRun> run = StartGame(platform, library, args)) {
        RunMainLoop(run->game, platform);
    }
}

}  // namespace vumo
