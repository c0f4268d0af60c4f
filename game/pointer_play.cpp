#include "game/pointer_play.h"

#include <algorithm>
#include <cstdlib>

namespace vumo {
namespace {

bool StartsSlide(const Pointer& pointer) {
    return pointer.button == kSecondaryButton ||
           (pointer.button == kPrimaryButton && (pointer.modifiers & kShiftModifier) != 0);
}

// The whole steps a slide has gone along one axis since anchor, as keys; anchor follows them.
void SlideSteps(int32_t position, int32_t& anchor, GameKey forward, GameKey backward,
                std::vector<GameKey>& keys) {
    const int32_t steps = (position - anchor) / kSlidePixels;
    keys.insert(keys.end(), static_cast<size_t>(std::abs(steps)), steps > 0 ? forward : backward);
    anchor += steps * kSlidePixels;
}

}  // namespace

PointerOutcome TrackPointer(PointerPlay& play, const Pointer& pointer, bool listOpen) {
    PointerOutcome out;
    switch (pointer.action) {
        case PointerAction::kWheel: {
            out.forLook = false;
            const bool away = pointer.wheel > 0;
            const GameKey key = listOpen ? ControlKey(away ? KeyId::kUp : KeyId::kDown)
                                         : CharacterKey(away ? 'b' : 'f');
            const int32_t notches = std::min(std::abs(pointer.wheel), kMostWheelKeys);
            out.keys.assign(static_cast<size_t>(notches), key);
            break;
        }
        case PointerAction::kDown:
            // A second button while one is held changes nothing of what the first does.
            if (play.press) break;
            play.press = PointerPlay::Press{pointer.button, pointer.x, pointer.y,
                                            pointer.x,      pointer.y, StartsSlide(pointer)};
            out.forLook = !play.press->slide;
            break;
        case PointerAction::kMove: {
            if (!play.press) break;
            PointerPlay::Press& press = *play.press;
            // The button let go where its "up" never came (outside the window): the press ends.
            if ((pointer.buttons & ButtonBit(press.button)) == 0) {
                play.press.reset();
                break;
            }
            if (std::abs(pointer.x - press.x) > kClickSlop ||
                std::abs(pointer.y - press.y) > kClickSlop) {
                press.dragged = true;
            }
            if (!press.slide) break;
            out.forLook = false;
            if (listOpen) break;
            SlideSteps(pointer.x, press.slideX, CharacterKey('r'), CharacterKey('l'), out.keys);
            SlideSteps(pointer.y, press.slideY, CharacterKey('d'), CharacterKey('u'), out.keys);
            break;
        }
        case PointerAction::kUp: {
            if (!play.press || play.press->button != pointer.button) break;
            const PointerPlay::Press press = *play.press;
            play.press.reset();
            out.forLook = !press.slide;
            const bool still = std::abs(pointer.x - press.x) <= kClickSlop &&
                               std::abs(pointer.y - press.y) <= kClickSlop;
            if (press.slide || press.dragged || !still || pointer.button != kPrimaryButton) break;
            out.click = pointer;
            // A cap acts when the press went down on it and the release comes on it too.
            const std::optional<GameKey> key = PanelKeyAt(pointer.x, pointer.y);
            if (key && key == PanelKeyAt(press.x, press.y)) out.keys.push_back(*key);
            break;
        }
    }
    return out;
}

}  // namespace vumo
