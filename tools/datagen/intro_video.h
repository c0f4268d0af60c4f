#pragma once
// The intro film "Vumo.avi": the pieces of a puzzle fly into their cavities, drawn by the game's
// own renderer, then the title; with a synthesised sound track.

#include <string>
#include <vector>

#include "scenes.h"

namespace vumo {
class Fonts;
}

namespace vumo::datagen {

inline constexpr int kVideoWidth = 640;
inline constexpr int kVideoHeight = 480;
inline constexpr int kVideoFps = 25;
inline constexpr int kVideoFrames = 8 * kVideoFps;

// Writes the film to path. It shows the puzzle Burg solved, over the same sky as the game.
void WriteIntroVideo(const std::string& path, const std::vector<PuzzleDef>& puzzles,
                     vumo::Fonts& fonts);

}  // namespace vumo::datagen
