#pragma once
// The game framework: the display, the main loop with its callbacks, and off-screen surfaces.
//
// The game talks to the screen only through the operations below, named after the classic
// game-framework calls it was written against. Two backends stand behind them, chosen once by
// GM_init:
//   - SDL2 (the default): a borderless full-screen desktop window, or a plain 800x600 window
//     with VUMO_WINDOWED=1; the 800x600 picture is scaled to fit, aspect kept, centred on black.
//   - headless (VUMO_SCRIPT=FILE): no window and no real time; the main loop runs the commands
//     of FILE (see script.h) against an 800x600 memory display (see headless_display.h).
//
// Contract every backend keeps:
//   - All calls come from one thread; callbacks run one at a time from GM_mainLoop.
//   - GM_mainLoop returns after GM_exit (called from a callback), after the window is closed,
//     or when the script runs out.
//   - GameLogic runs at a fixed 60 ticks per second of game time; the draw callback runs once
//     per displayed frame and ends in GM_swapBuffers.
//   - Every surface is a gap-free RGB565 array: pixel (x, y) is pixels[y * width + x].
//   - Surfaces and records are owned by the layer and live until GM_shutdown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vumo {

// Twelve integers: red, green, blue, reserved masks, then position and adjustment of each.
struct PixelFormat {
    int32_t redMask = 31, greenMask = 63, blueMask = 31, rsvdMask = 0;
    int32_t redPos = 11, redAdjust = 3;
    int32_t greenPos = 5, greenAdjust = 2;
    int32_t bluePos = 0, blueAdjust = 3;
    int32_t rsvdPos = 0, rsvdAdjust = 0;
};

inline constexpr PixelFormat kRgb565Format{};

// A device context: a display or an off-screen surface of 16-bit pixels.
struct MGLDC {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 16;
    int32_t bytesPerLine = 0;
    PixelFormat format;
    uint16_t* surface = nullptr;  // pixel (0, 0); rows follow without gaps
    std::vector<uint16_t> storage;
};

// The framework's game record; the display context comes first, as the game expects.
struct GMGame {
    MGLDC* dc = nullptr;
    std::string name;
};

// Eleven driver options. The values select drivers of the original framework; our backends
// accept and keep them but need none of them.
struct GMDriverOptions {
    std::array<int32_t, 11> values{};
};

struct GMModeInfo {
    int32_t xRes = 0;
    int32_t yRes = 0;
    int32_t bitsPerPixel = 0;
};

// Keys that produce no character. They reach the key-down callback with character code 0 and
// this identifier in GMEvent::key; every character key has kKeyNone there.
enum GMKey : uint32_t { kKeyNone = 0, kKeyPageDown, kKeyPageUp, kKeyF2 };

// An input event. The sixth word is the message; its low 8 bits are the key's character code.
struct GMEvent {
    uint32_t what = 0;
    uint32_t when = 0;
    int32_t whereX = 0;
    int32_t whereY = 0;
    uint32_t modifiers = 0;
    uint32_t message = 0;
    GMKey key = kKeyNone;  // which key without a character, if it is one
};
static_assert(offsetof(GMEvent, message) == 20, "the key code sits in the sixth word");

inline constexpr uint32_t kEventKeyDown = 1;

using GMDrawFunc = std::function<void()>;
using GMGameLogicFunc = std::function<void()>;
using GMKeyDownFunc = std::function<void(GMEvent* event)>;
using GMModeSwitchFunc = std::function<void(GMModeInfo* mode, bool windowed)>;
// Extra text for the headless "stats" command (the game reports its render count).
using GMStatsFunc = std::function<std::string()>;

// Result codes of MGL_result.
enum MGLResult : int32_t {
    grOK = 0,
    grNoInit = -1,
    grNoDisplay = -2,
    grNoModeSupport = -3,
    grFailedInit = -4,
    grNoMem = -5,
    grInvalidDC = -6,
};

// Game sounds: mono signed 16-bit samples at this rate.
inline constexpr int32_t kSoundRate = 22050;

// The display the game renders for.
inline constexpr int32_t kDisplayWidth = 800;
inline constexpr int32_t kDisplayHeight = 600;
inline constexpr int32_t kTicksPerSecond = 60;

void GM_setDriverOptions(const GMDriverOptions& options);
// Chooses the backend (headless when VUMO_SCRIPT is set) and starts it. Null on failure;
// MGL_result and MGL_errorMsg then say why.
GMGame* GM_init(const char* name);
void GM_setDrawFunc(GMDrawFunc func);
void GM_setGameLogicFunc(GMGameLogicFunc func);
void GM_setKeyDownFunc(GMKeyDownFunc func);
void GM_setModeSwitchFunc(GMModeSwitchFunc func);
void GM_setStatsFunc(GMStatsFunc func);
// Non-zero when the display can show xRes x yRes at bits per pixel; fills mode.
int GM_findMode(GMModeInfo* mode, int32_t xRes, int32_t yRes, int32_t bits);
// Opens the display in mode; non-zero on success.
int GM_setMode(GMModeInfo* mode, int32_t windowed, int32_t pages, int32_t forceSysMem);
void GM_mainLoop();
void GM_exit();
// Shows the display context's picture.
void GM_swapBuffers(int32_t waitVRT);
// Queues a game sound (kSoundRate mono samples) to play after whatever is still playing. The
// desktop plays it through the sound device when there is one; headless it is dropped.
void GM_playSound(std::span<const int16_t> samples);
// Closes the window and releases every record and surface. Safe to call more than once.
void GM_shutdown();

MGLDC* MGL_createMemoryDC(int32_t width, int32_t height, int32_t bits, const PixelFormat* format);
void MGL_makeCurrentDC(MGLDC* dc);
MGLDC* MGL_currentDC();
// Copies source columns left..right-1, rows top..bottom-1 to (dstX, dstY) of dst. Only
// operation 0 (replace) exists. The rectangle is clipped to both surfaces.
void MGL_bitBltCoord(MGLDC* dst, const MGLDC* src, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t dstX, int32_t dstY, int32_t op);
int32_t MGL_result();
const char* MGL_errorMsg(int32_t code);

// The error box of the active platform: a modal box titled "Error" on the desktop, one line
// "Error: <message>" on standard error when headless. The message always reaches standard
// error. Usable before GM_init.
void ShowPlatformErrorBox(const std::string& message);

// True when VUMO_SCRIPT selects the headless backend.
bool HeadlessRequested();

}  // namespace vumo
