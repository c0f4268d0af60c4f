// The desktop backend on SDL2: the 800x600 picture in a borderless full-screen window on the
// desktop (the monitor's mode is never changed), scaled to fit with its aspect kept and centred
// on black; VUMO_WINDOWED=1 opens a plain 800x600 window instead.

#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "backend.h"

namespace vumo {

namespace {

SDL_Window* g_errorBoxParent = nullptr;  // the game window while it is open

constexpr double kTickSeconds = 1.0 / kTicksPerSecond;
// After a stall (a dragged window, a debugger) the game does not race to catch up: at most this
// much game time is made up at once.
constexpr double kMaxCatchUpSeconds = 0.25;

bool IsInvisibleDriver(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy";
}

bool WindowedRequested() {
    const char* value = std::getenv("VUMO_WINDOWED");
    return value != nullptr && std::string(value) == "1";
}

// Decodes UTF-8 text input; each character the keyboard produced that fits in 8 bits is one
// key-down (Latin-1 code), others cannot reach a game that reads 8-bit codes.
template <typename Deliver>
void DeliverText(const char* text, Deliver&& deliver) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        uint32_t code = *s;
        int extra = 0;
        if (code >= 0xF0) {
            code &= 0x07;
            extra = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            extra = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            extra = 1;
        }
        ++s;
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra, ++s) code = (code << 6) | (*s & 0x3F);
        if (code < 256) deliver(code);
    }
}

class SdlBackend final : public Backend {
  public:
    ~SdlBackend() override {
        g_errorBoxParent = nullptr;
        if (audio_ != 0) SDL_CloseAudioDevice(audio_);
        if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (initialised_) SDL_QuitSubSystem(kSubsystems);
    }

