#pragma once
// The game shell: set-up, what a key, a logic tick and a frame do, and the game's state.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/animation.h"
#include "game/framework/platform.h"
#include "game/framework/text_mask.h"
#include "game/game_host.h"
#include "game/play_status.h"
#include "game/puzzle_list.h"
#include "geometry/board_set.h"
#include "geometry/face_library.h"
#include "geometry/matrix.h"
#include "geometry/model.h"
#include "geometry/puzzle.h"
#include "geometry/region.h"
#include "render/frame.h"

namespace vumo {

inline constexpr int32_t kColourDepth = 16;
inline constexpr const char* kDefaultSceneFile = "scene001.vum";
inline constexpr const char* kBackdropFile = "sterne.dat";
inline constexpr const char* kControlPanelFile = "steuerung.dat";

// Thrown to end the program at once with an exit code, after any message is shown (a missing
// scene file).
struct ProgramExit {
    int code = 0;
};

struct Game {
    explicit Game(GameHost& gameHost) : host(gameHost) {}

    GameHost& host;  // sounds and error boxes
    GameState state;
    TrigTables trig;
    const FaceLibrary* library = nullptr;
    Scene scene;
    Renderer renderer;
    // Pictures of gap-free RGB565 rows, made by InitGame.
    std::vector<uint16_t> renderBuffer;  // 1000 x 800
    std::vector<uint16_t> backdrop;      // 600 x 600, from sterne.dat
    std::vector<uint16_t> controlPanel;  // 200 x 600, from steuerung.dat
    std::vector<uint16_t> screen;        // 800 x 600: the shown region of the render buffer
    // What the headless "stats" command counts.
    uint64_t frameCount = 0;   // frames shown so far
    uint64_t renderCount = 0;  // scene renders so far
    bool quit = false;         // Escape: the main loop ends

    // Puzzle play.
    std::string scenePath;                 // the file the scene came from
    std::string browsePath;                // the file Page Down / Up tried last
    BoardTurn boardTurn = IdentityTurn();  // the turns baked into the board so far
    std::deque<SetPiece> setPieces;        // in the order they were set
    bool fits = false;                     // the current piece fits (see UpdateFit)
    // The fit UpdateFit judged last and what it judged: it judges again only when the piece, the
    // turn or the offset changes, so that a fit costs its piece's cubes once per settled move,
    // never once per tick. Cleared with the scene and whenever a piece is set or taken out.
    struct FitJudgement {
        const TStein* piece = nullptr;
        BoardTurn turn = IdentityTurn();
        TVektor offset;
        RegionFit fit;  // where each cube landed, and whether the piece fits
    };
    std::optional<FitJudgement> lastFit;
    bool solvedShown = false;  // "Solved!" until the board next moves or turns
    TextMask solvedText;       // rendered once, when first shown
    int32_t flashTicks = 0;    // logic ticks the refused piece still flashes
    // The hint shown last: where its piece goes in a packing, in the board's own cells. It glows
    // while its piece is current and ticks are left.
    struct Hint {
        const TStein* piece = nullptr;
        std::vector<GridCell> cells;
        int32_t ticks = 0;
    };
    std::optional<Hint> hint;

    // What puzzle play tells the status line (scenes with a solution block only).
    int32_t keysUsed = 0;     // keys that acted since the puzzle started
    int32_t hintsUsed = 0;    // hints shown since the puzzle started
    std::string notice;       // a passing line for the status line; empty for none
    int32_t noticeTicks = 0;  // logic ticks the notice still stays
    PlayStatus status;        // typed-ahead keys, the status line, progress
    PuzzleList list;          // Tab's list of the folder's puzzles
};

// A game set up on its platform for its loop: the host its sounds and boxes go to, and the game.
struct GameRun {
    explicit GameRun(Platform& platform) : host(platform), game(host) {}
    PlatformHost host;
    Game game;
};

// Starts the platform and opens its screen, where the intro has not already (it is the same
// window), and sets the game up on its scene with the progress kept so far. args are the
// command-line arguments after the program name; the first, if any, names the scene file. None
// after the mode error box; throws VumoError when there is no display, ProgramExit when the
// scene file is missing.
std::unique_ptr<GameRun> StartGame(Platform& platform, const FaceLibrary& library,
                                   const std::vector<std::string>& args);

// StartGame, then the game until Escape, the window's close command, a quit signal or the end
// of the headless script.
void RunGame(Platform& platform, const FaceLibrary& library, const std::vector<std::string>& args);

// Tables, initial state, pictures and the two images.
void InitGame(Game& game);
// Loads the scene and selects its first piece. Shows "puzzle file NAME not found" and throws
// ProgramExit{1} when the file is missing.
void StartScene(Game& game, const std::string& name);

// A key went down: its character code, and which key it was (KeyId).
void GameKeyDown(Game& game, uint32_t code, KeyId key);
// The pointer: a drag on the view turns the free look (not while the puzzle list is open).
void GamePointer(Game& game, const Pointer& pointer);
// One logic tick: moves, turns and the free look advance, typed-ahead keys act, the timers run
// down.
void GameLogic(Game& game);
// The logic ticks from now that change nothing a player sees or hears: 0 while the board moves,
// the look turns or keys wait their turn; while only timers count down, those before the next
// change; kStill (puzzle_play.h) when nothing runs at all, so that no tick changes anything until
// the next key.
int32_t QuietTicks(const Game& game);

// One frame: renders the scene when a redraw is due, then shows the shown region.
void GameDraw(Game& game, Platform& platform);
// The scene's frame as GameDraw renders it (backdrop, board and pieces, panel) into a render
// buffer of 1000 x 800, without the status line, the banner or the list over it.
void RenderScene(Game& game, ImageView renderBuffer);

// Reads up to bytes of a raw little-endian RGB565 image into pixels from the first. A short file
// fills what it has and leaves the rest; a file that cannot be opened throws InOutError naming
// it.
void LoadRawImage(const std::string& path, std::span<uint16_t> pixels, size_t bytes);

}  // namespace vumo
