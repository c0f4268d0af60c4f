#pragma once
// A host that keeps what the game asked of it: the sounds in the order played and the messages
// of the error boxes and the warnings; and the fonts the tests' games draw their text with.

#include <string>
#include <vector>

#include "game/game_host.h"
#include "platform/text_mask.h"

namespace vumo::testing {

struct RecordingHost final : GameHost {
    std::vector<Sound> sounds;
    std::vector<std::string> boxes;
    std::vector<std::string> warnings;

    void Play(Sound sound) override { sounds.push_back(sound); }
    void ShowErrorBox(const std::string& message) override { boxes.push_back(message); }
    void Warn(const std::string& message) override { warnings.push_back(message); }
};

// Debian's DejaVu fonts, each file read once a test program.
inline Fonts& TestFonts() {
    static Fonts fonts;
    return fonts;
}

}  // namespace vumo::testing
