// The free look on its own: the arrow keys' steps and their animation, the pitch's limits, the
// drag, and the camera angles it gives.

#include "game/free_look.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "render/frame.h"

namespace vumo {
namespace {

// The ticks until the look has arrived; fails past two seconds.
int Settle(FreeLook& look) {
    // Counts the calls that still report a turn; the call that finds the look arrived is not
    // counted, so 15 degrees at 3 a tick give 5.
    int ticks = 0;
    while (AdvanceLook(look)) {
        if (++ticks > 120) {
            ADD_FAILURE() << "the look never arrives";
            break;
        }
    }
    return ticks;
}

// Presses all keys before the first tick, so their steps add up in the target while the look
// itself has not moved.
FreeLook AfterKeys(const std::vector<KeyId>& keys) {
    FreeLook look;
    for (const KeyId key : keys) EXPECT_TRUE(LookKey(look, key, CodeOfKey(key)));
    return look;
}

TEST(FreeLook, ArrowKeysTurnInStepsOfFifteenDegreesThreeATickWithinThePitchLimits) {
    using enum KeyId;
    // The yaw and pitch are those after arrival; ticks is how long the look takes to get there.
    struct Case {
        const char* what;
        std::vector<KeyId> keys;
        int32_t yaw, pitch;
        int ticks;
    };
    // The last tick may be a short one: five Ups ask for 75 degrees but stop at 55, which takes 19
    // ticks, and four Downs stop at -35 after 12. Thirty Lefts would be 450 degrees, but the
    // target is held 90 ahead, hence 30 ticks.
    const Case cases[] = {
        {"Right turns the board's front to the right", {kRight}, 15, 0, 5},
        {"Left the other way", {kLeft, kLeft}, -30, 0, 10},
        {"Right and Left cancel", {kRight, kLeft}, 0, 0, 0},
        {"Up tilts towards level", {kUp, kUp}, 0, 30, 10},
        {"Down towards straight above", {kDown}, 0, -15, 5},
        {"both at once", {kRight, kDown}, 15, -15, 5},
        {"Up stops level with the board", {kUp, kUp, kUp, kUp, kUp}, 0, kHighestPitch, 19},
        {"Down stops straight above it", {kDown, kDown, kDown, kDown}, 0, kLowestPitch, 12},
        {"a held key runs at most a quarter turn ahead", std::vector<KeyId>(30, kLeft), -90, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeLook look = AfterKeys(c.keys);
        // Right and Left pressed before any tick leave the target where the look is, so nothing
        // turns.
        EXPECT_EQ(LookTurning(look), c.ticks > 0);
        EXPECT_EQ(Settle(look), c.ticks);
        EXPECT_EQ(look.yaw, c.yaw);
        EXPECT_EQ(look.pitch, c.pitch);
        // The yaw is kept from -180 up to but not including 180, so each direction has one value.
        EXPECT_GE(look.yaw, -180);
        EXPECT_LT(look.yaw, 180);
        EXPECT_EQ(LookCameraAngles(look), (std::array<int32_t, 3>{305 + c.pitch, 45 + c.yaw, 0}));
    }
}

TEST(FreeLook, TheKeyZeroGoesBackToTheFrontViewAndOtherKeysAreNotTheLooks) {
    // Right, step by step, past half a turn: 195 degrees, the same as -165.
    FreeLook look;
    // Settling after each press keeps the target from running into the quarter turn limit.
    for (int step = 0; step < 13; ++step) {
        LookKey(look, KeyId::kRight, 0);
        EXPECT_EQ(Settle(look), kLookKeyStep / kLookTickStep);
    }
    EXPECT_EQ(look.yaw, -165);
    // Tilts the look as well, so that the key must bring back both angles; the pitch's 15 degrees
    // finish within the yaw's ticks.
    LookKey(look, KeyId::kDown, 0);
    Settle(look);
    EXPECT_TRUE(LookKey(look, KeyId::kCharacter, kFrontViewKey));
    // From -165 the short way is 55 ticks; going back through the half turn would be 195 degrees,
    // or 65 ticks.
    EXPECT_EQ(Settle(look), 165 / kLookTickStep) << "the short way round";
    EXPECT_EQ(LookCameraAngles(look), kFrontCamera);
    // These codes include the board's own keys, which the look must refuse so that they can still
    // reach the game.
    for (const uint32_t code : {'r', '7', 'n', ' ', '4', '6'}) {
        EXPECT_FALSE(LookKey(look, KeyIdOfCode(code), code)) << code;
    }
    for (const KeyId key : {KeyId::kPageUp, KeyId::kPageDown, KeyId::kF2, KeyId::kTab,
                            KeyId::kEscape, KeyId::kReturn}) {
        EXPECT_FALSE(LookKey(look, key, CodeOfKey(key)));
    }
    EXPECT_FALSE(LookTurning(look));
}

TEST(FreeLook, ThePitchStaysBetweenStraightAboveAndLevel) {
    // The limits themselves pass unchanged, one degree beyond is cut back, and the extreme
    // integers must come out at a limit too.
    const std::array<std::array<int32_t, 2>, 7> cases{{{0, 0},
                                                       {kHighestPitch, kHighestPitch},
                                                       {kHighestPitch + 1, kHighestPitch},
                                                       {kLowestPitch, kLowestPitch},
                                                       {kLowestPitch - 1, kLowestPitch},
                                                       {INT32_MIN, kLowestPitch},
                                                       {INT32_MAX, kHighestPitch}}};
    for (const auto& [pitch, clamped] : cases) EXPECT_EQ(ClampPitch(pitch), clamped) << pitch;
    // The camera's tilt about x then runs from 270 (straight down) to 360 (level).
    EXPECT_EQ(kFrontCamera[0] + kLowestPitch, 270);
    EXPECT_EQ(kFrontCamera[0] + kHighestPitch, 360);
}

// A release reports no button held, while a press or a move carries the bit of its button.
Pointer At(PointerAction action, int32_t x, int32_t y, uint32_t button = kPrimaryButton) {
    const bool held = action != PointerAction::kUp;
    return {action, button, held ? ButtonBit(button) : 0u, x, y};
}

TEST(FreeLook, ADragOnTheViewTurnsTheLookAtOnceTwoPixelsADegree) {
    using enum PointerAction;
    struct Case {
        const char* what;
        std::vector<Pointer> events;
        int32_t yaw, pitch;
    };
    // Distances count from the press and are halved: 60 pixels right give 30 degrees, 40 up give
    // 20. A drag to x -700 is -1100 pixels or -550 degrees, which wraps to 170. A single pixel
    // gives no degree, and the view starts at column 200, so a press at 199 is outside it.
    const Case cases[] = {
        {"rightwards turns the front to the right",
         {At(kDown, 400, 300), At(kMove, 460, 300)},
         30,
         0},
        {"upwards tilts towards level", {At(kDown, 400, 300), At(kMove, 401, 260)}, 0, 20},
        {"downwards, to the pitch's limit",
         {At(kDown, 400, 300), At(kMove, 400, 599)},
         0,
         kLowestPitch},
        {"beyond the picture, as a held drag goes",
         {At(kDown, 400, 300), At(kMove, -700, -900)},
         -550 + 720,
         kHighestPitch},
        {"only the last position counts",
         {At(kDown, 400, 300), At(kMove, 900, 0), At(kMove, 420, 310)},
         10,
         -5},
        {"the yaw goes round", {At(kDown, 210, 300), At(kMove, 210 + 2 * 190, 300)}, -170, 0},
        {"the panel is no place to start", {At(kDown, 199, 300), At(kMove, 400, 300)}, 0, 0},
        {"nor another button",
         {At(kDown, 400, 300, kSecondaryButton), At(kMove, 500, 300, kSecondaryButton)},
         0,
         0},
        {"the drag ends with the button",
         {At(kDown, 400, 300), At(kMove, 420, 300), At(kUp, 420, 300), At(kMove, 500, 300)},
         10,
         0},
        {"a move without the button ends it too",
         {At(kDown, 400, 300), Pointer{kMove, kPrimaryButton, 0, 500, 300}, At(kMove, 600, 300)},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeLook look;
        for (const Pointer& p : c.events) LookPointer(look, p);
        EXPECT_EQ(look.yaw, c.yaw);
        EXPECT_EQ(look.pitch, c.pitch);
        // Unlike a key, a drag sets the angles directly and leaves no target to animate towards.
        EXPECT_FALSE(LookTurning(look)) << "a drag shows at once";
    }
}

TEST(FreeLook, ADragTakesOverFromAKeysTurnWhereItIsAndSaysWhenItChanged) {
    FreeLook look = AfterKeys({KeyId::kRight, KeyId::kRight});
    AdvanceLook(look);
    AdvanceLook(look);  // 6 of 30 degrees on the way
    // The press stops the turn but moves nothing, so it reports no change.
    EXPECT_FALSE(LookPointer(look, At(PointerAction::kDown, 400, 300)));
    EXPECT_FALSE(LookTurning(look)) << "the keys' turn stops where it is";
    EXPECT_EQ(look.yaw, 6);
    EXPECT_FALSE(LookPointer(look, At(PointerAction::kMove, 401, 301))) << "less than a degree";
    // Counted from the press, not from the last move: two pixels make one degree on top of the 6
    // where the keys' turn stopped.
    EXPECT_TRUE(LookPointer(look, At(PointerAction::kMove, 402, 300)));
    EXPECT_EQ(look.yaw, 7);
}

}  // namespace
}  // namespace vumo
