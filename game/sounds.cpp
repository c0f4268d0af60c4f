#include "game/sounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace vumo {
namespace {

struct Note {
    double hertz;
    double seconds;
    double volume;  // 0..1 of full scale
};

// Appends one note: a sine with its first harmonic, a 5 ms attack and an exponential decay that
// falls to silence at the end, so that notes join without clicks.
void AppendNote(std::vector<int16_t>& out, const Note& note) {
    const auto count = static_cast<size_t>(note.seconds * kSoundRate);
    const double attack = 0.005 * kSoundRate;
    for (size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / kSoundRate;
        const double rest = 1.0 - static_cast<double>(n) / static_cast<double>(count);
        const double envelope =
            std::min(1.0, static_cast<double>(n) / attack) * rest * std::exp(-4.0 * (1.0 - rest));
        const double phase = 2.0 * std::numbers::pi * note.hertz * t;
        const double wave = 0.8 * std::sin(phase) + 0.2 * std::sin(2.0 * phase);
        out.push_back(static_cast<int16_t>(std::lround(32767.0 * note.volume * envelope * wave)));
    }
}

std::vector<int16_t> Notes(std::initializer_list<Note> notes) {
    std::vector<int16_t> out;
    for (const Note& note : notes) AppendNote(out, note);
    return out;
}

}  // namespace

std::vector<int16_t> FitChime() {
    return Notes({{880.0, 0.07, 0.35}, {1318.5, 0.14, 0.35}});
}

std::vector<int16_t> RefusalBuzz() {
    return Notes({{110.0, 0.16, 0.45}});
}

std::vector<int16_t> Fanfare() {
    return Notes(
        {{523.25, 0.12, 0.4}, {659.25, 0.12, 0.4}, {783.99, 0.12, 0.4}, {1046.5, 0.45, 0.4}});
}

std::vector<int16_t> SoundSamples(Sound sound) {
    switch (sound) {
        case Sound::kFitChime:
            return FitChime();
        case Sound::kRefusalBuzz:
            return RefusalBuzz();
        case Sound::kFanfare:
            return Fanfare();
    }
    return {};
}

}  // namespace vumo