    bool Init(const std::string& title, std::string& error) override {
        title_ = title;
        if (SDL_InitSubSystem(kSubsystems) != 0) {
            error = std::string("no display available (") + SDL_GetError() + ")";
            return false;
        }
        initialised_ = true;
        // Without any display SDL falls back to its invisible drivers; a game nobody can see
        // would run on forever, so they count as no display unless asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        if (driver != nullptr && IsInvisibleDriver(driver) &&
            (wanted == nullptr || std::string(wanted) != driver)) {
            error = std::string("no display available (only SDL's invisible \"") + driver +
                    "\" video driver)";
            return false;
        }
        if (SDL_GetNumVideoDisplays() < 1) {
            error = std::string("no display available (") + SDL_GetError() + ")";
            return false;
        }
        return true;
    }

    // Any desktop shows the 800x600 picture: it is scaled to the screen, never a mode switch.
    bool HasMode(int32_t xRes, int32_t yRes, int32_t bits) override {
        return xRes == kDisplayWidth && yRes == kDisplayHeight && bits == 16 &&
               SDL_GetNumVideoDisplays() >= 1;
    }

    bool OpenDisplay(std::string& error) override {
        if (window_ != nullptr) return true;
        const Uint32 flags =
            WindowedRequested()
                ? SDL_WINDOW_SHOWN
                : SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kDisplayWidth, kDisplayHeight, flags);
        if (window_ == nullptr) {
            error = std::string("cannot open the window (") + SDL_GetError() + ")";
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) {
            error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
            return false;
        }
        // Logical size: scaled to fit, aspect kept, centred, the bars black.
        SDL_RenderSetLogicalSize(renderer_, kDisplayWidth, kDisplayHeight);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                     kDisplayWidth, kDisplayHeight);
        if (texture_ == nullptr) {
            error = std::string("cannot create the screen texture (") + SDL_GetError() + ")";
            return false;
        }
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        SDL_DisplayMode mode;
        const int displayIndex = SDL_GetWindowDisplayIndex(window_);
        refreshHz_ = 60;
        if (displayIndex >= 0 && SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0 &&
            mode.refresh_rate > 0) {
            refreshHz_ = mode.refresh_rate;
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        lastPresent_ = SDL_GetPerformanceCounter();
        g_errorBoxParent = window_;
        return true;
    }

    void MainLoop(const LoopCallbacks& cb) override {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        double pending = 0;  // game time not yet turned into ticks
        bool closed = false;
        while (!*cb.exitRequested && !closed) {
            SDL_Event event;
            while (!*cb.exitRequested && !closed && SDL_PollEvent(&event)) {
                closed = HandleEvent(event, cb);
            }
            if (*cb.exitRequested || closed) break;

            const Uint64 now = SDL_GetPerformanceCounter();
            pending += static_cast<double>(now - last) / frequency;
            last = now;
            if (pending > kMaxCatchUpSeconds) pending = kMaxCatchUpSeconds;
            while (pending >= kTickSeconds && !*cb.exitRequested) {
                if (*cb.logic) (*cb.logic)();
                pending -= kTickSeconds;
            }
            if (*cb.exitRequested) break;
            if (*cb.draw) {
                (*cb.draw)();
            } else {
                SDL_Delay(1);
            }
        }
    }

    void Present(const MGLDC& display) override {
        if (texture_ == nullptr) return;
        SDL_UpdateTexture(texture_, nullptr, display.surface, display.width * 2);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        LimitFrameRate();
    }

    void ShowErrorBox(const std::string& message) override { ShowSdlErrorBox(message); }

    // The sound device opens with the first sound. Without one the game stays silent.
    void QueueSound(std::span<const int16_t> samples) override {
        if (!OpenAudio()) return;
        SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    }

  private:
    static constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

    // Where the present does not wait for the vertical retrace (no vsync, or a virtual display
    // such as Xvfb), frames are held back to the display's refresh rate.
    void LimitFrameRate() {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        const double interval = 1.0 / refreshHz_;
        const double elapsed =
            static_cast<double>(SDL_GetPerformanceCounter() - lastPresent_) / frequency;
        if (elapsed < interval) {
            SDL_Delay(static_cast<Uint32>((interval - elapsed) * 1000.0));
        }
        lastPresent_ = SDL_GetPerformanceCounter();
    }

    bool OpenAudio() {
        if (audio_ != 0) return true;
        if (audioFailed_) return false;
        audioFailed_ = true;  // one attempt only
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        audioInitialised_ = true;
        SDL_AudioSpec want{};
        want.freq = kSoundRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        SDL_AudioSpec have{};
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_ == 0) return false;
        SDL_PauseAudioDevice(audio_, 0);
        audioFailed_ = false;
        return true;
    }

    void Key(const LoopCallbacks& cb, uint32_t code, GMKey key = kKeyNone) {
        GMEvent event;
        event.what = kEventKeyDown;
        event.when = SDL_GetTicks();
        event.message = code;
        event.key = key;
        if (*cb.keyDown) (*cb.keyDown)(&event);
    }

    // True when the window was closed.
    bool HandleEvent(const SDL_Event& event, const LoopCallbacks& cb) {
        switch (event.type) {
            case SDL_QUIT:
                return true;
            case SDL_WINDOWEVENT:
                return event.window.event == SDL_WINDOWEVENT_CLOSE;
            case SDL_TEXTINPUT:
                DeliverText(event.text.text, [&](uint32_t code) {
                    if (!*cb.exitRequested) Key(cb, code);
                });
                return false;
            case SDL_KEYDOWN:
                // Keys that produce no text; a held key repeats like any other.
                switch (event.key.keysym.sym) {
                    case SDLK_ESCAPE:
                        Key(cb, 27);
                        break;
                    case SDLK_RETURN:
                        Key(cb, 13);
                        break;
                    case SDLK_BACKSPACE:
                        Key(cb, 8);
                        break;
                    case SDLK_TAB:
                        Key(cb, 9);
                        break;
                    case SDLK_PAGEDOWN:
                        Key(cb, 0, kKeyPageDown);
                        break;
                    case SDLK_PAGEUP:
                        Key(cb, 0, kKeyPageUp);
                        break;
                    case SDLK_F2:
                        Key(cb, 0, kKeyF2);
                        break;
                    default:
                        break;
                }
                return false;
            default:
                return false;
        }
    }

    std::string title_;
    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int refreshHz_ = 60;
    Uint64 lastPresent_ = 0;
    SDL_AudioDeviceID audio_ = 0;
    bool audioInitialised_ = false;
    bool audioFailed_ = false;
};

}  // namespace

void ShowSdlErrorBox(const std::string& message) {
    // Also on standard error, so that a player who started the game from a terminal can read it
    // after the box is gone, and so that it is not lost where no box can be shown.
    std::cerr << "Error: " << message << std::endl;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), g_errorBoxParent);
}

std::unique_ptr<Backend> MakeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

}  // namespace vumo
