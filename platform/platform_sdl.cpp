// The desktop platform on SDL2: one borderless full-screen window on the desktop (the monitor's
// mode is never changed), or a plain 800x600 window with VUMO_WINDOWED=1; the picture is scaled
// to the window's real pixel size with its aspect kept and centred on black, by the graphics
// card where SDL has a renderer that runs on one, else by our own scaler into the window's
// surface. Sound goes to an SDL audio device through its queue.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "letterbox.h"
#include "model/text_fields.h"
#include "platform.h"
#include "render/picture_scale.h"
#include "sdl_keys.h"
#include "system_hooks.h"

namespace vumo {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
constexpr const char* kTitle = "Vumo";

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct ControllerDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
using Controller = std::unique_ptr<SDL_GameController, ControllerDeleter>;
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
// An SDL number that names a resource (an audio device, a set of subsystems), 0 for none, as a
// handle that unique_ptr can own.
struct SdlId {
    Uint32 value = 0;
    SdlId() = default;
    SdlId(std::nullptr_t) {}
    explicit SdlId(Uint32 v) : value(v) {}
    explicit operator bool() const { return value != 0; }
    friend bool operator==(SdlId, SdlId) = default;
};
struct AudioDeviceDeleter {
    using pointer = SdlId;
    void operator()(SdlId device) const { SDL_CloseAudioDevice(device.value); }
};
struct SubsystemDeleter {
    using pointer = SdlId;
    void operator()(SdlId flags) const { SDL_QuitSubSystem(flags.value); }
};
using Subsystem = std::unique_ptr<SdlId, SubsystemDeleter>;
using AudioDevice = std::unique_ptr<SdlId, AudioDeviceDeleter>;

// SDL's drivers for a display nobody can see.
bool IsInvisibleDriver(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy";
}

// A renderer that draws on the graphics card. SDL counts every OpenGL renderer as accelerated,
// also one on Mesa's software rasterizers (llvmpipe under Xvfb or without a driver): that one
// scales on the processor at more cost than our scaler, and brings the system's GL stack into
// memory.
bool RunsOnGraphicsCard(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
        return false;
    }
    if (std::string(info.name).rfind("opengl", 0) != 0) return true;
    // The renderer's context is the current one.
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) return false;
    std::string lower(reinterpret_cast<const char*>(name));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "software", "swrast", "swr "}) {
        if (lower.find(software) != std::string::npos) return false;
    }
    return true;
}

// A graphics card the system's GL could draw on: a DRM device (Mesa's drivers) or NVIDIA's. Without
// one GL runs on Mesa's software rasterizer, which is not worth loading even to find that out:
// under Xvfb the game then keeps some 70 MB more resident after the renderer and its window are
// gone (LLVM and Mesa's driver stay mapped).
bool GraphicsDevicePresent() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", error);
}

