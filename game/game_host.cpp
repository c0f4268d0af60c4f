#include "game/game_host.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace vumo {
namespace {

constexpr AudioFormat kSoundFormat{kSoundRate, 1};

}  // namespace

void PlatformHost::Play(Sound sound) {
    const std::vector<int16_t> samples = SoundSamples(sound);
    if (!soundTried_) {
        soundTried_ = true;
        if (!platform_.AudioOutput()) platform_.OpenAudio(kSoundFormat);
    }
    const std::optional<AudioFormat> output = platform_.AudioOutput();
    if (!output) return;  // no sound device: the game stays silent
    platform_.QueueAudio(ConvertAudio(samples, kSoundFormat, *output));
}

void PlatformHost::ShowErrorBox(const std::string& message) {
    platform_.ShowErrorBox(message);
}

void PlatformHost::Warn(const std::string& message) {
    // A failed write to standard error has nowhere else to go.
    std::fputs((message + "\n").c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace vumo
