#pragma once
// The headless "screen": an 800x600 RGB565 picture that holds what was last shown. Whoever owns
// the screen (the intro, then the game) presents into it; the script's "shot" writes it out.

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

struct HeadlessDisplay {
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight, 0);
};

// The one display of a headless run.
HeadlessDisplay& SharedHeadlessDisplay();

// Shows a whole 800x600 picture (rows without gaps).
void PresentHeadless(const uint16_t* picture);

// Writes the display as a PNG (see png_writer.h). Throws InOutError naming the file.
void WriteHeadlessShot(const std::string& path);

}  // namespace vumo
