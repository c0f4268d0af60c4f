// The platform-independent half of the framework: records, surfaces, blits, callbacks and
// result codes. Everything that touches a platform goes through the Backend chosen in GM_init.

#include "framework.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "backend.h"

namespace vumo {
namespace {

struct FrameworkState {
    GMDriverOptions options;
    std::unique_ptr<Backend> backend;
    GMGame game;
    std::deque<MGLDC> surfaces;  // a deque never moves its elements: handed-out pointers stay
    MGLDC* current = nullptr;
    GMDrawFunc draw;
    GMGameLogicFunc logic;
    GMKeyDownFunc keyDown;
    GMModeSwitchFunc modeSwitch;
    GMStatsFunc stats;
    bool exitRequested = false;
    bool displayOpen = false;
    uint64_t frames = 0;
};

std::unique_ptr<FrameworkState>& State() {
    static std::unique_ptr<FrameworkState> state;
    return state;
}

FrameworkState& EnsureState() {
    auto& state = State();
    if (!state) state = std::make_unique<FrameworkState>();
    return *state;
}

int32_t g_result = grOK;
std::string g_errorText;

void SetResult(int32_t code, std::string text) {
    g_result = code;
    g_errorText = std::move(text);
}

MGLDC& NewSurface(FrameworkState& state, int32_t width, int32_t height, const PixelFormat& format) {
    MGLDC& dc = state.surfaces.emplace_back();
    dc.width = width;
    dc.height = height;
    dc.bitsPerPixel = 16;
    dc.bytesPerLine = width * 2;
    dc.format = format;
    // New surfaces start black: nothing in the game relies on their first content.
    dc.storage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    dc.surface = dc.storage.data();
    return dc;
}

}  // namespace

bool HeadlessRequested() {
    const char* script = std::getenv("VUMO_SCRIPT");
    return script != nullptr && script[0] != '\0';
}

void GM_setDriverOptions(const GMDriverOptions& options) {
    EnsureState().options = options;
}

GMGame* GM_init(const char* name) {
    FrameworkState& state = EnsureState();
    state.backend = HeadlessRequested() ? MakeHeadlessBackend() : MakeSdlBackend();
    std::string error;
    if (!state.backend->Init(name, error)) {
        state.backend.reset();
        SetResult(grNoDisplay, error);
        return nullptr;
    }
    state.game.name = name;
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
void GM_setModeSwitchFunc(GMModeSwitchFunc func) {
    EnsureState().modeSwitch = std::move(func);
}
void GM_setStatsFunc(GMStatsFunc func) {
    EnsureState().stats = std::move(func);
}

int GM_findMode(GMModeInfo* mode, int32_t xRes, int32_t yRes, int32_t bits) {
    FrameworkState& state = EnsureState();
    if (!state.backend) {
        SetResult(grNoInit, "the game framework is not initialised");
        return 0;
    }
    if (!state.backend->HasMode(xRes, yRes, bits)) {
        SetResult(grNoModeSupport, "display mode not available");
        return 0;
    }
    if (mode != nullptr) *mode = GMModeInfo{xRes, yRes, bits};
    return 1;
}

int GM_setMode(GMModeInfo* mode, int32_t /*windowed*/, int32_t /*pages*/, int32_t /*forceSysMem*/) {
    FrameworkState& state = EnsureState();
    if (!state.backend) {
        SetResult(grNoInit, "the game framework is not initialised");
        return 0;
    }
    if (mode == nullptr || mode->xRes != kDisplayWidth || mode->yRes != kDisplayHeight) {
        SetResult(grNoModeSupport, "display mode not available");
        return 0;
    }
    std::string error;
    if (!state.backend->OpenDisplay(error)) {
        SetResult(grFailedInit, error);
        return 0;
    }
    if (state.game.dc == nullptr) {
        state.game.dc = &NewSurface(state, kDisplayWidth, kDisplayHeight, kRgb565Format);
    }
    state.displayOpen = true;
    SetResult(grOK, {});
    return 1;
}

void GM_mainLoop() {
    FrameworkState& state = EnsureState();
    if (!state.backend || !state.displayOpen) return;
    state.exitRequested = false;
    LoopCallbacks callbacks;
    callbacks.draw = &state.draw;
    callbacks.logic = &state.logic;
    callbacks.keyDown = &state.keyDown;
    callbacks.stats = &state.stats;
    callbacks.exitRequested = &state.exitRequested;
    callbacks.frameCount = &state.frames;
    state.backend->MainLoop(callbacks);
}

void GM_exit() {
    EnsureState().exitRequested = true;
}

void GM_swapBuffers(int32_t /*waitVRT*/) {
    FrameworkState& state = EnsureState();
    if (!state.backend || state.game.dc == nullptr) return;
    ++state.frames;
    state.backend->Present(*state.game.dc);
}

void GM_playSound(std::span<const int16_t> samples) {
    FrameworkState& state = EnsureState();
    if (state.backend && state.displayOpen && !samples.empty()) state.backend->QueueSound(samples);
}

void GM_shutdown() {
    auto& state = State();
    state.reset();  // the backend's destructor closes its window
}

MGLDC* MGL_createMemoryDC(int32_t width, int32_t height, int32_t bits, const PixelFormat* format) {
    if (width <= 0 || height <= 0 || bits != 16) {
        SetResult(grInvalidDC, "only 16-bit surfaces of positive size exist");
        return nullptr;
    }
    return &NewSurface(EnsureState(), width, height, format != nullptr ? *format : kRgb565Format);
}

void MGL_makeCurrentDC(MGLDC* dc) {
    EnsureState().current = dc;
}

MGLDC* MGL_currentDC() {
    return EnsureState().current;
}

void MGL_bitBltCoord(MGLDC* dst, const MGLDC* src, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t dstX, int32_t dstY, int32_t /*op*/) {
    if (dst == nullptr || src == nullptr) return;
    // Clip the source rectangle to the source, then to where it lands in the destination.
    if (left < 0) {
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

void ShowPlatformErrorBox(const std::string& message) {
    auto& state = State();
    if (state && state->backend) {
        state->backend->ShowErrorBox(message);
    } else if (HeadlessRequested()) {
        ShowHeadlessErrorBox(message);
    } else {
        ShowSdlErrorBox(message);
    }
}

}  // namespace vumo
