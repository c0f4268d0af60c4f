#pragma once
// The game framework: the display, the main loop with its callbacks and off-screen surfaces.
//
// The game talks to the screen only through the operations below, named after the classic
// game-framework calls it was written against. They are thin names over the platform
// (platform.h), which the intro has used before them: GM_init starts it, GM_setMode opens its
// screen (already open after the intro: the same window), GM_mainLoop is the game's loop over
// its events and GM_swapBuffers presents the display context's picture. The parameters that are
// accepted and ignored are listed in platform.h.
//
// What the game can rely on:
//   - All calls come from one thread; callbacks run one at a time from GM_mainLoop.
//   - GM_mainLoop returns after GM_exit (called from a callback), after the window's close
//     command, on SIGTERM or SIGINT, or when the headless script runs out.
//   - GameLogic runs at a fixed 60 ticks per second of game time; the draw callback runs once
//     per displayed frame and ends in GM_swapBuffers. Headless, the script's "tick" and "frame"
//     say how many of each run, "key" delivers a key and "stats" prints the counts.
//   - Every surface is a gap-free RGB565 array: pixel (x, y) is pixels[y * width + x].
//   - Surfaces and records are owned by the layer and live until GM_shutdown.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform.h"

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
};

// Eleven driver options. The values select drivers of the original framework; the platform
// needs none of them.
struct GMDriverOptions {
    std::array<int32_t, 11> values{};
};

struct GMModeInfo {
    int32_t xRes = 0;
    int32_t yRes = 0;
    int32_t bitsPerPixel = 0;
};

// An input event. The message's low 8 bits are the key's character code; key names the keys
// that type no character (their code is 0).
struct GMEvent {
    uint32_t what = 0;
    uint32_t when = 0;
    int32_t whereX = 0;
    int32_t whereY = 0;
    uint32_t modifiers = 0;
    uint32_t message = 0;
    KeyId key = KeyId::kCharacter;
};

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

// The display the game renders for: the platform's screen.
inline constexpr int32_t kDisplayWidth = kScreenWidth;
inline constexpr int32_t kDisplayHeight = kScreenHeight;
inline constexpr int32_t kTicksPerSecond = 60;

void GM_setDriverOptions(const GMDriverOptions& options);
// Starts the platform of this run (ActivePlatform). Null on failure; MGL_result and
// MGL_errorMsg then say why.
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
// Releases every record and surface and the platform (the window closes). Safe to call more
// than once.
void GM_shutdown();

MGLDC* MGL_createMemoryDC(int32_t width, int32_t height, int32_t bits, const PixelFormat* format);
void MGL_makeCurrentDC(MGLDC* dc);
// Copies source columns left..right-1, rows top..bottom-1 to (dstX, dstY) of dst. Only
// operation 0 (replace) exists. The rectangle is clipped to both surfaces.
void MGL_bitBltCoord(MGLDC* dst, const MGLDC* src, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t dstX, int32_t dstY, int32_t op);
int32_t MGL_result();
const char* MGL_errorMsg(int32_t code);

}  // namespace vumo
