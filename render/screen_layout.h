#pragma once
// Where things lie in the 1000x800 render buffer (columns from the left, rows from the top):
//
//   columns 100-299, rows 100-699   the control panel strip (its 200x600 image)
//   columns 300-899, rows 100-699   the view window (the 600x600 backdrop and the 3D view)
//   (100,100)-(900,700)             the shown region, copied to the 800x600 screen every frame
//   columns 308-899, rows 104-160  a puzzle's status line, over the top of the view window
//   the projection centre is column 600, row 500
//
// Pixels outside the shown region are never shown and never cleared.

#include <cstdint>

namespace vumo {

// The render buffer's size in RGB565 pixels; what draws into it addresses its rows through its
// ImageView (render/image_view.h).
inline constexpr int32_t kBufferWidth = 1000;
inline constexpr int32_t kBufferHeight = 800;

// The view window; right and bottom are one past its last column and row.
inline constexpr int32_t kViewLeft = 300;
inline constexpr int32_t kViewTop = 100;
inline constexpr int32_t kViewRight = 900;
inline constexpr int32_t kViewBottom = 700;

// The control panel strip, left of the view window on the same rows.
inline constexpr int32_t kPanelLeft = 100;
inline constexpr int32_t kPanelTop = kViewTop;

// The shown region: panel and view window; right and bottom are one past its last pixel.
inline constexpr int32_t kShownLeft = kPanelLeft;
inline constexpr int32_t kShownTop = kViewTop;
inline constexpr int32_t kShownRight = kViewRight;
inline constexpr int32_t kShownBottom = kViewBottom;
inline constexpr int32_t kShownWidth = kShownRight - kShownLeft;   // 800
inline constexpr int32_t kShownHeight = kShownBottom - kShownTop;  // 600

// The status line of a puzzle: the top rows of the view window, left-aligned, above the board
// (which at the start lies around the projection centre; every sample puzzle keeps below it).
inline constexpr int32_t kStatusLeft = 308;
inline constexpr int32_t kStatusTop = 104;
inline constexpr int32_t kStatusLineHeight = 19;
inline constexpr int32_t kStatusLines = 3;
inline constexpr int32_t kStatusBottom = kStatusTop + kStatusLines * kStatusLineHeight;

// The point the eye looks at: the projection's centre.
inline constexpr int32_t kCentreColumn = 600;
inline constexpr int32_t kCentreRow = 500;

}  // namespace vumo
