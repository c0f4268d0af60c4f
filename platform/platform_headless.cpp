// The headless platform: no window, no sound, no real time. The lines of the VUMO_SCRIPT file
// become events (see script.h for the language); the screen is an 800x600 picture in memory
// that "shot" writes as a PNG. Nothing here waits: a script runs as fast as the machine allows.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "platform.h"
#include "png_writer.h"
#include "script.h"

namespace vumo {
namespace {

// The mode the headless screen offers; a mode "WxHxBITS" (VUMO_HEADLESS_MODE) may name another
// one to play a display that lacks the game's mode.
struct ModeSpec {
    int32_t x = kScreenWidth, y = kScreenHeight, bits = 16;
};

ModeSpec HeadlessMode(const std::string& text) {
    ModeSpec mode;
    if (!text.empty()) {
        ModeSpec parsed{0, 0, 0};
        char tail = 0;
        if (std::sscanf(text.c_str(), "%dx%dx%d%c", &parsed.x, &parsed.y, &parsed.bits, &tail) ==
            3) {
            mode = parsed;
        }
    }
    return mode;
}

class HeadlessPlatform final : public Platform {
  public:
    HeadlessPlatform(Script& script, const std::string& mode)
        : script_(script), mode_(HeadlessMode(mode)) {}

    Result<void> Start() override { return {}; }

    bool HasMode(int32_t xRes, int32_t yRes, int32_t bits) override {
        const ModeSpec& mode = mode_;
        return xRes == mode.x && yRes == mode.y && bits == mode.bits;
    }

    Result<void> OpenScreen() override { return {}; }

    // Shots are taken here, so that every loop sees only the steps it drives.
    Event Poll() override {
        for (;;) {
            if (QuitSignalled()) return Event{EventType::kQuit};
            const ScriptCommand* command = script_.Next();
            if (command == nullptr) return Event{EventType::kQuit};
            switch (command->op) {
                case ScriptOp::Key:
                    return Event{EventType::kKey, command->value, command->key};
                case ScriptOp::Pointer: {
                    Event event{EventType::kPointer};
                    event.pointer = command->pointer;
                    return event;
                }
                case ScriptOp::Tick:
                    return Event{EventType::kTick, 0, KeyId::kCharacter, command->value};
                case ScriptOp::Frame:
                    return Event{EventType::kFrame, 0, KeyId::kCharacter, command->value};
                case ScriptOp::Stats:
                    return Event{EventType::kStats};
                case ScriptOp::Shot:
                    WritePng565(command->path,
                                ConstImageView(screen_, kScreenWidth, kScreenHeight));
                    break;
            }
        }
    }

    void Present(std::span<const uint16_t> picture) override {
        if (picture.size() == screen_.size()) screen_.assign(picture.begin(), picture.end());
    }

    std::span<const uint16_t> Shown() const override { return screen_; }

    // No sound device: whatever would play decides nothing that a script can see.
    bool OpenAudio(AudioFormat /*format*/) override { return false; }
    std::optional<AudioFormat> AudioOutput() const override { return std::nullopt; }
    void QueueAudio(std::span<const int16_t> /*samples*/) override {}
    double QueuedAudioSeconds() const override { return 0.0; }
    void ClearAudio() override {}

    double Now() const override { return 0.0; }
    void Wait(double /*seconds*/) override {}

    void ShowErrorBox(const std::string& message) override {
        std::cerr << "Error: " << message << std::endl;
    }

  private:
    Script& script_;
    ModeSpec mode_;
    std::vector<uint16_t> screen_ =
        std::vector<uint16_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
};

}  // namespace

std::unique_ptr<Platform> MakeHeadlessPlatform(Script& script, const std::string& mode) {
    return std::make_unique<HeadlessPlatform>(script, mode);
}

}  // namespace vumo
