/*
 * Turns pad input into game keys in two ways: button events give theirs at once, while axis events
 * only store a position, which the tick function reads later to start and repeat a stick's key.
 * Both work on one PadPlay, so an event must be applied before the tick that should see it.
 * Whether the list is open is passed in at each call, not kept.
 */
#include "game/pad_play.h"

#include <cstdlib>

namespace vumo {
namespace {

const PadBinding* FindBinding(PadButton button) {
    for (const PadBinding& binding : kPadBindings) {
        if (binding.button == button) return &binding;
    }
    return nullptr;
}

// The list's own keys for the pad's controls while it is open.
std::optional<GameKey> ListKey(PadButton button) {
    switch (button) {
        case PadButton::kUp:
            return ControlKey(KeyId::kUp);
        case PadButton::kDown:
            return ControlKey(KeyId::kDown);
        case PadButton::kA:
            return ControlKey(KeyId::kReturn);
        case PadButton::kB:
            return ControlKey(KeyId::kEscape);
        case PadButton::kStart:
            return ControlKey(KeyId::kTab);
        default:
            return std::nullopt;
    }
}

// The key a stick's position gives: its farther axis, beyond the dead zone.
std::optional<GameKey> StickKey(int32_t x, int32_t y, bool look, bool listOpen) {
    // At exactly the dead zone a stick still counts as centred; on a tie between the axes, across
    // wins.
    if (std::abs(x) <= kStickDeadZone && std::abs(y) <= kStickDeadZone) return std::nullopt;
    const bool across = std::abs(x) >= std::abs(y);
    if (listOpen) {
        if (look || across) return std::nullopt;
        return ControlKey(y > 0 ? KeyId::kDown : KeyId::kUp);
    }
    if (look) {
        if (across) return ControlKey(x > 0 ? KeyId::kRight : KeyId::kLeft);
        return ControlKey(y > 0 ? KeyId::kDown : KeyId::kUp);
    }
    if (across) return CharacterKey(x > 0 ? 'r' : 'l');
    return CharacterKey(y > 0 ? 'd' : 'u');
}

}  // namespace

std::vector<GameKey> PadKeys(PadPlay& play, const PadInput& input, bool listOpen) {
    play.inUse = true;
    std::vector<GameKey> keys;
    switch (input.kind) {
        case PadInput::Kind::kButtonDown: {
            if (input.button == PadButton::kBack) {
                play.backHeld = true;
                play.backUsed = false;
                break;
            }
            const PadBinding* binding = FindBinding(input.button);
            std::optional<GameKey> key;
            // The Back layer comes before the list's keys, even while the list is open. A button
            // with no second key still marks Back as used, so letting go does not restart.
            if (play.backHeld) {
                play.backUsed = true;
                if (binding != nullptr) key = binding->withBack;
            } else if (listOpen) {
                key = ListKey(input.button);
            } else if (binding != nullptr) {
                key = binding->key;
            }
            if (key) keys.push_back(*key);
            break;
        }
        case PadInput::Kind::kButtonUp:
            if (input.button == PadButton::kBack && play.backHeld) {
                play.backHeld = false;
                if (!play.backUsed) keys.push_back(kPadBackKey);
            }
            break;
        case PadInput::Kind::kAxis:
            play.axes[static_cast<size_t>(input.axis)] = input.value;
            break;
        case PadInput::Kind::kConnected:
            break;
        case PadInput::Kind::kDisconnected:
            // Centres both sticks and drops a held Back, so nothing goes on repeating; only inUse
            // stays set.
            play = PadPlay{true};
            break;
    }
    return keys;
}

std::vector<GameKey> PadTick(PadPlay& play, bool listOpen) {
    std::vector<GameKey> keys;
    for (size_t s = 0; s < play.sticks.size(); ++s) {
        PadPlay::Stick& stick = play.sticks[s];
        const bool look = s == 1;
        const std::optional<GameKey> key =
            StickKey(play.axes[2 * s], play.axes[2 * s + 1], look, listOpen);
        // Opening the list can also change the key of a stick that has not moved, which restarts
        // its wait.
        if (key != stick.key) {
            stick.key = key;
            stick.wait = 0;
            if (!key) continue;
            keys.push_back(*key);
            stick.wait = kStickFirstRepeat;
        } else if (key && --stick.wait <= 0) {
            // Held from tick 0, the left stick gives keys at ticks 0, 20, 32, 44; the right at 0,
            // 20, 25, 30.
            keys.push_back(*key);
            stick.wait = look ? kStickLookRepeat : kStickMoveRepeat;
        }
    }
    return keys;
}

bool PadSticksHeld(const PadPlay& play) {
    for (const PadPlay::Stick& stick : play.sticks) {
        if (stick.key) return true;
    }
    // A stick moved since the last tick has no key yet. With listOpen false, any position beyond
    // the dead zone counts.
    for (size_t s = 0; s < play.sticks.size(); ++s) {
        if (StickKey(play.axes[2 * s], play.axes[2 * s + 1], s == 1, false)) return true;
    }
    return false;
}

}  // namespace vumo
