// The game framework's operations over the platform: records, surfaces, blits, callbacks, result
// codes, and the game's main loop.

#include "framework.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <sstream>

#include "geometry/errors.h"

namespace vumo {
namespace {

// The framework's whole state except the last result. It is created by the first call that needs
// it and destroyed by GM_shutdown, which ends the life of every surface and of the GMGame record
// handed out.
struct FrameworkState {
    bool started = false;  // GM_init succeeded
    GMGame game;
    std::deque<MGLDC> surfaces;  // a deque never moves its elements: handed-out pointers stay
    GMDrawFunc draw;
    GMGameLogicFunc logic;
    GMKeyDownFunc keyDown;
    GMStatsFunc stats;
    bool exitRequested = false;
    bool displayOpen = false;
    uint64_t frames = 0;  // GM_swapBuffers calls so far
};

constexpr double kTickSeconds = 1.0 / kTicksPerSecond;
// After a stall (a dragged window, a debugger) the game does not race to catch up: at most this
// much game time is made up at once.
constexpr double kMaxCatchUpSeconds = 0.25;

std::unique_ptr<FrameworkState>& State() {
    static std::unique_ptr<FrameworkState> state;
    return state;
}

// Creating the state on demand lets callbacks be registered before GM_init, and gives a fresh,
// empty state after GM_shutdown.
FrameworkState& EnsureState() {
    auto& state = State();
    if (!state) state = std::make_unique<FrameworkState>();
    return *state;
}

// Kept outside FrameworkState, so the reason for a failure can still be read after GM_shutdown.
int32_t g_result = grOK;
std::string g_errorText;

void SetResult(int32_t code, std::string text) {
    g_result = code;
    g_errorText = std::move(text);
}

// Appends a surface owned by the state. Callers must pass positive sizes; a width of 800 gives
// 1600 bytes per line.
MGLDC& NewSurface(FrameworkState& state, int32_t width, int32_t height, const PixelFormat& format) {
    MGLDC& dc = state.surfaces.emplace_back();
    dc.width = width;
    dc.height = height;
    dc.bitsPerPixel = 16;
    dc.bytesPerLine = width * 2;
    dc.format = format;
    // New surfaces start black: nothing in the game relies on their first content.
    dc.storage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Taken only after the storage has its final size: resizing it later could leave this pointer
    // dangling, and a copied MGLDC would still point at the original's pixels.
    dc.surface = dc.storage.data();
    return dc;
}

// True while the loop goes on: no GM_exit and no quit signal.
bool Running(const FrameworkState& state) {
    return !state.exitRequested && !QuitSignalled();
}

// Running is tested before every step, so a GM_exit from inside a callback cancels the rest of the
// count. An empty callback makes no calls.
void Repeat(const FrameworkState& state, uint32_t count, const std::function<void()>& step) {
    for (uint32_t i = 0; i < count && Running(state) && step; ++i) step();
}

// Time is passed in milliseconds, so 1.5 seconds becomes 1500. The event lives on this stack
// frame, so the callback must not keep its pointer.
void KeyDown(FrameworkState& state, const Event& key, double now) {
    GMEvent event;
    event.what = kEventKeyDown;
    event.when = static_cast<uint32_t>(now * 1000.0);
    event.message = key.code;
    event.key = key.key;
    if (state.keyDown) state.keyDown(&event);
}

void PrintStats(const FrameworkState& state) {
    std::ostringstream line;
    line << "stats frames=" << state.frames;
    if (state.stats) line << ' ' << state.stats();
    std::cout << line.str() << std::endl;
    // errno is read first because later calls may change it. Clearing the stream makes it usable
    // again after the throw, and an errno of 0 is reported as EIO.
    if (!std::cout) {
        const int reason = errno;
        std::cout.clear();
        throw InOutError(std::string("Cannot write the stats line to standard output: ") +
                         std::strerror(reason != 0 ? reason : EIO));
    }
}

// Real time: the logic ticks that are due, then one frame.
class RealTimeStepper {
  public:
    // Starting from the current time keeps whatever passed before the loop from counting as due
    // ticks.
    explicit RealTimeStepper(const Platform& platform) : last_(platform.Now()) {}

