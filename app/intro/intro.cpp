#include "app/intro/intro.h"

#include <optional>
#include <system_error>
#include <vector>

#include "app/intro/intro_panel.h"
#include "app/intro/video_player.h"
#include "game/framework/framework.h"
#include "game/framework/headless_display.h"
#include "game/framework/script.h"

namespace vumo {

std::filesystem::path IntroVideoPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "Vumo.avi";
    return exe.parent_path() / "Vumo.avi";
}

IntroEnd RunIntro() {
    const std::filesystem::path video = IntroVideoPath();
    if (HeadlessRequested()) {
        Script* script = ActiveScript();
        if (script == nullptr) return IntroEnd::kQuit;
        return RunHeadlessIntro(*script, video);
    }
    return RunWindowIntro(video);
}

IntroEnd RunHeadlessIntro(Script& script, const std::filesystem::path& video) {
    constexpr int kWidth = HeadlessDisplay::kWidth;
    constexpr int kHeight = HeadlessDisplay::kHeight;
    std::vector<uint16_t> screen(static_cast<size_t>(kWidth) * kHeight);

    // Headless runs have no audio device: the video's own timestamps pace it.
    std::optional<VideoPlayer> player = OpenVideo(video);
    std::vector<uint16_t> text_panel;
    if (!player) {
        text_panel.resize(static_cast<size_t>(kPanelWidth) * kPanelHeight);
        DrawPanelText(text_panel, kVideoNotAvailable);
    }
    const auto present = [&] {
        ComposeIntroScreen(screen, kWidth, kHeight, player ? player->panel : text_panel);
        PresentHeadless(screen.data());
    };
    // The window appears at once: black, or black with the text.
    present();

    while (const ScriptCommand* command = script.Next()) {
        switch (command->op) {
            case ScriptOp::Key:
                if (command->value == kEscapeCode) return IntroEnd::kFinished;
                break;
            case ScriptOp::Frame:
                for (uint32_t i = 0; i < command->value; ++i) {
                    if (player) {
                        if (!DecodeNextVideoFrame(*player)) return IntroEnd::kFinished;
                        ConvertPicture(*player);
                    }
                    present();
                }
                break;
            case ScriptOp::Shot:
                WriteHeadlessShot(command->path);
                break;
            case ScriptOp::Tick:
            case ScriptOp::Stats:
                break;
        }
    }
    return IntroEnd::kQuit;
}

}  // namespace vumo
