// The gamepad's table and its sticks: which keys each control gives, with Back's second layer,
// in the puzzle list, and the sticks' repeats over the logic ticks.

#include "game/pad_play.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/key_map.h"

namespace vumo {
namespace {

// The braces fill the kind and the button in the order PadInput declares them; its axis and value
// keep their defaults.
PadInput Down(PadButton b) {
    return {PadInput::Kind::kButtonDown, b};
}
PadInput Up(PadButton b) {
    return {PadInput::Kind::kButtonUp, b};
}
// Sets axis and value by name, because the button comes second in the braces and has no part in an
// axis event.
PadInput Axis(PadAxis a, int32_t v) {
    PadInput input{PadInput::Kind::kAxis};
    input.axis = a;
    input.value = v;
    return input;
}

using Keys = std::vector<GameKey>;

TEST(PadPlay, ButtonsGiveTheirKeysBacksLayerAndTheListsKeys) {
    const struct {
        const char* name;
        // Goes with every input of the case: the left shoulder gives '4' in play and nothing with
        // the list open.
        bool listOpen;
        std::vector<PadInput> inputs;
        Keys keys;
    } cases[] = {
        {"A sets", false, {Down(PadButton::kA), Up(PadButton::kA)}, {CharacterKey(' ')}},
        {"LB turns left", false, {Down(PadButton::kLeftShoulder)}, {CharacterKey('4')}},
        {"RT slides to the front", false, {Down(PadButton::kRightTrigger)}, {CharacterKey('f')}},
        {"d-pad left slides left", false, {Down(PadButton::kLeft)}, {CharacterKey('l')}},
        {"Back alone restarts on release",
         false,
         {Down(PadButton::kBack), Up(PadButton::kBack)},
         {ControlKey(KeyId::kF2)}},
        {"Back + LT tilts back, and no restart",
         false,
         {Down(PadButton::kBack), Down(PadButton::kLeftTrigger), Up(PadButton::kLeftTrigger),
          Up(PadButton::kBack)},
         {CharacterKey('7')}},
        {"Back + B quits",
         false,
         {Down(PadButton::kBack), Down(PadButton::kB)},
         {ControlKey(KeyId::kEscape)}},
        {"Back + Y is nothing", false, {Down(PadButton::kBack), Down(PadButton::kY)}, {}},
        {"Guide is nothing", false, {Down(PadButton::kGuide)}, {}},
        {"list: A plays the chosen", true, {Down(PadButton::kA)}, {ControlKey(KeyId::kReturn)}},
        {"list: d-pad down chooses", true, {Down(PadButton::kDown)}, {ControlKey(KeyId::kDown)}},
        {"list: LB waits", true, {Down(PadButton::kLeftShoulder)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, so that a Back still held at the end of one ("Back + B
        // quits") can't change the next one's keys.
        PadPlay play;
        Keys got;
        for (const PadInput& input : c.inputs) {
            const Keys keys = PadKeys(play, input, c.listOpen);
            // The keys of all inputs are joined, so a case fixes their order and number but not
            // which input gave them: the four inputs of Back + LT give just one '7'.
            got.insert(got.end(), keys.begin(), keys.end());
        }
        EXPECT_EQ(got, c.keys);
        // Holds for inputs without a key too, such as Guide.
        EXPECT_TRUE(play.inUse);
    }
}

// Every game action has a control on the pad, alone or with Back.
TEST(PadPlay, EveryGameActionHasAControl) {
    // Starts with the keys that don't come from the bindings' two columns; code and key are
    // compared together.
    std::set<std::pair<uint32_t, KeyId>> given{{kPadBackKey.code, kPadBackKey.key},
                                               {CodeOfKey(KeyId::kReturn), KeyId::kReturn},
                                               {0, KeyId::kUp},
                                               {0, KeyId::kDown}};  // the list's and the stick's
    for (const PadBinding& b : kPadBindings) {
        // Either column may be empty, so each is tested before it is read.
        if (b.key) given.insert({b.key->code, b.key->key});
        if (b.withBack) given.insert({b.withBack->code, b.withBack->key});
    }
    for (const GameAction& action : kGameActions) {
        EXPECT_TRUE(given.contains({action.key.code, action.key.key})) << action.name;
    }
}

TEST(PadPlay, AStickGivesItsKeyAtOnceThenRepeatsWhileHeld) {
    PadPlay play;
    EXPECT_FALSE(PadSticksHeld(play));
    // Inside the dead zone nothing; past it the farther axis decides.
    PadKeys(play, Axis(PadAxis::kLeftX, kStickDeadZone), false);
    EXPECT_EQ(PadTick(play, false), Keys{});
    PadKeys(play, Axis(PadAxis::kLeftX, kPadAxisMax), false);
    PadKeys(play, Axis(PadAxis::kLeftY, -kPadAxisMax / 2 - 100), false);
    // Already true before a tick has given the key: the axis events alone make a stick held.
    EXPECT_TRUE(PadSticksHeld(play));
    Keys got;
    // Keys come at tick 0, at the first repeat and one move repeat later; the fourth would fall on
    // the tick just past the end. With waits of 10 and 4, ticks 0 to 17 give keys at 0, 10 and 14.
    for (int tick = 0; tick < kStickFirstRepeat + 2 * kStickMoveRepeat; ++tick) {
        const Keys keys = PadTick(play, false);
        got.insert(got.end(), keys.begin(), keys.end());
    }
    EXPECT_EQ(got, Keys(3, CharacterKey('r')));
    // The right stick turns the look, faster; let go, the sticks rest.
    PadKeys(play, Axis(PadAxis::kLeftX, 0), false);
    // An axis keeps its last value until another event, so the half push on Y must be taken back
    // as well.
    PadKeys(play, Axis(PadAxis::kLeftY, 0), false);
    PadKeys(play, Axis(PadAxis::kRightY, -kPadAxisMax), false);
    got.clear();
    // The wait starts anew for this stick: keys at tick 0 and at the first repeat, with the third
    // just past the end.
    for (int tick = 0; tick < kStickFirstRepeat + kStickLookRepeat; ++tick) {
        const Keys keys = PadTick(play, false);
        got.insert(got.end(), keys.begin(), keys.end());
    }
    EXPECT_EQ(got, Keys(2, ControlKey(KeyId::kUp)));
    PadKeys(play, Axis(PadAxis::kRightY, 0), false);
    EXPECT_EQ(PadTick(play, false), Keys{});
    EXPECT_FALSE(PadSticksHeld(play));
}

}  // namespace
}  // namespace vumo
