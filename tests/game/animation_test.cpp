/*
 * Steps the animation state without any rendering: ApplyKey starts a move or a turn on one axis,
 * and AdvanceAnimations then carries it on by one tick a call. While an animation runs, its part
 * way shows in view.moveProgress or view.turnAngles. When it settles, that value goes back to 0; a
 * move then adds a full 35 to view.boardOffset, while a turn is handed to the caller as a
 * TurnBake. The tests therefore count ticks exactly and look at the state on both sides of the
 * settling tick.
 */
#include "game/animation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "model/matrix.h"
#include "puzzle/board_keys.h"
#include "render/draw_list.h"

namespace vumo {
namespace {

// The cast keeps a char with its high bit set from turning into a huge code where char is signed.
void Keys(GameState& state, const std::string& keys) {
    for (char c : keys) ApplyKey(state, static_cast<unsigned char>(c));
}

// Keeps the latest bake, so one that comes before the last tick is not lost to the empty ticks
// after it.
std::optional<TurnBake> Ticks(GameState& state, int n) {
    std::optional<TurnBake> last;
    for (int i = 0; i < n; ++i) {
        if (auto bake = AdvanceAnimations(state)) last = bake;
    }
    return last;
}

// One move key with the axis it drives and the signed offset it leaves on the board.
struct MoveCase {
    char key;
    int axis;
    int32_t settled;
};

TEST(Animation, EachMoveKeyShowsElevenStepsThenSettlesInTheTwelfthTick) {
    const MoveCase cases[] = {{'r', 0, 35},  {'l', 0, -35}, {'u', 1, 35},
                              {'d', 1, -35}, {'f', 2, 35},  {'b', 2, -35}};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        GameState state;
        Keys(state, std::string(1, c.key));
        EXPECT_FALSE(state.redraw) << "starting an animation does not ask for a redraw";
        EXPECT_FALSE(Ticks(state, 11).has_value());
        // The division gives just the sign, so this is 33 or -33: eleven steps of 3.
        EXPECT_EQ(state.view.moveProgress[c.axis], c.settled / 35 * 33);
        EXPECT_EQ(state.view.boardOffset[c.axis], 0);
        EXPECT_TRUE(state.redraw);
        Ticks(state, 1);
        EXPECT_EQ(state.view.moveProgress[c.axis], 0);
        // A twelfth step of 3 would reach 36; the offset takes exactly 35, so repeated moves stay
        // on the grid.
        EXPECT_EQ(state.view.boardOffset[c.axis], c.settled);
        EXPECT_FALSE(state.moveActive[c.axis]);
        // Idle again: further ticks change nothing and ask for no redraw.
        state.redraw = false;
        Ticks(state, 5);
        EXPECT_FALSE(state.redraw);
        EXPECT_EQ(state.view.boardOffset[c.axis], c.settled);
    }
}

// One turn key with its axis; sign is the direction of the angles, both shown and baked.
struct TurnCase {
    char key;
    int axis;
    int32_t sign;
};

TEST(Animation, EachTurnKeyShowsTwelveStepsThenBakesExactlyNinetyInTheThirteenth) {
    const TurnCase cases[] = {{'3', 0, -1}, {'7', 0, 1},  {'1', 2, -1},
                              {'9', 2, 1},  {'4', 1, -1}, {'6', 1, 1}};
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        GameState state;
        Keys(state, std::string(1, c.key));
        // Twelve steps of 7 degrees show 84; a thirteenth would overshoot to 91, so that tick
        // bakes 90 instead.
        EXPECT_FALSE(Ticks(state, 12).has_value());
        std::array<int32_t, 3> shown{};
        shown[c.axis] = c.sign * 84;
        EXPECT_EQ(state.view.turnAngles, shown) << "only the key's own axis turns";
        const auto bake = Ticks(state, 1);
        ASSERT_TRUE(bake.has_value());
        // Only one angle is set here, so the comparison also fails if the bake turns another axis.
        TurnBake expected;
        expected.angles[c.axis] = c.sign * 90;
        EXPECT_EQ(*bake, expected);
        EXPECT_EQ(state.view.turnAngles[c.axis], 0);
        EXPECT_FALSE(state.turnActive[c.axis]);
    }
}

// The ticks the key table gives each key (which the script writer waits) are the ticks the
// animation takes to settle it, and those of a plain count of its steps: a turn of kTurnStep
// degrees a tick until the quarter turn is reached, a move of kMoveStep until the cube edge is
// passed.
TEST(Animation, EveryBoardKeySettlesInTheTicksTheKeyTableGivesIt) {
    // With pass set, a tick that lands exactly on the distance is not yet enough. A turn counts 0,
    // 7 up to 84, which is 13 ticks; a move counts 0, 3 up to 33, which is 12.
    const auto steps = [](int32_t distance, int32_t step, bool pass) {
        int32_t ticks = 0;
        for (int32_t done = 0; pass ? done <= distance : done < distance; done += step) ++ticks;
        return ticks;
    };
    const int32_t turnTicks = steps(kQuarterTurn, kTurnStep, false);
    const int32_t moveTicks = steps(kCubeEdge, kMoveStep, true);
    EXPECT_EQ(turnTicks, 13);
    EXPECT_EQ(moveTicks, 12);
    for (const BoardKey& key : kBoardKeys) {
        SCOPED_TRACE(std::string(1, key.key));
        EXPECT_EQ(key.ticks, key.turn ? turnTicks : moveTicks);
        GameState state;
        Keys(state, std::string(1, key.key));
        int32_t ticks = 0;
        const auto settled = [&] {
            return !state.moveActive[0] && !state.moveActive[1] && !state.moveActive[2] &&
                   !state.turnActive[0] && !state.turnActive[1] && !state.turnActive[2];
        };
        // The limit of 100 makes an animation that never settles fail the count below instead of
        // hanging the test.
        while (!settled() && ticks < 100) {
            AdvanceAnimations(state);
            ++ticks;
        }
        EXPECT_EQ(ticks, key.ticks);
    }
}

