#include "game/free_look.h"

#include <algorithm>
#include <cstdlib>

#include "render/frame.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

constexpr int32_t kFullTurn = 360;
constexpr int32_t kHalfTurn = 180;

// The view window's columns and rows in the picture: the drag starts there, not on the panel.
constexpr int32_t kViewFirstColumn = kViewLeft - kShownLeft;
constexpr int32_t kViewEndColumn = kViewRight - kShownLeft;
constexpr int32_t kViewEndRow = kViewBottom - kShownTop;

// The same yaw within -180 to 179.
int32_t WrapYaw(int64_t yaw) {
    const int64_t wrapped = ((yaw + kHalfTurn) % kFullTurn + kFullTurn) % kFullTurn - kHalfTurn;
    return static_cast<int32_t>(wrapped);
}

int32_t ClampPitch64(int64_t pitch) {
    return static_cast<int32_t>(std::clamp<int64_t>(pitch, kLowestPitch, kHighestPitch));
}

// value moved towards goal by at most step.
int32_t StepTowards(int32_t value, int32_t goal, int32_t step) {
    return value + std::clamp(goal - value, -step, step);
}

bool OnView(const Pointer& pointer) {
    return pointer.x >= kViewFirstColumn && pointer.x < kViewEndColumn && pointer.y >= 0 &&
           pointer.y < kViewEndRow;
}

}  // namespace

int32_t ClampPitch(int32_t pitch) {
    return ClampPitch64(pitch);
}

bool LookKey(FreeLook& look, KeyId key, uint32_t code) {
    switch (key) {
        case KeyId::kLeft:
        case KeyId::kRight: {
            const int32_t step = key == KeyId::kRight ? kLookKeyStep : -kLookKeyStep;
            look.yawGoal =
                std::clamp(look.yawGoal + step, look.yaw - kMostYawAhead, look.yaw + kMostYawAhead);
            return true;
        }
        case KeyId::kUp:
        case KeyId::kDown:
            look.pitchGoal =
                ClampPitch(look.pitchGoal + (key == KeyId::kUp ? kLookKeyStep : -kLookKeyStep));
            return true;
        case KeyId::kCharacter:
            if (code != kFrontViewKey) return false;
            // The yaw lies within half a turn of the front: the short way back.
            look.yawGoal = 0;
            look.pitchGoal = 0;
            return true;
        default:
            return false;
    }
}

bool LookPointer(FreeLook& look, const Pointer& pointer) {
    const bool held = (pointer.buttons & ButtonBit(kPrimaryButton)) != 0;
    if (pointer.action == PointerAction::kDown && pointer.button == kPrimaryButton) {
        look.drag.reset();
        if (OnView(pointer)) {
            look.drag = FreeLook::Drag{pointer.x, pointer.y, look.yaw, look.pitch};
            look.yawGoal = look.yaw;
            look.pitchGoal = look.pitch;
        }
        return false;
    }
    // The button let go (also where its "up" never came): the drag ends.
    if (!look.drag || !held) {
        look.drag.reset();
        return false;
    }
    if (pointer.action != PointerAction::kMove) return false;
    // Rightwards turns the board's front to the right; upwards tilts the view towards level.
    const FreeLook::Drag& d = *look.drag;
    const int64_t across = (static_cast<int64_t>(pointer.x) - d.x) / kLookPixelsPerDegree;
    const int64_t up = (static_cast<int64_t>(d.y) - pointer.y) / kLookPixelsPerDegree;
    const FreeLook before = look;
    look.yaw = look.yawGoal = WrapYaw(d.yaw + across);
    look.pitch = look.pitchGoal = ClampPitch64(d.pitch + up);
    return look.yaw != before.yaw || look.pitch != before.pitch;
}

bool AdvanceLook(FreeLook& look) {
    if (!LookTurning(look)) return false;
    look.yaw = StepTowards(look.yaw, look.yawGoal, kLookTickStep);
    look.pitch = StepTowards(look.pitch, look.pitchGoal, kLookTickStep);
    const int32_t wrapped = WrapYaw(look.yaw);
    look.yawGoal += wrapped - look.yaw;
    look.yaw = wrapped;
    return true;
}

bool LookTurning(const FreeLook& look) {
    return look.yaw != look.yawGoal || look.pitch != look.pitchGoal;
}

std::array<int32_t, 3> LookCameraAngles(const FreeLook& look) {
    return {kFrontCamera[0] + look.pitch, kFrontCamera[1] + look.yaw, kFrontCamera[2]};
}

}  // namespace vumo
