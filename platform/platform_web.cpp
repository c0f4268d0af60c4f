// The browser's platform (emscripten): the page's canvas "#screen" and the pointer on it, its keys,
// Web Audio and the page's error element "#error". The browser's side of each call is in
// platform_web.js.
//
// Nothing here may block the page: the browser runs the game's loop one step per display frame
// (main_loop.h), so Wait returns at once, and the error box shows its message and returns while
// the page keeps it on show.

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform.h"
#include "png_writer.h"
#include "web_keys.h"

extern "C" {
// platform_web.js
int vumo_web_open_screen();
void vumo_web_present(const uint8_t* rgba, int32_t width, int32_t height);
int vumo_web_open_audio(int sampleRate, int channels);
void vumo_web_queue_audio(const int16_t* samples, int32_t count);
double vumo_web_queued_audio_seconds();
void vumo_web_clear_audio();
void vumo_web_show_error(const char* message);
void vumo_web_keep_file(const char* path);
void vumo_web_fetch_kept_file(const char* path);
}

namespace vumo {
namespace {

class WebPlatform;
WebPlatform* g_platform = nullptr;  // the one the page's keys go to

// The loop at rest: the browser's loop is paused (no display-frame callbacks at all) until the
// page delivers an event or the timer for the next thing due fires. Each rest has its number, so
// that the timer of a rest an event has already ended wakes nothing.
bool g_resting = false;
uint32_t g_restNumber = 0;

void Wake() {
    if (!g_resting) return;
    g_resting = false;
    ++g_restNumber;
    emscripten_resume_main_loop();
}

void WakeAfterTimer(void* number) {
    if (reinterpret_cast<uintptr_t>(number) == g_restNumber) Wake();
}

class WebPlatform final : public Platform {
  public:
    WebPlatform() { g_platform = this; }
    ~WebPlatform() override {
        if (g_platform == this) g_platform = nullptr;
    }

    Result<void> Start() override { return {}; }

    // The canvas takes the picture at its own size; the page scales it.
    bool HasMode(int32_t xRes, int32_t yRes, int32_t bits) override {
        return xRes == kScreenWidth && yRes == kScreenHeight && bits == 16;
    }

    Result<void> OpenScreen() override {
        if (vumo_web_open_screen() != 0) return {};
        return Failure{"the page has no canvas \"screen\""};
    }

    Event Poll() override {
        if (pending_.empty()) return Event{};
        const Event next = pending_.front();
        pending_.pop_front();
        return next;
    }

    // Expanded to 8 bits a channel exactly as the headless shot's PNG is.
    void Present(std::span<const uint16_t> picture) override {
        if (picture.size() != static_cast<size_t>(kScreenWidth) * kScreenHeight) return;
        rgba_.resize(picture.size() * 4);
        for (size_t n = 0; n < picture.size(); ++n) {
            Rgb565ToRgb888(picture[n], rgba_[4 * n], rgba_[4 * n + 1], rgba_[4 * n + 2]);
            rgba_[4 * n + 3] = 255;
        }
        vumo_web_present(rgba_.data(), kScreenWidth, kScreenHeight);
    }

    std::span<const uint16_t> Shown() const override { return {}; }

    bool OpenAudio(AudioFormat format) override {
        if (audio_) return format == *audio_;
        if (vumo_web_open_audio(format.sampleRate, format.channels) == 0) return false;
        audio_ = format;
        return true;
    }

    std::optional<AudioFormat> AudioOutput() const override { return audio_; }

    void QueueAudio(std::span<const int16_t> samples) override {
        if (audio_ && !samples.empty()) {
            vumo_web_queue_audio(samples.data(), static_cast<int32_t>(samples.size()));
        }
    }

    double QueuedAudioSeconds() const override {
        return audio_ ? vumo_web_queued_audio_seconds() : 0.0;
    }

    void ClearAudio() override {
        if (audio_) vumo_web_clear_audio();
    }

    double Now() const override { return emscripten_get_now() / 1000.0; }

