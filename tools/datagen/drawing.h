#pragma once
// Puzzles drawn as text, so that an author needs no compiler: a header of `key: value` lines,
// the ground stones and pieces, then the layers as rows of symbols (docs/puzzles.md).

#include <string>
#include <string_view>
#include <vector>

#include "scenes.h"

namespace vumo::datagen {

// The longest line a drawing may hold; a row of the largest grid fits with room to spare.
inline constexpr size_t kMaxDrawingLine = 200;
// The longest name, title, difficulty, face or file name a drawing may give.
inline constexpr size_t kMaxDrawingName = 64;
// The largest grid a drawing may ask for (the game takes larger ones; no author draws them).
inline constexpr int kMaxDrawingGrid = 20;

// The puzzle a drawing's text describes, checked as ValidatePuzzle checks it. source names the
// drawing in messages ("puzzles/stufen.txt:12: ..."). Throws VumoError.
PuzzleDef ParseDrawing(std::string_view text, const std::string& source);

// Reads the drawing file at path (a regular file of at most 64 MB) and parses it.
PuzzleDef ReadDrawing(const std::string& path);

}  // namespace vumo::datagen
