#pragma once
// The two fixed pictures around the 3D view: the backdrop behind it and the control panel
// beside it, copied into the render buffer row by row; and the shown region copied out of it.

#include <cstdint>

#include "render/image_view.h"

namespace vumo {

inline constexpr int32_t kBackdropWidth = 600;
inline constexpr int32_t kBackdropHeight = 600;
inline constexpr int32_t kPanelWidth = 200;
inline constexpr int32_t kPanelHeight = 600;

// Copies every row of from into to, which must have the same width and height.
void CopyImage(ConstImageView from, ImageView to);

// The 600x600 backdrop into the view window, columns 300-899 of rows 100-699.
void ShowBackdrop(ImageView renderBuffer, ConstImageView backdrop);

// The 200x600 control panel into columns 100-299 of rows 100-699.
void ShowPanel(ImageView renderBuffer, ConstImageView controlPanel);

// The shown region, columns 100-899 of rows 100-699, into an 800x600 screen.
void CopyShownRegion(ConstImageView renderBuffer, ImageView screen);

}  // namespace vumo