    void Wait(double /*seconds*/) override {}

    void ShowErrorBox(const std::string& message) override {
        std::cerr << "Error: " << message << std::endl;
        vumo_web_show_error(message.c_str());
    }

    // A key from the page; true when the game takes it, so that the page does nothing else
    // with it.
    bool KeyDown(std::string_view name) {
        const std::optional<Event> key = PageKeyEvent(name);
        if (key) pending_.push_back(*key);
        return key.has_value();
    }

    // A pointer event from the page, already in the picture's pixels.
    void AddPointer(const Event& pointer) { pending_.push_back(pointer); }

    // A gamepad event from the page.
    void AddPad(const PadInput& input) {
        Event event{EventType::kPad};
        event.pad = input;
        pending_.push_back(event);
    }

    bool KeysPending() const { return !pending_.empty(); }

  private:
    std::deque<Event> pending_;
    std::vector<uint8_t> rgba_;
    std::optional<AudioFormat> audio_;
};

}  // namespace

std::unique_ptr<Platform> MakeWebPlatform() {
    return std::make_unique<WebPlatform>();
}

bool WebKeysPending() {
    return g_platform != nullptr && g_platform->KeysPending();
}

void RestWebLoop(double seconds) {
    if (g_resting || WebKeysPending() || !(seconds > 0.0)) return;
    g_resting = true;
    ++g_restNumber;
    emscripten_pause_main_loop();
    if (std::isfinite(seconds)) {
        emscripten_async_call(WakeAfterTimer, reinterpret_cast<void*>(uintptr_t{g_restNumber}),
                              static_cast<int>(std::ceil(seconds * 1000.0)));
    }
}

void KeepFile(const std::filesystem::path& path) {
    vumo_web_keep_file(path.c_str());
}

void FetchKeptFile(const std::filesystem::path& path) {
    vumo_web_fetch_kept_file(path.c_str());
}

}  // namespace vumo

// The page's keydown (KeyboardEvent.key): 1 when the game takes the key.
extern "C" EMSCRIPTEN_KEEPALIVE int vumo_key_down(const char* name) {
    if (vumo::g_platform == nullptr || !vumo::g_platform->KeyDown(name)) return 0;
    vumo::Wake();
    return 1;
}
// The page's pointer event on the canvas: action 0 down, 1 move, 2 up, 3 the wheel
// (PointerAction), the button that changed, the buttons held (the contract's bits), the position
// in the picture's pixels, the modifiers (the contract's bits) and the wheel's notches.
extern "C" EMSCRIPTEN_KEEPALIVE void vumo_pointer(int action, int button, int buttons, int x, int y,
                                                  int modifiers, int wheel) {
    if (vumo::g_platform == nullptr) return;
    if (const auto event =
            vumo::PagePointerEvent(action, button, buttons, x, y, modifiers, wheel)) {
        vumo::g_platform->AddPointer(*event);
        vumo::Wake();
    }
}

// The page's gamepad event: kind 0 a button down, 1 a button up (control: its PadButton), 2 an
// axis (control: its PadAxis, value -32767 to 32767), 3 a pad connected, 4 a pad gone.
extern "C" EMSCRIPTEN_KEEPALIVE void vumo_pad(int kind, int control, int value) {
    using vumo::PadInput;
    if (vumo::g_platform == nullptr || kind < 0 || kind > 4 || control < 0) return;
    PadInput input{static_cast<PadInput::Kind>(kind)};
    if (kind <= 1 && static_cast<uint32_t>(control) < vumo::kPadButtonCount) {
        input.button = static_cast<vumo::PadButton>(control);
    } else if (kind == 2 && static_cast<uint32_t>(control) < vumo::kPadAxisCount) {
        input.axis = static_cast<vumo::PadAxis>(control);
        input.value = std::clamp(value, -vumo::kPadAxisMax, vumo::kPadAxisMax);
    } else if (kind <= 2) {
        return;
    }
    vumo::g_platform->AddPad(input);
    vumo::Wake();
}
