// The desktop intro: a borderless full-screen window on top of everything, black, with the
// 640x480 panel centred. The sound goes to an SDL audio queue and its play position is the
// clock the pictures follow; without sound the video's own timestamps against real time are.

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/intro/intro.h"
#include "app/intro/intro_panel.h"
#include "app/intro/video_player.h"

namespace vumo {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr AudioOutputFormat kAudioFormat{44100, 2};
// The longest the loop sleeps between looks at the keyboard and the clock.
constexpr double kMaxSleepSeconds = 0.01;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

bool IsInvisibleDriver(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy";
}

// A subsystem of SDL, held for as long as this lives.
class SdlSubsystem {
  public:
    explicit SdlSubsystem(Uint32 flags) : flags_(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
    ~SdlSubsystem() {
        if (flags_ != 0) SDL_QuitSubSystem(flags_);
    }
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;
    bool ok() const { return flags_ != 0; }

  private:
    Uint32 flags_;
};

// The sound output: an SDL audio device fed through its queue.
class AudioOut {
  public:
    AudioOut() : subsystem_(SDL_INIT_AUDIO) {
        if (!subsystem_.ok()) return;
        SDL_AudioSpec want{};
        want.freq = kAudioFormat.sample_rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(kAudioFormat.channels);
        want.samples = 1024;
        // No allowed changes: SDL converts to whatever the device really plays.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    ~AudioOut() {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    bool ok() const { return device_ != 0; }

    void Queue(std::span<const int16_t> samples, double time) {
        if (!started_) {
            base_time_ = time;
            started_ = true;
            SDL_PauseAudioDevice(device_, 0);
        }
        const auto bytes = static_cast<Uint32>(samples.size_bytes());
        if (SDL_QueueAudio(device_, samples.data(), bytes) == 0) queued_bytes_ += bytes;
    }

    // Seconds of the film played so far; nothing when no sound has been queued yet or the
    // queue ran dry (then real time must carry on).
    std::optional<double> Position() const {
        if (!started_) return std::nullopt;
        const Uint32 waiting = SDL_GetQueuedAudioSize(device_);
        if (waiting == 0) return std::nullopt;
        const double bytes_per_second =
            static_cast<double>(kAudioFormat.sample_rate) * kAudioFormat.channels * 2;
        return base_time_ + static_cast<double>(queued_bytes_ - waiting) / bytes_per_second;
    }

  private:
    SdlSubsystem subsystem_;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
    double base_time_ = 0.0;
    uint64_t queued_bytes_ = 0;
};

// The film's clock: the sound's play position while sound plays, real time otherwise, carried
// on from the last sound position so that it never jumps when the sound stops.
class FilmClock {
  public:
    explicit FilmClock(const AudioOut* audio)
        : audio_(audio), frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {
        anchor_counter_ = SDL_GetPerformanceCounter();
    }

    double Now() {
        const Uint64 counter = SDL_GetPerformanceCounter();
        if (audio_ != nullptr) {
            if (const std::optional<double> position = audio_->Position()) {
                anchor_time_ = *position;
                anchor_counter_ = counter;
                return *position;
            }
        }
        return anchor_time_ + static_cast<double>(counter - anchor_counter_) / frequency_;
    }

  private:
    const AudioOut* audio_;
    double frequency_;
    Uint64 anchor_counter_;
    double anchor_time_ = 0.0;
};

struct IntroWindow {
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
};

std::optional<IntroWindow> OpenIntroWindow() {
    IntroWindow w;
    w.window.reset(SDL_CreateWindow("Video", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    kPanelWidth, kPanelHeight,
                                    SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS |
                                        SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_FULLSCREEN_DESKTOP));
    if (!w.window) return std::nullopt;
    w.renderer.reset(SDL_CreateRenderer(w.window.get(), -1, 0));
    if (!w.renderer) return std::nullopt;
    w.texture.reset(SDL_CreateTexture(w.renderer.get(), SDL_PIXELFORMAT_RGB565,
                                      SDL_TEXTUREACCESS_STREAMING, kPanelWidth, kPanelHeight));
    if (!w.texture) return std::nullopt;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(w.window.get());
    return w;
}

// Black all over, the panel centred on the window's real pixel size.
void Show(IntroWindow& w, std::span<const uint16_t> panel) {
    SDL_UpdateTexture(w.texture.get(), nullptr, panel.data(),
                      kPanelWidth * static_cast<int>(sizeof(uint16_t)));
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(w.renderer.get(), &width, &height);
    const SDL_Rect where{PanelLeft(width), PanelTop(height), kPanelWidth, kPanelHeight};
    SDL_SetRenderDrawColor(w.renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(w.renderer.get());
    SDL_RenderCopy(w.renderer.get(), w.texture.get(), nullptr, &where);
    SDL_RenderPresent(w.renderer.get());
}

enum class Input { kNone, kRepaint, kStop };

// Escape and the window's close command stop the intro; other keys do nothing.
Input PollInput() {
    Input result = Input::kNone;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                return Input::kStop;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) return Input::kStop;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Input::kStop;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    result = Input::kRepaint;
                }
                break;
            default:
                break;
        }
    }
    return result;
}

