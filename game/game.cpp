#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "game/puzzle_play.h"
#include "geometry/errors.h"
#include "geometry/rotation.h"
#include "geometry/scene_loader.h"
#include "geometry/text_fields.h"
#include "render/images.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

// Eleven driver options as the game has always passed them; the platform ignores them.
constexpr GMDriverOptions kDriverOptions{{-1, -1, 0, 0, 0, -1, 0, -1, 0, 0, 15}};

std::string ModeErrorText() {
    char text[64];
    std::snprintf(text, sizeof text, "Kann 800x600x%d nicht initialisieren", kColourDepth);
    return text;
}

}  // namespace

void RaiseMGLError() {
    throw VumoError(std::string("Vumo: MGL error ") + MGL_errorMsg(MGL_result()));
}

void LoadRawImage(const std::string& path, MGLDC& surface, size_t bytes) {
    const size_t capacity = static_cast<size_t>(surface.width) * surface.height * 2;
    std::string data, reason;
    // A folder, a FIFO or a device is refused like a missing file; a short file is no error.
    if (!ReadFilePrefix(path, std::min(bytes, capacity), data, reason)) {
        throw InOutError("Cannot open file \"" + Excerpt(path) + "\": " + reason);
    }
    // Little-endian words, byte by byte: an odd last byte sets only the low half of its pixel.
    for (size_t i = 0; i < data.size(); ++i) {
        uint16_t& pixel = surface.surface[i / 2];
        const auto byte = static_cast<uint16_t>(static_cast<unsigned char>(data[i]));
        pixel = (i % 2 == 0) ? static_cast<uint16_t>((pixel & 0xFF00u) | byte)
                             : static_cast<uint16_t>((pixel & 0x00FFu) | (byte << 8));
    }
}

void InitGame(Game& game) {
    FillTrigTables(game.trig);
    game.state = GameState{};

    const PixelFormat format = kRgb565Format;
    game.renderBuffer = MGL_createMemoryDC(kBufferWidth, kBufferHeight, kColourDepth, &format);
    game.backdrop = MGL_createMemoryDC(kBackdropWidth, kBackdropHeight, kColourDepth, &format);
    LoadRawImage(kBackdropFile, *game.backdrop, kBackdropWidth * kBackdropHeight * 2);
    game.controlPanel = MGL_createMemoryDC(kPanelWidth, kPanelHeight, kColourDepth, &format);
    LoadRawImage(kControlPanelFile, *game.controlPanel, kPanelWidth * kPanelHeight * 2);
}

void StartScene(Game& game, const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) {
        // The exit code stays that of a missing file; the player is told which file it was.
        game.host.ShowErrorBox("puzzle file " + Excerpt(name) + " not found");
        throw ProgramExit{1};
    }
    game.scenePath = name;
    game.lastFit.reset();
    try {
        LoadScene(game.scene, *game.library, name);
    } catch (const KeywordError& e) {
        // The game runs on without a piece and without a render; any other error ends it.
        game.host.ShowErrorBox(e.what());
        return;
    }
    game.scene.currentPiece = game.scene.pieces;
    SelectPiece(game.scene, game.trig);
    game.state.redraw = true;
    UpdateFit(game);
    PuzzleStarted(game);
}

namespace {

// A key that goes by its character code, at once or taken from those typed ahead.
void ApplyCharacterKey(Game& game, uint32_t code) {
    const auto moving = game.state.moveActive;
    const auto turning = game.state.turnActive;
    const KeyRequest request = ApplyKey(game.state, code);
    if (request.exit) GM_exit();
    // Without a current piece "n" has nothing to go on from: it only asks for a redraw.
    const bool next = request.nextPiece && game.scene.currentPiece != nullptr;
    if (next) {
        game.scene.currentPiece =
            NextUnsetPiece(game.scene, game.scene.currentPiece, game.setPieces);
        SelectPiece(game.scene, game.trig);
    }
    const bool started = game.state.moveActive != moving || game.state.turnActive != turning;
    // "Solved!" stays until the board starts its next move or turn.
    if (started) game.solvedShown = false;
    if (code == kSetKey) SetCurrentPiece(game);
    if (code == kTakeBackKey) TakeBackPiece(game);
    if (code == kHintKey) ShowHint(game);
    if (started || next || code == kSetKey || code == kTakeBackKey) CountKey(game);
    UpdateFit(game);
    NoteSolve(game);
}

}  // namespace

