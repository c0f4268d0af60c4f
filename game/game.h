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
#include "game/game_host.h"
#include "game/key_map.h"
#include "game/pad_play.h"
#include "game/play_status.h"
#include "game/pointer_play.h"
#include "game/puzzle_list.h"
#include "game/puzzle_session.h"
#include "model/face_library.h"
#include "model/matrix.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/text_mask.h"
#include "puzzle/board_set.h"
#include "puzzle/fit.h"
#include "puzzle/region.h"
#include "render/frame.h"

namespace vumo {

inline constexpr int32_t kColourDepth = 16;
inline constexpr const char* kDefaultSceneFile = "scene001.vum";
inline constexpr const char* kBackdropFile = "sterne.dat";
inline constexpr const char* kControlPanelFile = "steuerung.dat";

// Half a second.
inline constexpr int32_t kEscapeGuardTicks = 30;

// Thrown to end the program at once with an exit code, after any message is shown (a missing
// scene file).
struct ProgramExit {
    int code = 0;
};

struct Game {
    Game(GameHost& gameHost, Fonts& gameFonts) : host(gameHost), fonts(gameFonts) {}

    GameHost& host;  // sounds and error boxes
    Fonts& fonts;    // the status line's, the list's and the banner's text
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
    // Logic ticks from the game's start in which Escape does not quit: a second press meant
    // for the film (Escape skips it) does not end the game it gives way to.
    int32_t escapeGuardTicks = 0;

    // Puzzle play.
    PuzzleSession puzzle;             // the puzzle played now: made whole at every load
    std::string browsePath;           // the file Page Down / Up tried last
    TextMask solvedText;              // "Solved!", rendered once, when first shown
    PlayStatus status;                // the status line and the progress, over the whole run
    PuzzleList list;                  // Tab's list of the folder's puzzles
    PuzzleFactsCache puzzleFacts;     // what the list and a puzzle's start read of its file
    PuzzleFolderCache puzzleFolders;  // the puzzle files of the folders met
    PointerPlay pointer;              // the mouse's press and slide under way
    PadPlay pad;                      // the gamepads' buttons and sticks
    KeyMap keyMap;                    // the player's own keys (game/key_map.h)
};

// A game set up on its platform for its loop: the host its sounds and boxes go to, and the game.
struct GameRun {
    GameRun(Platform& platform, Fonts& fonts) : host(platform), game(host, fonts) {}
    PlatformHost host;
    Game game;
};

// What the program entry tells the game of the run: the command-line arguments after the
// program name (the first, if any, names the scene file) and where progress is kept.
struct GameSettings {
    std::vector<std::string> args;
    ProgressPlace progress;
};

// Starts the platform and opens its screen, where the intro has not already (it is the same
// window), and sets the game up on its scene with the progress kept so far, its text drawn with
// fonts. None after the mode
// error box; throws VumoError when there is no display, ProgramExit when the scene file is
// missing.
std::unique_ptr<GameRun> StartGame(Platform& platform, const FaceLibrary& library, Fonts& fonts,
                                   const GameSettings& settings);

// StartGame, then the game until Escape, the window's close command, a quit signal or the end
// of the headless script.
void RunGame(Platform& platform, const FaceLibrary& library, Fonts& fonts,
             const GameSettings& settings);

// Tables, initial state, pictures and the two images.
void InitGame(Game& game);
// Loads the scene and selects its first piece. Shows "puzzle file NAME not found" and throws
// ProgramExit{1} when the file is missing. A file that fails to load shows its error box; a
// missing section keyword leaves the game running without a piece and without a render, any
// other failure ends it (VumoError with the box's message, after the box).
void StartScene(Game& game, const std::string& name);

// A game key went down: its character code, and which key it was (KeyId).
void GameKeyDown(Game& game, uint32_t code, KeyId key);
// A key of the keyboard went down: it acts as the key the player's key map gives it, if any.
void GameKeyboardKey(Game& game, uint32_t code, KeyId key);
// A gamepad event: the keys its control gives act (game/pad_play.h); the status line names the
// pad's buttons when a pad is first used.
void GamePad(Game& game, const PadInput& input);
// Reads the player's key map beside the progress file (none without one); its problems go to the
// host's warnings.
void LoadPlayerKeys(Game& game, const std::optional<std::filesystem::path>& progress);
// The pointer: a drag on the view turns the free look (not while the puzzle list is open); a
// click on a key cap, a slide's drag and the wheel act as keys (game/pointer_play.h); a click on a
// row of the open puzzle list plays that puzzle.
void GamePointer(Game& game, const Pointer& pointer);
// One logic tick: moves, turns and the free look advance, typed-ahead keys act, the timers run
// down.
void GameLogic(Game& game);
// The logic ticks from now that change nothing a player sees or hears: 0 while the board moves,
// the look turns or keys wait their turn; while only timers count down, those before the next
// change; kStill (puzzle_play.h) when nothing runs at all, so that no tick changes anything until
// the next key.
// withReminder false leaves out the clocks towards the hint's suggestion, which run for half a
// minute while a player thinks: without them it tells when what shows now next changes.
int32_t QuietTicks(const Game& game, bool withReminder = true);

// One frame: renders the scene when a redraw is due, then shows the shown region.
void GameDraw(Game& game, Platform& platform);
// The scene's frame as GameDraw renders it (backdrop, board and pieces, panel) into a render
// buffer of 1000 x 800, without the status line, the banner or the list over it.
void RenderScene(Game& game, ImageView renderBuffer);
// What GameDraw paints over the scene's frame: the status line and the puzzle list. While the list
// is open the status line is not drawn: its lines reach further left than the list's box.
void DrawStatusAndList(const Game& game, ImageView renderBuffer);

// Reads up to bytes of a raw little-endian RGB565 image into pixels from the first. A short file
// fills what it has and leaves the rest; a file that cannot be opened throws InOutError naming
// it.
void LoadRawImage(const std::string& path, std::span<uint16_t> pixels, size_t bytes);

}  // namespace vumo