void Sleep(double seconds) {
    const double ms = std::clamp(seconds, 0.001, kMaxSleepSeconds) * 1000.0;
    SDL_Delay(static_cast<Uint32>(ms));
}

// Nothing to play: the text until Escape or close.
void ShowNotAvailable(IntroWindow& w) {
    std::vector<uint16_t> panel(static_cast<size_t>(kPanelWidth) * kPanelHeight);
    DrawPanelText(panel, kVideoNotAvailable);
    Show(w, panel);
    for (;;) {
        SDL_WaitEventTimeout(nullptr, 100);
        const Input input = PollInput();
        if (input == Input::kStop) return;
        if (input == Input::kRepaint) Show(w, panel);
    }
}

void Play(IntroWindow& w, VideoPlayer& player, AudioOut* audio) {
    FilmClock clock(audio);
    bool have_frame = false;  // a decoded picture waits for its time
    bool ended = false;
    double end_time = 0.0;
    const std::span<const uint16_t> panel = player.panel;
    Show(w, panel);

    for (;;) {
        const Input input = PollInput();
        if (input == Input::kStop) return;
        if (input == Input::kRepaint) Show(w, panel);

        // Decode up to the next picture; the sound met on the way goes to the device.
        while (!have_frame && !ended) {
            const DecodeResult r = DecodeNext(player);
            if (r == DecodeResult::kVideoFrame) {
                have_frame = true;
                end_time = player.video_time + player.frame_duration;
            } else if (r == DecodeResult::kAudio) {
                if (audio != nullptr) audio->Queue(DecodedAudio(player), player.audio_time);
            } else {
                ended = true;
            }
        }

        const double now = clock.Now();
        if (have_frame && player.video_time <= now) {
            have_frame = false;
            // A picture whose successor is already due is late: drop it, keep the film's pace.
            if (player.video_time + player.frame_duration > now && ConvertPicture(player)) {
                Show(w, panel);
            }
            continue;
        }
        if (!have_frame && ended && now >= end_time) return;
        Sleep((have_frame ? player.video_time : end_time) - now);
    }
}

}  // namespace

IntroEnd RunWindowIntro(const std::filesystem::path& video) {
    // SDL's video stays initialised for the game that follows: shutting it down and starting
    // it again at once can lose the X connection and fall back to an invisible driver.
    if (SDL_InitSubSystem(kSubsystems) != 0) return IntroEnd::kFinished;  // the game says so
    // Without a display SDL falls back to its invisible drivers; an intro nobody can see
    // could wait for Escape forever, so leave the complaint to the game.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && IsInvisibleDriver(driver) &&
        (wanted == nullptr || std::string(wanted) != driver)) {
        SDL_QuitSubSystem(kSubsystems);
        return IntroEnd::kFinished;
    }
    std::optional<IntroWindow> window = OpenIntroWindow();
    if (!window) return IntroEnd::kFinished;

    std::unique_ptr<AudioOut> audio = std::make_unique<AudioOut>();
    std::optional<VideoPlayer> player =
        OpenVideo(video, audio->ok() ? std::optional(kAudioFormat) : std::nullopt);
    if (!player) {
        audio.reset();
        ShowNotAvailable(*window);
    } else {
        if (!player->audio_codec) audio.reset();  // a silent film needs no device
        Play(*window, *player, audio && audio->ok() ? audio.get() : nullptr);
    }
    SDL_ShowCursor(SDL_ENABLE);
    return IntroEnd::kFinished;
}

}  // namespace vumo
