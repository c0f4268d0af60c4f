/*
 * Turns key codes into running moves and turns and carries them forward tick by tick. ApplyKey
 * only arms an axis with a signed step; AdvanceAnimations adds that step on each tick until the
 * motion is complete, then disarms the axis. Both work on the same GameState, whose redraw flag
 * tells the caller that the picture is out of date.
 */
#include "animation.h"

namespace vumo {
namespace {

bool AnyActive(const std::array<bool, 3>& flags) {
    return flags[0] || flags[1] || flags[2];
}

}  // namespace

KeyRequest ApplyKey(GameState& state, uint32_t code) {
    KeyRequest request;
    if (code == kEscapeKey) request.exit = true;
    if (const BoardKey* key = FindBoardKey(code)) {
        const auto axis = static_cast<size_t>(key->axis);
        // Turns and moves are gated separately, so one of each can run together. A second turn key
        // during a turn is dropped, not queued.
        if (key->turn && !AnyActive(state.turnActive)) {
            state.turnActive[axis] = true;
            state.turnDelta[axis] = key->sign * state.turnStep;
        } else if (!key->turn && !AnyActive(state.moveActive)) {
            state.moveActive[axis] = true;
            state.moveDelta[axis] = key->sign * state.moveStep;
        }
    }
    if (code == static_cast<unsigned char>(kNextKey)) {
        state.redraw = true;
        request.nextPiece = true;
    }
    return request;
}

std::optional<TurnBake> AdvanceAnimations(GameState& state) {
    ViewState& view = state.view;
    for (int i = 0; i < 3; ++i) {
        if (!state.moveActive[i]) continue;
        view.moveProgress[i] += state.moveDelta[i];
        // With a step of 10 the progress goes 10, 20, 30, 40; 40 passes 35, so the offset gains
        // 35. Exactly 35 keeps running.
        if (view.moveProgress[i] > kCubeEdge || view.moveProgress[i] < -kCubeEdge) {
            view.boardOffset[i] += view.moveProgress[i] > 0 ? kCubeEdge : -kCubeEdge;
            state.moveActive[i] = false;
            view.moveProgress[i] = 0;  // whatever went past the cube edge is dropped
        }
        state.redraw = true;
    }
    std::optional<TurnBake> bake;
    for (int i = 0; i < 3; ++i) {
        if (!state.turnActive[i]) continue;
        view.turnAngles[i] += state.turnDelta[i];
        if (view.turnAngles[i] >= kQuarterTurn || view.turnAngles[i] <= -kQuarterTurn) {
            TurnBake turn;
            turn.angles[i] = view.turnAngles[i] >= kQuarterTurn ? kQuarterTurn : -kQuarterTurn;
            bake = turn;
            state.turnActive[i] = false;
            // The view forgets the turn here, so the returned bake must reach the model before the
            // next draw, or the picture would jump back.
            view.turnAngles[i] = 0;  // whatever went past the right angle is dropped
        }
        state.redraw = true;
    }
    if (AdvanceLook(state.look)) ShowLook(state);
    return bake;
}

void ShowLook(GameState& state) {
    const auto angles = LookCameraAngles(state.look);
    if (angles == state.view.cameraAngles) return;
    state.view.cameraAngles = angles;
    state.redraw = true;
}

}  // namespace vumo