// Where the 8-bit channels of a 32-bit surface lie, if its format has them.
std::optional<Rgb32Layout> LayoutOf(const SDL_PixelFormat& format) {
    if (format.BytesPerPixel != 4 || format.Rloss != 0 || format.Gloss != 0 || format.Bloss != 0) {
        return std::nullopt;
    }
    return Rgb32Layout{format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

// The surface's pixels as a picture of Pixel, if its rows lie whole pixels apart.
template <class Pixel>
std::optional<BasicImageView<Pixel>> PixelsOf(SDL_Surface& surface) {
    if (surface.pitch % static_cast<int>(sizeof(Pixel)) != 0) return std::nullopt;
    const int32_t stride = surface.pitch / static_cast<int32_t>(sizeof(Pixel));
    return BasicImageView<Pixel>(
        std::span(static_cast<Pixel*>(surface.pixels), static_cast<size_t>(stride) * surface.h),
        surface.w, surface.h, stride);
}

Subsystem InitSubsystem(Uint32 flags) {
    return Subsystem(SdlId(SDL_InitSubSystem(flags) == 0 ? flags : 0));
}

// SDL numbers the mouse buttons from 1 (left, middle, right, ...), the contract from 0 in the
// same order; SDL's button mask has the contract's bits.
uint32_t ContractButton(Uint8 sdlButton) {
    return sdlButton > 0 ? sdlButton - 1u : 0u;
}

static_assert(static_cast<int>(PadButton::kA) == SDL_CONTROLLER_BUTTON_A &&
              static_cast<int>(PadButton::kBack) == SDL_CONTROLLER_BUTTON_BACK &&
              static_cast<int>(PadButton::kLeftShoulder) == SDL_CONTROLLER_BUTTON_LEFTSHOULDER &&
              static_cast<int>(PadButton::kRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(PadAxis::kLeftX) == SDL_CONTROLLER_AXIS_LEFTX &&
              static_cast<int>(PadAxis::kRightY) == SDL_CONTROLLER_AXIS_RIGHTY);

class SdlPlatform final : public Platform {
  public:
    explicit SdlPlatform(const PlatformSettings& settings) : settings_(settings) {}
    ~SdlPlatform() override {
        if (window_) SDL_ShowCursor(SDL_ENABLE);
        // SDL's video stays initialised until the process ends, right after: shutting it down
        // unloads the X libraries, and what they allocated for good would then show up as
        // leaks. The window, renderer and texture still go with this platform.
        (void)video_.release();
    }

    Result<void> Start() override {
        if (video_) return {};
        // SIGTERM and SIGINT are ours (see CatchQuitSignals), not an SDL_QUIT.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        video_ = InitSubsystem(kSubsystems);
        if (!video_) {
            return Failure{std::string("no display available (") + SDL_GetError() + ")"};
        }
        EndOnLostDisplay();
        // Without any display SDL falls back to its invisible drivers; a window nobody can see
        // would wait for keys forever, so they count as no display unless asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && IsInvisibleDriver(driver) && settings_.videoDriver != driver) {
            Failure failure{std::string("no display available (only SDL's invisible \"") + driver +
                            "\" video driver)"};
            video_.reset();
            return failure;
        }
        if (SDL_GetNumVideoDisplays() < 1) {
            // The reason is SDL's before shutting down can change it.
            Failure failure{std::string("no display available (") + SDL_GetError() + ")"};
            video_.reset();
            return failure;
        }
        // Gamepads are welcome, not needed: without them the game plays on keys and the mouse.
        // SDL reports each pad present at the start as added too.
        pads_ = InitSubsystem(SDL_INIT_GAMECONTROLLER);
        start_ = SDL_GetPerformanceCounter();
        return {};
    }

    // Any desktop shows the 800x600 picture: it is scaled to the screen, never a mode switch.
    bool HasMode(int32_t xRes, int32_t yRes, int32_t bits) override {
        return video_ && xRes == kScreenWidth && yRes == kScreenHeight && bits == 16 &&
               SDL_GetNumVideoDisplays() >= 1;
    }

    Result<void> OpenScreen() override {
        if (window_) return {};
        if (!video_) {
            if (Result<void> started = Start(); !started) return started;
        }
        // Full screen, the window is made as large as the desktop from the start: a desktop
        // without a window manager never resizes it, and SDL would otherwise take the request
        // for full screen as granted.
        SDL_Rect bounds{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                        kScreenHeight};
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (!settings_.windowed) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
            SDL_GetDisplayBounds(0, &bounds);
        }
        window_.reset(SDL_CreateWindow(kTitle, bounds.x, bounds.y, bounds.w, bounds.h, flags));
        if (!window_) {
            return Failure{std::string("cannot open the window (") + SDL_GetError() + ")"};
        }
        // Never SDL's scaling in software: without a renderer on the graphics card our scaler
        // fills the window's own surface, which this hint keeps in our memory (not a texture of
        // some renderer). A player may still name a renderer (SDL_RENDER_DRIVER in the
        // environment), which is then taken as it comes if it is accelerated.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        if (!OpenGraphicsCardRenderer() &&
            (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_OPENGL)) {
            // The renderer that was tried made the window one for OpenGL: a new one lets the GL
            // stack go again.
            window_.reset(SDL_CreateWindow(kTitle, bounds.x, bounds.y, bounds.w, bounds.h, flags));
            if (!window_) {
                return Failure{std::string("cannot open the window (") + SDL_GetError() + ")"};
            }
        }
        if (!renderer_ && SDL_GetWindowSurface(window_.get()) == nullptr) {
            Failure failure{std::string("cannot draw into the window (") + SDL_GetError() + ")"};
            window_.reset();
            return failure;
        }
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        SDL_RaiseWindow(window_.get());
        SDL_DisplayMode mode;
        const int displayIndex = SDL_GetWindowDisplayIndex(window_.get());
        if (displayIndex >= 0 && SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0 &&
            mode.refresh_rate > 0) {
            refreshHz_ = mode.refresh_rate;
        }
        Show(true);
        lastPresent_ = SDL_GetPerformanceCounter();
        return {};
    }

    Event Poll() override {
        if (QuitSignalled()) return Event{EventType::kQuit};
        SDL_Event event;
        while (pending_.empty() && SDL_PollEvent(&event)) Translate(event);
        if (pending_.empty()) return Event{};
        const Event next = pending_.front();
        pending_.pop_front();
        return next;
    }

    void Present(std::span<const uint16_t> picture) override {
        if (!window_ || picture.size() != static_cast<size_t>(kScreenWidth) * kScreenHeight) {
            return;
        }
        if (texture_) {
            SDL_UpdateTexture(texture_.get(), nullptr, picture.data(),
                              kScreenWidth * static_cast<int>(sizeof(uint16_t)));
            textureFilled_ = true;
        } else {
            picture_.assign(picture.begin(), picture.end());
        }
        Show(false);
        LimitFrameRate();
    }

    std::span<const uint16_t> Shown() const override { return {}; }

    bool OpenAudio(AudioFormat format) override {
        if (audioDevice_) return format == audio_;
        if (!audioSubsystem_) {
            QuietenSoundLibrary();
            audioSubsystem_ = InitSubsystem(SDL_INIT_AUDIO);
        }
        if (!audioSubsystem_) return NoSound();
        SDL_AudioSpec want{};
        want.freq = format.sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = 1024;
        // No allowed changes: SDL converts to whatever the device really plays.
        audioDevice_.reset(SdlId(SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0)));
        if (!audioDevice_) return NoSound();
        audio_ = format;
        SDL_PauseAudioDevice(audioDevice_.get().value, 0);  // silence until something is queued
        return true;
    }

    std::optional<AudioFormat> AudioOutput() const override {
        if (!audioDevice_) return std::nullopt;
        return audio_;
    }

    void QueueAudio(std::span<const int16_t> samples) override {
        if (!audioDevice_) return;
        SDL_QueueAudio(audioDevice_.get().value, samples.data(),
                       static_cast<Uint32>(samples.size_bytes()));
    }

    double QueuedAudioSeconds() const override {
        if (!audioDevice_) return 0.0;
        const double bytesPerSecond = static_cast<double>(audio_.sampleRate) * audio_.channels *
                                      static_cast<double>(sizeof(int16_t));
        return static_cast<double>(SDL_GetQueuedAudioSize(audioDevice_.get().value)) /
               bytesPerSecond;
    }

    void ClearAudio() override {
        if (audioDevice_) SDL_ClearQueuedAudio(audioDevice_.get().value);
    }

    double Now() const override {
        return static_cast<double>(SDL_GetPerformanceCounter() - start_) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

    void Wait(double seconds) override {
        const double ms = std::clamp(seconds, 0.0, 1.0) * 1000.0;
        // Rounded up: a wait that ends before a tick is due only wakes the loop for nothing.
        SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(std::ceil(ms))));
    }

    void ShowErrorBox(const std::string& message) override {
        // Also on standard error, so that a player who started the game from a terminal can
        // read it after the box is gone, and so that it is not lost where no box can be shown.
        std::cerr << "Error: " << message << std::endl;
        if (QuitSignalled()) return;  // the run is ending: nobody is left to close a box
        // SDL shows the box from a child process and waits for it, taking up the wait again
        // after every signal; so a quit signal ends the child, which ends SDL's wait.
        const std::jthread watch([](std::stop_token stop) {
            while (!stop.stop_requested()) {
                if (QuitSignalled()) {
                    EndChildProcesses();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), window_.get());
    }

  private:
    // Without sound the game plays on silently; the player hears of it once.
    bool NoSound() {
        if (!noSoundSaid_) {
            std::cerr << "vumo: no sound (" << Excerpt(SDL_GetError()) << ")" << std::endl;
            noSoundSaid_ = true;
        }
        return false;
    }

    // An accelerated renderer with a streaming texture for the picture, if SDL has one that runs
    // on the graphics card here.
    bool OpenGraphicsCardRenderer() {
        const bool named = settings_.rendererNamed;
        if (!named && !GraphicsDevicePresent()) return false;
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
        if (!renderer_) {
            renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
        }
        SDL_RendererInfo info;
        if (renderer_ && (named ? SDL_GetRendererInfo(renderer_.get(), &info) != 0 ||
                                      (info.flags & SDL_RENDERER_ACCELERATED) == 0
                                : !RunsOnGraphicsCard(renderer_.get()))) {
            renderer_.reset();
        }
        if (renderer_) {
            texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB565,
                                             SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                             kScreenHeight));
            if (!texture_) renderer_.reset();
        }
        if (!renderer_) return false;
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        return true;
    }

    // The picture on black, fitted to the window's real pixel size; whole: the bars too, as
    // after a change of size or when the window shows again.
    void Show(bool whole) {
        if (renderer_) {
            int width = 0;
            int height = 0;
            SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
            const ScreenRect fit = Letterbox(width, height);
            const SDL_Rect where{fit.x, fit.y, fit.width, fit.height};
            SDL_RenderClear(renderer_.get());
            if (textureFilled_) SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &where);
            SDL_RenderPresent(renderer_.get());
            return;
        }
        // The window's surface goes with every change of its size and comes anew; without one
        // (the window is on its way out) this picture is not shown.
        SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
        if (surface == nullptr) return;
        whole = whole || surface != drawnSurface_ || surface->w != drawnWidth_ ||
                surface->h != drawnHeight_;
        const ScreenRect fit = Letterbox(surface->w, surface->h);
        const SDL_Rect where{fit.x, fit.y, fit.width, fit.height};
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        const bool drawn = !picture_.empty() && Scale(*surface, fit);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!picture_.empty() && !drawn) ScaleThroughStaging(*surface, where);
        if (whole) {
            SDL_UpdateWindowSurface(window_.get());
        } else {
            SDL_UpdateWindowSurfaceRects(window_.get(), &where, 1);
        }
        drawnSurface_ = surface;
        drawnWidth_ = surface->w;
        drawnHeight_ = surface->h;
    }

    // The picture scaled straight into the surface's rectangle, if the surface is RGB565 or has
    // 8-bit channels in 32 bits (what X servers of 16 and 24 bits give).
    bool Scale(SDL_Surface& surface, const ScreenRect& fit) {
        const ConstImageView picture(picture_, kScreenWidth, kScreenHeight);
        if (surface.format->format == SDL_PIXELFORMAT_RGB565) {
            if (const auto pixels = PixelsOf<uint16_t>(surface)) {
                scaler_.Scale(picture, pixels->Sub(fit.x, fit.y, fit.width, fit.height));
                return true;
            }
        } else if (const std::optional<Rgb32Layout> layout = LayoutOf(*surface.format)) {
            if (const auto pixels = PixelsOf<uint32_t>(surface)) {
                scaler_.Scale(picture, pixels->Sub(fit.x, fit.y, fit.width, fit.height), *layout);
                return true;
            }
        }
        return false;
    }

    // Any other surface: the picture is scaled into an RGB565 surface of the rectangle's size,
    // which SDL copies pixel for pixel into the window's format.
    void ScaleThroughStaging(SDL_Surface& surface, const SDL_Rect& where) {
        if (where.w <= 0 || where.h <= 0) return;
        if (!staging_ || staging_->w != where.w || staging_->h != where.h) {
            staging_.reset(
                SDL_CreateRGBSurfaceWithFormat(0, where.w, where.h, 16, SDL_PIXELFORMAT_RGB565));
        }
        if (!staging_) return;
        const auto pixels = PixelsOf<uint16_t>(*staging_);
        if (!pixels) return;
        scaler_.Scale(ConstImageView(picture_, kScreenWidth, kScreenHeight), *pixels);
        SDL_Rect to = where;
        SDL_BlitSurface(staging_.get(), nullptr, &surface, &to);
    }

    // Where the present does not wait for the vertical retrace (no vsync, or a virtual display
    // such as Xvfb), pictures are held back to the display's refresh rate.
    void LimitFrameRate() {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        const double interval = 1.0 / refreshHz_;
        const double elapsed =
            static_cast<double>(SDL_GetPerformanceCounter() - lastPresent_) / frequency;
        if (elapsed < interval) SDL_Delay(static_cast<Uint32>((interval - elapsed) * 1000.0));
        lastPresent_ = SDL_GetPerformanceCounter();
    }

    void PushKey(uint32_t code, KeyId key) {
        pending_.push_back(Event{EventType::kKey, code, key});
    }

    // A mouse event at window position (x, y) as a pointer event on the picture.
    void PushPointer(PointerAction action, uint32_t button, uint32_t buttons, int32_t x, int32_t y,
                     int32_t wheel = 0) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_.get(), &width, &height);
        const PicturePoint at = ToPicture(width, height, x, y);
        Event event{EventType::kPointer};
        const uint32_t modifiers = (SDL_GetModState() & KMOD_SHIFT) != 0 ? kShiftModifier : 0;
        event.pointer = Pointer{action, button, buttons, at.x, at.y, modifiers, wheel};
        pending_.push_back(event);
    }

    void Translate(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                pending_.push_back(Event{EventType::kClose});
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    pending_.push_back(Event{EventType::kClose});
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Show(true);
                }
                break;
            case SDL_TEXTINPUT:
                for (const KeyPress& k : keys_.Text(event.text.text)) PushKey(k.code, k.key);
                break;
            case SDL_KEYDOWN:
                // A held key repeats like any other.
                if (const std::optional<KeyPress> k =
                        keys_.KeyDown(event.key.keysym.scancode, event.key.keysym.sym))
                    PushKey(k->code, k->key);
                break;
            // Mouse positions are in the window's points, as SDL_GetWindowSize measures it.
            // While a button is held SDL keeps the mouse, so a drag reports positions beyond
            // the window too.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const uint32_t button = ContractButton(event.button.button);
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                buttonsHeld_ =
                    down ? buttonsHeld_ | ButtonBit(button) : buttonsHeld_ & ~ButtonBit(button);
                PushPointer(down ? PointerAction::kDown : PointerAction::kUp, button, buttonsHeld_,
                            event.button.x, event.button.y);
                break;
            }
            case SDL_MOUSEMOTION:
                buttonsHeld_ = event.motion.state;
                PushPointer(PointerAction::kMove, kPrimaryButton, buttonsHeld_, event.motion.x,
                            event.motion.y);
                break;
            case SDL_MOUSEWHEEL: {
                // SDL's positive y is away from the player, as the contract's; a flipped wheel
                // (natural scrolling) reports it the other way round.
                const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                            ? -event.wheel.y
                                            : event.wheel.y;
                int x = 0;
                int y = 0;
                SDL_GetMouseState(&x, &y);
                if (notches != 0) {
                    PushPointer(PointerAction::kWheel, kPrimaryButton, buttonsHeld_, x, y, notches);
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (Controller pad{SDL_GameControllerOpen(event.cdevice.which)}) {
                    controllers_.push_back(std::move(pad));
                    PushPad({PadInput::Kind::kConnected});
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                std::erase_if(controllers_, [&](const Controller& pad) {
                    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.get())) ==
                           event.cdevice.which;
                });
                PushPad({PadInput::Kind::kDisconnected});
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // SDL's buttons up to the d-pad's are the contract's, in its order.
                if (event.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
                    PushPad({event.type == SDL_CONTROLLERBUTTONDOWN ? PadInput::Kind::kButtonDown
                                                                    : PadInput::Kind::kButtonUp,
                             static_cast<PadButton>(event.cbutton.button)});
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                TranslateAxis(event.caxis.axis, event.caxis.value);
                break;
            default:
                break;
        }
    }

    void PushPad(const PadInput& input) {
        Event event{EventType::kPad};
        event.pad = input;
        pending_.push_back(event);
    }

    // A stick's axis as it is; a trigger as a button, down past half way and up again below a
    // quarter, so that a trigger resting near the middle does not chatter.
    void TranslateAxis(Uint8 axis, Sint16 value) {
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            const bool left = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
            bool& pulled = triggers_[left ? 0 : 1];
            const bool now = pulled ? value > kPadAxisMax / 4 : value > kPadAxisMax / 2;
            if (now == pulled) return;
            pulled = now;
            PushPad({now ? PadInput::Kind::kButtonDown : PadInput::Kind::kButtonUp,
                     left ? PadButton::kLeftTrigger : PadButton::kRightTrigger});
            return;
        }
        if (axis > SDL_CONTROLLER_AXIS_RIGHTY) return;
        // SDL's stick axes are the contract's, in its order; -32768 counts as -32767.
        PadInput input{PadInput::Kind::kAxis};
        input.axis = static_cast<PadAxis>(axis);
        input.value = std::max<int32_t>(value, -kPadAxisMax);
        PushPad(input);
    }

    Subsystem video_;
    Subsystem pads_;  // declared before the controllers: they close first
    std::vector<Controller> controllers_;
    std::array<bool, 2> triggers_{};  // the left and the right trigger pulled
    Subsystem audioSubsystem_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
    bool textureFilled_ = false;  // a picture has been put into the texture
    // Without a renderer: the last picture, our scaler and the surface it last drew into (only
    // compared, never used: SDL owns it), and a surface of our own for odd window formats.
    std::vector<uint16_t> picture_;
    PictureScaler scaler_;
    const SDL_Surface* drawnSurface_ = nullptr;
    int drawnWidth_ = 0;
    int drawnHeight_ = 0;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> staging_;
    AudioDevice audioDevice_;
    AudioFormat audio_;
    std::deque<Event> pending_;
    SdlKeyReader keys_;
    uint32_t buttonsHeld_ = 0;  // the mouse buttons held, as the events so far tell
    Uint64 start_ = 0;
    int refreshHz_ = 60;
    Uint64 lastPresent_ = 0;
    bool noSoundSaid_ = false;
    PlatformSettings settings_;
};

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform(const PlatformSettings& settings) {
    return std::make_unique<SdlPlatform>(settings);
}

}  // namespace vumo
