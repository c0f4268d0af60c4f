#pragma once
// The game's sounds, synthesised: mono 16-bit samples at kSoundRate.

#include <cstdint>
#include <vector>

namespace vumo {

inline constexpr int32_t kSoundRate = 22050;

enum class Sound {
    kFitChime,     // the current piece has just come to fit
    kRefusalBuzz,  // Space on a piece that does not fit
    kFanfare,      // the last piece is set and the puzzle is solved
};

// A short bright two-note chime.
std::vector<int16_t> FitChime();
// A short low buzz.
std::vector<int16_t> RefusalBuzz();
// A rising four-note fanfare.
std::vector<int16_t> Fanfare();

// The samples of a sound.
std::vector<int16_t> SoundSamples(Sound sound);

}  // namespace vumo
