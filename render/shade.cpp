#include "render/shade.h"

#include <cmath>

#include "model/numeric.h"
#include "render/raster.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

// The light shines along kFullLight; the dot product uses its negation.
constexpr int32_t kLightX = kFullLight.x;
constexpr int32_t kLightY = kFullLight.y;
constexpr int32_t kLightZ = kFullLight.z;
constexpr double kLightLengthSquared = 240000.0;  // 200^2 + 200^2 + 400^2
constexpr double kAmbientFloor = 0.1;

// Depth cue: black at z = -400, full colour 800 units away on either side.
constexpr double kCueZeroDepth = -400.0;
constexpr double kCueRange = 800.0;
constexpr double kCueCap = 1.0;

bool AllBelow(int32_t a, int32_t b, int32_t c, int32_t limit) {
    return a < limit && b < limit && c < limit;
}
bool AllAbove(int32_t a, int32_t b, int32_t c, int32_t limit) {
    return a > limit && b > limit && c > limit;
}

int32_t Shade(uint8_t base, double light, double cue) {
    return ToFixed16(RoundHalfEven(base * light * cue));
}

}  // namespace

void ProjectPoint(int32_t& column, int32_t& row, double d, double x, double y, double z) {
    const double t = z / d + 1.0;
    column = WrapAdd(TruncateTowardZero(x / t), kCentreColumn);
    row = WrapSub(kCentreRow, TruncateTowardZero(y / t));
}

bool FacesAway(const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c) {
    const int32_t cross = WrapSub(WrapMul(WrapSub(b.x, a.x), WrapSub(a.y, c.y)),
                                  WrapMul(WrapSub(b.y, a.y), WrapSub(a.x, c.x)));
    return cross > 0;
}

// A triangle is rejected only when all three corners lie beyond one of the view window's edges.
bool OutsideWindow(const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c) {
    return AllBelow(a.x, b.x, c.x, kViewLeft) || AllAbove(a.x, b.x, c.x, kViewRight) ||
           AllBelow(a.y, b.y, c.y, kViewTop) || AllAbove(a.y, b.y, c.y, kViewBottom);
}

double LightFactor(const TVektor& n) {
    // Integer products wrap as the original's 32-bit arithmetic did.
    const int32_t s = WrapAdd(WrapAdd(WrapMul(n.x, n.x), WrapMul(n.y, n.y)), WrapMul(n.z, n.z));
    const int32_t q =
        WrapAdd(WrapAdd(WrapMul(n.x, -kLightX), WrapMul(n.y, -kLightY)), WrapMul(n.z, -kLightZ));
    // A zero-length normal (or one whose squared length wraps to zero) has no direction: it
    // gets the ambient floor instead of 0/0 or an infinity.
    if (s == 0) return kAmbientFloor;
    double light = static_cast<double>(WrapSub(0, q)) /
                   (std::sqrt(static_cast<double>(s)) * std::sqrt(kLightLengthSquared));
    // Written so that a NaN (a squared length wrapped negative) also falls to the floor.
    if (!(light >= kAmbientFloor)) light = kAmbientFloor;
    return light;
}

double DepthCue(int32_t z) {
    double cue = std::fabs((kCueZeroDepth - z) / kCueRange);
    if (cue > kCueCap) cue = kCueCap;
    return cue;
}

void DrawFace(ImageView target, const TDrawEntry& entry) {
    const TVektor* corners[3] = {&entry.p1, &entry.p2, &entry.p3};
    for (const TVektor* p : corners) {
        if (p->z >= kEyePlaneZ) return;
    }
    TEckpunkt v[3];
    for (int i = 0; i < 3; ++i) {
        ProjectPoint(v[i].x, v[i].y, kEyeDivisor, corners[i]->x, corners[i]->y, corners[i]->z);
    }
    if (FacesAway(v[0], v[1], v[2]) || OutsideWindow(v[0], v[1], v[2])) return;

    const TVektor* normals[3] = {&entry.normal1, &entry.normal2, &entry.normal3};
    for (int i = 0; i < 3; ++i) {
        const double light = LightFactor(*normals[i]);
        const double cue = DepthCue(corners[i]->z);
        v[i].red = Shade(entry.red, light, cue);
        v[i].green = Shade(entry.green, light, cue);
        v[i].blue = Shade(entry.blue, light, cue);
    }
    DrawTriangle(target, v[0], v[1], v[2], entry.translucent);
}

}  // namespace vumo
