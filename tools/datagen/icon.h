#pragma once
// The game's icon: a solved sample puzzle drawn by the game's own renderer, cut out of the
// backdrop and scaled to the sizes desktops use.

#include <string>
#include <vector>

#include "scenes.h"

namespace vumo::datagen {

inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes folder/vumo-<size>.png for every size of kIconSizes: square RGBA pictures of one of
// puzzles.
void WriteIcons(const std::string& folder, const std::vector<PuzzleDef>& puzzles);

}  // namespace vumo::datagen
