#pragma once
// The pointer's play beyond the look's drag (game/free_look.h), so that every puzzle can be
// played with the mouse alone:
//   - a click (a press and release without a drag) on a key cap of the control panel acts as
//     that key (game/panel_caps.h);
//   - a drag with the secondary button, or with the primary one while Shift is held, slides the
//     board one cube step each kSlidePixels it goes, in the screen direction of the move keys as
//     the panel shows them: right r, left l, up u, down d;
//   - the wheel slides the board: away from the player b (back), towards the player f (front);
//     with the puzzle list open it chooses in the list as Up and Down do.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/panel_caps.h"
#include "platform/platform.h"

namespace vumo {

inline constexpr int32_t kSlidePixels = 40;   // a slide's drag for one cube step
inline constexpr int32_t kClickSlop = 4;      // a press and release this close make a click
inline constexpr int32_t kMostWheelKeys = 8;  // the keys one wheel event gives at most

struct PointerPlay {
    // The button held since it went down, and what it has done so far.
    struct Press {
        uint32_t button = kPrimaryButton;
        int32_t x = 0, y = 0;            // where it went down
        int32_t slideX = 0, slideY = 0;  // a slide: where its next steps are measured from
        bool slide = false;
        bool dragged = false;  // went further than kClickSlop from where it went down
    };
    std::optional<Press> press;
};

// What one pointer event comes to.
struct PointerOutcome {
    std::vector<GameKey> keys;     // to act, in order
    std::optional<Pointer> click;  // a click ended here (its release)
    bool forLook = true;           // the event may turn the look (no slide)
};

PointerOutcome TrackPointer(PointerPlay& play, const Pointer& pointer, bool listOpen);

}  // namespace vumo