    void Step(FrameworkState& state, Platform& platform) {
        const double now = platform.Now();
        // A gap of 0.04 seconds runs two ticks and carries about 0.007 over to the next step; a
        // gap of one second is cut to 0.25, about 15 ticks.
        pending_ = std::min(pending_ + (now - last_), kMaxCatchUpSeconds);
        last_ = now;
        while (pending_ >= kTickSeconds && Running(state)) {
            if (state.logic) state.logic();
            pending_ -= kTickSeconds;
        }
        // A tick may have called GM_exit, in which case no further frame is drawn.
        if (!Running(state)) return;
        if (state.draw) {
            state.draw();
        } else {
            // Without a draw callback nothing else here would pause, so a short wait keeps the
            // loop from spinning.
            platform.Wait(0.001);
        }
    }

  private:
    double last_;
    double pending_ = 0.0;  // game time not yet turned into ticks
};

}  // namespace

void GM_setDriverOptions(const GMDriverOptions& /*options*/) {}

// The returned record belongs to the state, and its dc stays null until GM_setMode succeeds.
// Callbacks set earlier are kept.
GMGame* GM_init(const char* /*name*/) {
    FrameworkState& state = EnsureState();
    std::string error;
    if (!ActivePlatform().Start(error)) {
        SetResult(grNoDisplay, error);
        return nullptr;
    }
    state.started = true;
    state.exitRequested = false;
    SetResult(grOK, {});
    return &state.game;
}

void GM_setDrawFunc(GMDrawFunc func) {
    EnsureState().draw = std::move(func);
}
void GM_setGameLogicFunc(GMGameLogicFunc func) {
    EnsureState().logic = std::move(func);
}
void GM_setKeyDownFunc(GMKeyDownFunc func) {
    EnsureState().keyDown = std::move(func);
}
void GM_setModeSwitchFunc(GMModeSwitchFunc /*func*/) {}
void GM_setStatsFunc(GMStatsFunc func) {
    EnsureState().stats = std::move(func);
}

// Success leaves the last result as it was; mode may be null when only the answer matters.
int GM_findMode(GMModeInfo* mode, int32_t xRes, int32_t yRes, int32_t bits) {
    FrameworkState& state = EnsureState();
    if (!state.started) {
        SetResult(grNoInit, "the game framework is not initialised");
        return 0;
    }
    if (!ActivePlatform().HasMode(xRes, yRes, bits)) {
        SetResult(grNoModeSupport, "display mode not available");
        return 0;
    }
    if (mode != nullptr) *mode = GMModeInfo{xRes, yRes, bits};
    return 1;
}

int GM_setMode(GMModeInfo* mode, int32_t /*windowed*/, int32_t /*pages*/, int32_t /*forceSysMem*/) {
    FrameworkState& state = EnsureState();
    if (!state.started) {
        SetResult(grNoInit, "the game framework is not initialised");
        return 0;
    }
    // Only the size is compared; bitsPerPixel is not looked at.
    if (mode == nullptr || mode->xRes != kDisplayWidth || mode->yRes != kDisplayHeight) {
        SetResult(grNoModeSupport, "display mode not available");
        return 0;
    }
    std::string error;
    if (!ActivePlatform().OpenScreen(error)) {
        SetResult(grFailedInit, error);
        return 0;
    }
    // A repeated call keeps the existing display surface, so pointers to it and its picture stay
    // valid.
    if (state.game.dc == nullptr) {
        state.game.dc = &NewSurface(state, kDisplayWidth, kDisplayHeight, kRgb565Format);
    }
    state.displayOpen = true;
    SetResult(grOK, {});
    return 1;
}

// Returns at once unless GM_setMode has succeeded. Each pass handles one event; real time advances
// only on kIdle, while kTick and kFrame run exact counts whatever the clock says.
void GM_mainLoop() {
    FrameworkState& state = EnsureState();
    if (!state.displayOpen) return;
    Platform& platform = ActivePlatform();
    // A GM_exit made before the loop starts is therefore forgotten.
    state.exitRequested = false;
    RealTimeStepper realTime(platform);
    while (Running(state)) {
        const Event event = platform.Poll();
        switch (event.type) {
            case EventType::kQuit:
            case EventType::kClose:
                return;
            case EventType::kKey:
                KeyDown(state, event, platform.Now());
                break;
            case EventType::kTick:
                Repeat(state, event.count, state.logic);
                break;
            case EventType::kFrame:
                Repeat(state, event.count, state.draw);
                break;
            case EventType::kStats:
                PrintStats(state);
                break;
            case EventType::kIdle:
                realTime.Step(state, platform);
                break;
        }
    }
}

// Only sets the flag: the callback that calls it still runs to its end, and the loop stops at its
// next Running test.
void GM_exit() {
    EnsureState().exitRequested = true;
}

void GM_swapBuffers(int32_t /*waitVRT*/) {
    FrameworkState& state = EnsureState();
    const MGLDC* display = state.game.dc;
    // Calls made before the display is open are ignored and not counted as frames.
    if (!state.displayOpen || display == nullptr) return;
    ++state.frames;
    ActivePlatform().Present(
        {display->surface, static_cast<size_t>(display->width) * display->height});
}

// Must not be called from a callback, since GM_mainLoop still holds a reference to the state being
// destroyed.
void GM_shutdown() {
    State().reset();
    ReleasePlatform();
}

MGLDC* MGL_createMemoryDC(int32_t width, int32_t height, int32_t bits, const PixelFormat* format) {
    if (width <= 0 || height <= 0 || bits != 16) {
        SetResult(grInvalidDC, "only 16-bit surfaces of positive size exist");
        return nullptr;
    }
    // A null format means RGB565. The format is only recorded; no pixels are converted to it.
    return &NewSurface(EnsureState(), width, height, format != nullptr ? *format : kRgb565Format);
}

void MGL_makeCurrentDC(MGLDC* /*dc*/) {}

// Copies row by row after clipping, with no format conversion. Source and destination rows must
// not overlap in memory, because memcpy does not allow it.
void MGL_bitBltCoord(MGLDC* dst, const MGLDC* src, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t dstX, int32_t dstY, int32_t /*op*/) {
    if (dst == nullptr || src == nullptr) return;
    // Clip the source rectangle to the source, then to where it lands in the destination.
    if (left < 0) {
        // Moving an edge in the source moves the landing point equally: left -10 with dstX 5
        // becomes left 0 with dstX 15.
        dstX -= left;
        left = 0;
    }
    if (top < 0) {
        dstY -= top;
        top = 0;
    }
    right = std::min(right, src->width);
    bottom = std::min(bottom, src->height);
    if (dstX < 0) {
        left -= dstX;
        dstX = 0;
    }
    if (dstY < 0) {
        top -= dstY;
        dstY = 0;
    }
    // Needs the final left and dstX, so it follows the clipping above. With dstX 750 on an
    // 800-wide surface and left 0, right is at most 50.
    right = std::min(right, left + (dst->width - dstX));
    bottom = std::min(bottom, top + (dst->height - dstY));
    if (right <= left || bottom <= top) return;
    const size_t rowBytes = static_cast<size_t>(right - left) * sizeof(uint16_t);
    for (int32_t y = top; y < bottom; ++y) {
        const uint16_t* from = src->surface + static_cast<size_t>(y) * src->width + left;
        uint16_t* to = dst->surface + static_cast<size_t>(dstY + (y - top)) * dst->width + dstX;
        std::memcpy(to, from, rowBytes);
    }
}

int32_t MGL_result() {
    return g_result;
}

// The detailed text is given only for the most recent code; others get a fixed phrase. A pointer
// to the detailed text holds only until the next SetResult.
const char* MGL_errorMsg(int32_t code) {
    if (code == g_result && !g_errorText.empty()) return g_errorText.c_str();
    switch (code) {
        case grOK:
            return "no error";
        case grNoInit:
            return "the game framework is not initialised";
        case grNoDisplay:
            return "no display available";
        case grNoModeSupport:
            return "display mode not available";
        case grFailedInit:
            return "the display could not be opened";
        case grNoMem:
            return "out of memory";
        case grInvalidDC:
            return "invalid device context";
        default:
            return "unknown error";
    }
}

}  // namespace vumo