// Seen from the default camera, 4 carries the board's front to the left and 6 to the right: the
// corner nearest the viewer, straight ahead at the start (view x 0), halfway through the turn.
TEST(Animation, FourTurnsTheFrontToTheLeftAndSixToTheRight) {
    const TrigTables& trig = StandardTrigTables();
    // The corner (-35, 0, 35) goes through the board's turn and then the camera. The camera's 45
    // degrees about y make its x and z cancel, which gives the 0 at the start.
    const auto frontCornerX = [&](const ViewState& view) {
        const auto& c = view.cameraAngles;
        const auto& t = view.turnAngles;
        const TMatrix camera = BuildMatrix(trig, c[0], c[1], c[2], 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
        const TMatrix board = BuildMatrix(trig, t[0], t[1], t[2], 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
        double x = -35, y = 0, z = 35;
        TransformPoint(board, camera, x, y, z, true);
        return x;
    };
    GameState state;
    EXPECT_NEAR(frontCornerX(state.view), 0.0, 1e-9);
    for (const auto& [key, side] : {std::pair{'4', -1.0}, std::pair{'6', 1.0}}) {
        SCOPED_TRACE(std::string(1, key));
        GameState turning;
        Keys(turning, std::string(1, key));
        // Six ticks are 42 degrees. The corner lies about 49.5 from the axis, so it moves some 33
        // sideways, well past the 20 asked for.
        Ticks(turning, 6);
        EXPECT_GT(side * frontCornerX(turning.view), 20.0);
    }
}

TEST(Animation, RunningMoveBlocksEveryMoveKeyButNotTurns) {
    GameState state;
    Keys(state, "r");
    Ticks(state, 3);
    // Had one of these keys restarted the move or reversed it, the progress of 12 after the fourth
    // tick would not come out.
    Keys(state, "rlubfd");
    EXPECT_EQ(state.moveActive, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(state.moveDelta, (std::array<int32_t, 3>{3, 0, 0}));
    Keys(state, "7");  // a turn starts alongside
    EXPECT_TRUE(state.turnActive[0]);
    Keys(state, "9");  // but a second turn does not
    EXPECT_FALSE(state.turnActive[2]);
    Ticks(state, 1);
    EXPECT_EQ(state.view.moveProgress[0], 12);
    EXPECT_EQ(state.view.turnAngles[0], 7);
}

TEST(Animation, MoveAndTurnSettlingInOneTickBothFinish) {
    GameState state;
    Keys(state, "7");
    Ticks(state, 1);  // the turn is one tick ahead: both end in the same tick below
    Keys(state, "r");
    // The move has made 11 steps and the turn 12, so each is one tick short of settling.
    EXPECT_FALSE(Ticks(state, 11).has_value());
    EXPECT_EQ(state.view.moveProgress[0], 33);
    EXPECT_EQ(state.view.turnAngles[0], 84);
    const auto bake = AdvanceAnimations(state);
    EXPECT_TRUE(bake.has_value());
    EXPECT_EQ(state.view.boardOffset[0], 35);
    EXPECT_EQ(state.view.moveProgress[0], 0);
    EXPECT_EQ(state.view.turnAngles[0], 0);
}

TEST(Animation, OnlyTheListedLowerCaseKeysAct) {
    for (uint32_t code = 0; code < 256; ++code) {
        // A fresh state for each code, so that no running animation can block the key under test.
        GameState state;
        const KeyRequest request = ApplyKey(state, code);
        const bool moves = state.moveActive[0] || state.moveActive[1] || state.moveActive[2];
        const bool turns = state.turnActive[0] || state.turnActive[1] || state.turnActive[2];
        const std::string acting = "rlfbud";
        const std::string turning = "317946";
        EXPECT_EQ(moves, acting.find(static_cast<char>(code)) != std::string::npos) << code;
        EXPECT_EQ(turns, code != 0 && turning.find(static_cast<char>(code)) != std::string::npos)
            << code;
        EXPECT_EQ(request.exit, code == 27) << code;
        EXPECT_EQ(request.nextPiece, code == 'n') << code;
        EXPECT_EQ(state.redraw, code == 'n') << code;
    }
}

TEST(Animation, NextPieceKeyLeavesRunningAnimationsAndOffsetAlone) {
    GameState state;
    Keys(state, "r3");
    Ticks(state, 2);
    // The copy is taken in mid-animation, at 6 of 35 and 14 of 90 degrees, so a reset or a jump to
    // the end would both show.
    const GameState before = state;
    const KeyRequest request = ApplyKey(state, 'n');
    EXPECT_TRUE(request.nextPiece);
    EXPECT_EQ(state.view.moveProgress, before.view.moveProgress);
    EXPECT_EQ(state.view.turnAngles, before.view.turnAngles);
    EXPECT_EQ(state.moveActive, before.moveActive);
    EXPECT_EQ(state.turnActive, before.turnActive);
    // Two ticks before the key and ten after it make the twelve a move needs; a restarted move
    // would still be at 30.
    Ticks(state, 10);
    EXPECT_EQ(state.view.boardOffset[0], 35);
}

}  // namespace
}  // namespace vumo
