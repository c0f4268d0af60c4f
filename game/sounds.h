#pragma once
// The game's sounds, synthesised: mono 16-bit samples at kSoundRate, ready for GM_playSound.

#include <cstdint>
#include <vector>

namespace vumo {

// A short bright two-note chime: the current piece has just come to fit.
std::vector<int16_t> FitChime();
// A short low buzz: Space on a piece that does not fit.
std::vector<int16_t> RefusalBuzz();
// A rising four-note fanfare: the last piece is set and the puzzle is solved.
std::vector<int16_t> Fanfare();

}  // namespace vumo