void GameKeyDown(Game& game, const GMEvent& event) {
    if (game.list.open) {
        PuzzleListKey(game, event);
    } else {
        switch (event.key) {
            case KeyId::kPageDown:
                SwitchToNeighbour(game, 1);
                return;
            case KeyId::kPageUp:
                SwitchToNeighbour(game, -1);
                return;
            case KeyId::kF2:
                SwitchScene(game, game.scenePath);
                return;
            case KeyId::kTab:
                if (HasSolutionBlock(game)) OpenPuzzleList(game);
                break;
            default: {
                // every other key goes by its character code
                const uint32_t code = event.message & 0xFFu;
                if (!TypeAhead(game, code)) ApplyCharacterKey(game, code);
                break;
            }
        }
    }
    UpdateStatusLine(game);
}

void GameLogic(Game& game) {
    if (const auto bake = AdvanceAnimations(game.state)) {
        const auto& a = bake->angles;
        RotateAndCollect(game.scene, game.trig, a[0], a[1], a[2], true);
        game.boardTurn = AfterBake(game.boardTurn, a[0], a[1], a[2]);
    }
    AdvancePuzzleTimers(game);
    UpdateFit(game);
    while (const std::optional<uint32_t> code = NextTypedKey(game)) ApplyCharacterKey(game, *code);
    UpdateStatusLine(game);
}

void GameDraw(Game& game) {
    MGL_makeCurrentDC(game.renderBuffer);
    if (game.state.redraw) {
        const FrameTargets targets{game.renderBuffer->surface, game.backdrop->surface,
                                   game.controlPanel->surface};
        RenderFrame(game.renderer, game.scene, game.trig, game.state.view, targets,
                    game.state.redraw, PuzzleMarks(game));
        if (game.solvedShown) {
            if (game.solvedText.Empty()) game.solvedText = SolvedText();
            DrawSolvedBanner(game.renderBuffer->surface, game.solvedText);
        }
        DrawStatusLine(game, game.renderBuffer->surface);
        DrawPuzzleList(game, game.renderBuffer->surface);
        ++game.renderCount;
    }
    MGLDC* display = game.framework->dc;
    MGL_makeCurrentDC(display);
    MGL_bitBltCoord(display, game.renderBuffer, kShownLeft, kShownTop, kShownRight, kShownBottom, 0,
                    0, 0);
    GM_swapBuffers(0);
}

void GameModeSwitch(GMModeInfo* /*mode*/, bool /*windowed*/) {}

void RunGame(Game& game, const FaceLibrary& library, const std::vector<std::string>& args) {
    game.library = &library;
    GM_setDriverOptions(kDriverOptions);
    game.framework = GM_init("Vumo");
    if (game.framework == nullptr) RaiseMGLError();

    GM_setDrawFunc([&game] { GameDraw(game); });
    GM_setGameLogicFunc([&game] { GameLogic(game); });
    GM_setKeyDownFunc([&game](GMEvent* event) { GameKeyDown(game, *event); });
    GM_setModeSwitchFunc(GameModeSwitch);
    GM_setStatsFunc([&game] {
        return "renders=" + std::to_string(game.renderCount) + " " + PuzzleStats(game);
    });

    GMModeInfo mode;
    if (!GM_findMode(&mode, 800, 600, kColourDepth)) {
        game.host.ShowErrorBox(ModeErrorText());
        return;
    }
    if (!GM_setMode(&mode, 0, 1, 0)) RaiseMGLError();

    InitGame(game);
    LoadPlayProgress(game, HeadlessRequested());
    StartScene(game, args.empty() ? std::string(kDefaultSceneFile) : args.front());
    GM_mainLoop();
}

}  // namespace vumo
