#include "render/line.h"

#include <cmath>
#include <cstdlib>

namespace vumo {
namespace {

// Cuts the segment from (x0, y0) to (x1, y1) to the rectangle [lo, hi] on both axes (Liang and
// Barsky: the segment's parameter range is narrowed by each of the four edges). False when
// nothing of it lies inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double loX, double loY, double hiX,
                 double hiY) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - loX, hiX - x0, y0 - loY, hiY - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;  // parallel to the edge and beyond it
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    const double sx = x0, sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

void Plot(ImageView target, int32_t x, int32_t y, uint16_t colour) {
    if (x >= 0 && y >= 0 && x < target.Width() && y < target.Height()) target.At(x, y) = colour;
}

}  // namespace

void DrawLine(ImageView target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour,
              int32_t dash) {
    if (target.Width() <= 0 || target.Height() <= 0) return;
    // One pixel of margin keeps the doubling pixel of a line along the edge.
    double ax = x0, ay = y0, bx = x1, by = y1;
    if (!ClipSegment(ax, ay, bx, by, -1.0, -1.0, target.Width(), target.Height())) return;
    const auto sx = static_cast<int32_t>(std::lround(ax)),
               sy = static_cast<int32_t>(std::lround(ay));
    const auto ex = static_cast<int32_t>(std::lround(bx)),
               ey = static_cast<int32_t>(std::lround(by));
    // Bresenham: step along the longer axis, and along the shorter one when the error says so.
    const int32_t dx = std::abs(ex - sx), dy = std::abs(ey - sy);
    const int32_t stepX = sx < ex ? 1 : -1, stepY = sy < ey ? 1 : -1;
    const bool steep = dy > dx;
    int32_t x = sx, y = sy;
    int32_t error = (steep ? dy : dx) / 2;
    const int32_t steps = steep ? dy : dx;
    for (int32_t n = 0; n <= steps; ++n) {
        const bool drawn = dash <= 0 || (n / dash) % 2 == 0;
        if (drawn) Plot(target, x, y, colour);
        if (steep) {
            if (drawn) Plot(target, x + 1, y, colour);
            y += stepY;
            error -= dx;
            if (error < 0) {
                x += stepX;
                error += dy;
            }
        } else {
            if (drawn) Plot(target, x, y + 1, colour);
            x += stepX;
            error -= dy;
            if (error < 0) {
                y += stepY;
                error += dx;
            }
        }
    }
}

}  // namespace vumo
