// The headless backend: no window, no audio, no real time. The main loop runs the commands of
// the VUMO_SCRIPT file against an 800x600 memory display (see script.h for the language).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "backend.h"
#include "headless_display.h"
#include "png_writer.h"
#include "script.h"

namespace vumo {

HeadlessDisplay& SharedHeadlessDisplay() {
    static HeadlessDisplay display;
    return display;
}

void PresentHeadless(const uint16_t* picture) {
    auto& pixels = SharedHeadlessDisplay().pixels;
    std::memcpy(pixels.data(), picture, pixels.size() * sizeof(uint16_t));
}

void WriteHeadlessShot(const std::string& path) {
    WritePng565(path, SharedHeadlessDisplay().pixels.data(), HeadlessDisplay::kWidth,
                HeadlessDisplay::kHeight);
}

void ShowHeadlessErrorBox(const std::string& message) {
    std::cerr << "Error: " << message << std::endl;
}

namespace {

// The mode the headless display offers, "WxHxBITS"; VUMO_HEADLESS_MODE may name another one to
// play a display that lacks the game's mode. Only 800x600 can actually be opened.
struct ModeSpec {
    int32_t x = kDisplayWidth, y = kDisplayHeight, bits = 16;
};

ModeSpec HeadlessMode() {
    ModeSpec mode;
    const char* text = std::getenv("VUMO_HEADLESS_MODE");
    if (text != nullptr && text[0] != '\0') {
        ModeSpec parsed{0, 0, 0};
        char tail = 0;
        if (std::sscanf(text, "%dx%dx%d%c", &parsed.x, &parsed.y, &parsed.bits, &tail) == 3) {
            mode = parsed;
        }
    }
    return mode;
}

class HeadlessBackend final : public Backend {
  public:
    bool Init(const std::string& /*title*/, std::string& error) override {
        script_ = ActiveScript();  // a malformed script throws ScriptError (exit code 2)
        if (script_ == nullptr) {
            error = "VUMO_SCRIPT names no script";
            return false;
        }
        return true;
    }

    bool HasMode(int32_t xRes, int32_t yRes, int32_t bits) override {
        const ModeSpec mode = HeadlessMode();
        return xRes == mode.x && yRes == mode.y && bits == mode.bits;
    }

    bool OpenDisplay(std::string& /*error*/) override { return true; }

    void MainLoop(const LoopCallbacks& cb) override {
        GMEvent event;
        while (!*cb.exitRequested) {
            const ScriptCommand* command = script_->Next();
            if (command == nullptr) return;  // the script ran out: end as Escape would
            switch (command->op) {
                case ScriptOp::Key:
                    event = GMEvent{};
                    event.what = kEventKeyDown;
                    event.message = command->value;
                    event.key = command->key;
                    if (*cb.keyDown) (*cb.keyDown)(&event);
                    break;
                case ScriptOp::Tick:
                    for (uint32_t i = 0; i < command->value && !*cb.exitRequested; ++i) {
                        if (*cb.logic) (*cb.logic)();
                    }
                    break;
                case ScriptOp::Frame:
                    for (uint32_t i = 0; i < command->value && !*cb.exitRequested; ++i) {
                        if (*cb.draw) (*cb.draw)();
                    }
                    break;
                case ScriptOp::Shot:
                    WriteHeadlessShot(command->path);
                    break;
                case ScriptOp::Stats: {
                    std::ostringstream line;
                    line << "stats frames=" << *cb.frameCount;
                    if (*cb.stats) line << ' ' << (*cb.stats)();
                    std::cout << line.str() << std::endl;
                    break;
                }
            }
        }
    }

    void Present(const MGLDC& display) override {
        if (display.width == HeadlessDisplay::kWidth &&
            display.height == HeadlessDisplay::kHeight) {
            PresentHeadless(display.surface);
        }
    }

    void ShowErrorBox(const std::string& message) override { ShowHeadlessErrorBox(message); }

  private:
    Script* script_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace vumo
