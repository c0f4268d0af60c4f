#pragma once
// The free look: the player turns the camera about the board's upright axis (yaw) and tilts it
// (pitch) to see the board and the piece from another side. It moves only the camera, so board
// and piece turn together and nothing of the puzzle changes: not the board's turn or offset, not
// the fit, not the keys counted. The arrow keys turn it in steps, animated over the logic ticks;
// a drag with the primary button on the view turns it at once; "0" brings the front view back.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace vumo {

inline constexpr uint32_t kFrontViewKey = '0';
inline constexpr int32_t kLookKeyStep = 15;         // degrees an arrow key turns or tilts
inline constexpr int32_t kLookTickStep = 3;         // degrees a logic tick on the way there
inline constexpr int32_t kLookPixelsPerDegree = 2;  // a drag's pixels for one degree
// The pitch's range, from the front view's tilt: from straight above the board (the camera's
// 270 degrees about x) to level with it (360). Beyond either end the board would show upside
// down or from below.
inline constexpr int32_t kLowestPitch = -35;
inline constexpr int32_t kHighestPitch = 55;
// How far the keys may run ahead of the shown yaw: a held key turns on steadily, and stops at
// most half a second after it is let go.
inline constexpr int32_t kMostYawAhead = 90;

struct FreeLook {
    int32_t yaw = 0;      // degrees from the front view about the upright, -180 to 179
    int32_t pitch = 0;    // degrees of tilt from the front view, kLowestPitch to kHighestPitch
    int32_t yawGoal = 0;  // where the arrow keys' turn is heading, at most kMostYawAhead away
    int32_t pitchGoal = 0;
    // A drag with the primary button: where it went down, and the look then.
    struct Drag {
        int32_t x = 0, y = 0;
        int32_t yaw = 0, pitch = 0;
    };
    std::optional<Drag> drag;
};

// The pitch within kLowestPitch to kHighestPitch.
int32_t ClampPitch(int32_t pitch);

// The look's key: Left / Right turn the view about the upright, Up / Down tilt it, kFrontViewKey
// heads back to the front view. False for every other key.
bool LookKey(FreeLook& look, KeyId key, uint32_t code);

// The pointer: a drag with the primary button that starts on the view window (its columns of the
// picture) turns the look as it moves, horizontally the yaw, vertically the pitch; a key's turn
// under way stops where the drag takes over. True when the look changed.
bool LookPointer(FreeLook& look, const Pointer& pointer);

// One logic tick: the look moves kLookTickStep degrees towards its goal. True when it changed.
bool AdvanceLook(FreeLook& look);

// The look is on its way to its goal: the ticks to come change the view.
bool LookTurning(const FreeLook& look);

// The camera's angles of the look: at the front view exactly kFrontCamera.
std::array<int32_t, 3> LookCameraAngles(const FreeLook& look);

}  // namespace vumo
