#pragma once
// The two fixed pictures around the 3D view: the backdrop behind it and the control panel
// beside it, copied into the render buffer row by row; and the shown region copied out of it.

#include <cstdint>

namespace vumo {

inline constexpr int32_t kBackdropWidth = 600;
inline constexpr int32_t kBackdropHeight = 600;
inline constexpr int32_t kPanelWidth = 200;
inline constexpr int32_t kPanelHeight = 600;

// Copies rows of wordsPerRow 32-bit words; after each row the source advances by srcSkip bytes
// and the destination by dstSkip bytes beyond what was copied. At least one row is always
// copied, so rows must be 1 or more.
void CopyRows(const void* src, void* dst, int32_t rows, int32_t wordsPerRow, int32_t srcSkip,
              int32_t dstSkip);

// The 600x600 backdrop into the view window, columns 300-899 of rows 100-699.
void ShowBackdrop(uint16_t* renderBuffer, const uint16_t* backdrop);

// The 200x600 control panel into columns 100-299 of rows 100-699.
void ShowPanel(uint16_t* renderBuffer, const uint16_t* controlPanel);

// The shown region, columns 100-899 of rows 100-699, into an 800x600 screen of gap-free rows.
void CopyShownRegion(const uint16_t* renderBuffer, uint16_t* screen);

}  // namespace vumo
