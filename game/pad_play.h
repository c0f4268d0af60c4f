#pragma once
// The gamepad's play: one table maps every control of a pad to the game's keys, so that a pad
// plays every puzzle as the keyboard does. Back is a second layer: held, it gives the buttons
// their second key; let go without another button pressed meanwhile it restarts the puzzle (F2).
// While the puzzle list is open the d-pad and the left stick choose (Up, Down), A plays the
// chosen puzzle (Enter) and B closes the list (Esc).
//
//   control        key                  with Back held
//   A              Space (set)          a (dead-end warning)
//   B              Backspace (take back) Esc (quit)
//   X              n (next piece)       0 (front view)
//   Y              h (hint)             -
//   LB / RB        4 / 6 (turn)         1 / 9 (roll)
//   LT / RT        b / f (slide)        7 / 3 (tilt)
//   d-pad          u d l r (slide)      Page Up, Page Down, look left, look right
//   Start          Tab (the list)       -
//   Back           F2 (restart), when let go alone
//   left stick     u d l r, repeating while held
//   right stick    the look (the arrow keys), repeating while held
//   stick clicks   left 0 (front view), right a (dead-end warning)

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/panel_caps.h"
#include "platform/platform.h"

namespace vumo {

struct PadBinding {
    PadButton button;
    std::string_view name;  // as the legend names it
    std::optional<GameKey> key;
    std::optional<GameKey> withBack;
};

inline constexpr std::array<PadBinding, 16> kPadBindings{{
    {PadButton::kA, "A", CharacterKey(' '), CharacterKey('a')},
    {PadButton::kB, "B", ControlKey(KeyId::kBackspace), ControlKey(KeyId::kEscape)},
    {PadButton::kX, "X", CharacterKey('n'), CharacterKey('0')},
    {PadButton::kY, "Y", CharacterKey('h'), std::nullopt},
    {PadButton::kLeftShoulder, "LB", CharacterKey('4'), CharacterKey('1')},
    {PadButton::kRightShoulder, "RB", CharacterKey('6'), CharacterKey('9')},
    {PadButton::kLeftTrigger, "LT", CharacterKey('b'), CharacterKey('7')},
    {PadButton::kRightTrigger, "RT", CharacterKey('f'), CharacterKey('3')},
    {PadButton::kUp, "Up", CharacterKey('u'), ControlKey(KeyId::kPageUp)},
    {PadButton::kDown, "Down", CharacterKey('d'), ControlKey(KeyId::kPageDown)},
    {PadButton::kLeft, "Left", CharacterKey('l'), ControlKey(KeyId::kLeft)},
    {PadButton::kRight, "Right", CharacterKey('r'), ControlKey(KeyId::kRight)},
    {PadButton::kStart, "Start", ControlKey(KeyId::kTab), std::nullopt},
    {PadButton::kLeftStick, "L3", CharacterKey('0'), std::nullopt},
    {PadButton::kRightStick, "R3", CharacterKey('a'), std::nullopt},
    {PadButton::kGuide, "Guide", std::nullopt, std::nullopt},
}};
inline constexpr GameKey kPadBackKey = ControlKey(KeyId::kF2);

// The status line's notice while a pad is in use.
inline constexpr std::string_view kPadLegend =
    "Pad: A set  B back  X next  Y hint  LB RB turn  LT RT slide  Back+: more";
inline constexpr int32_t kPadLegendTicks = 600;

inline constexpr int32_t kStickDeadZone = kPadAxisMax / 2;  // a stick counts beyond half way
inline constexpr int32_t kStickFirstRepeat = 20;  // ticks from a stick's first key to its second
inline constexpr int32_t kStickMoveRepeat = 12;   // then between the left stick's keys (a move)
inline constexpr int32_t kStickLookRepeat = 5;    // and between the right stick's (a look step)

struct PadPlay {
    bool inUse = false;  // a pad has given an event in this run
    bool backHeld = false;
    bool backUsed = false;  // another button went down while Back was held
    std::array<int32_t, kPadAxisCount> axes{};
    // Each stick: the key it repeats and the ticks until it repeats it.
    struct Stick {
        std::optional<GameKey> key;
        int32_t wait = 0;
    };
    std::array<Stick, 2> sticks{};
};

// The keys a pad event gives at once.
std::vector<GameKey> PadKeys(PadPlay& play, const PadInput& input, bool listOpen);
// The keys the sticks give in one logic tick.
std::vector<GameKey> PadTick(PadPlay& play, bool listOpen);
// A stick is held: the ticks to come give keys.
bool PadSticksHeld(const PadPlay& play);

}  // namespace vumo
