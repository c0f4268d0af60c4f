#pragma once
// Projection, culling and shading of one view-space draw-list entry.

#include <cstdint>

#include "model/model.h"
#include "render/image_view.h"
#include "render/raster.h"

namespace vumo {

// The eye distance as passed to ProjectPoint: the eye lies at z = +1500.
inline constexpr double kEyeDivisor = -1500.0;
// Corners at or behind the eye plane cannot be projected; such triangles are skipped.
inline constexpr int32_t kEyePlaneZ = 1500;

// Perspective projection to a render-buffer pixel: t = z / d + 1, column = trunc(x / t) + 600,
// row = 500 - trunc(y / t). Throws ArithmeticError when a result does not fit an int32.
void ProjectPoint(int32_t& column, int32_t& row, double d, double x, double y, double z);

// The facing test on projected corners in wrapping 32-bit arithmetic: true when p1, p2, p3 run
// anticlockwise on the screen (seen from behind); clockwise and collinear corners are drawn.
bool FacesAway(const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c);

// True when all three corners lie beyond one edge of the view window (columns 300 and 900,
// rows 100 and 700; a corner on the line is not beyond it).
bool OutsideWindow(const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c);

// A corner normal along this view-space direction takes the full light (the light shines
// against it).
inline constexpr TVektor kFullLight{200, 200, 400};

// The cosine between a corner normal and the light, never below the ambient floor 0.1.
double LightFactor(const TVektor& normal);
// The depth cue of a corner at view depth z: 0 at z = -400, rising to 1 over 800 units.
double DepthCue(int32_t z);

// Projects, culls, lights and fills one entry into the render buffer.
void DrawFace(ImageView target, const TDrawEntry& entry);

}  // namespace vumo
