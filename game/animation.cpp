#include "animation.h"

#include <algorithm>
#include <iterator>

namespace vumo {
namespace {

bool AnyActive(const std::array<bool, 3>& flags) {
    return flags[0] || flags[1] || flags[2];
}

struct AxisKey {
    char key;
    int axis;
    int sign;
};

// No key turns about y: the board only tips forward/back (x) and spins flat (z).
constexpr AxisKey kTurnKeys[] = {{'3', 0, -1}, {'1', 2, -1}, {'7', 0, +1}, {'9', 2, +1}};
constexpr AxisKey kMoveKeys[] = {{'r', 0, +1}, {'l', 0, -1}, {'f', 2, +1},
                                 {'b', 2, -1}, {'u', 1, +1}, {'d', 1, -1}};

}  // namespace

KeyRequest ApplyKey(GameState& state, uint32_t code) {
    KeyRequest request;
    if (code == 27) request.exit = true;
    if (!AnyActive(state.turnActive)) {
        for (const AxisKey& k : kTurnKeys) {
            if (code == static_cast<unsigned char>(k.key)) {
                state.turnActive[k.axis] = true;
                state.turnDelta[k.axis] = k.sign * state.turnStep;
            }
        }
    }
    if (!AnyActive(state.moveActive)) {
        for (const AxisKey& k : kMoveKeys) {
            if (code == static_cast<unsigned char>(k.key)) {
                state.moveActive[k.axis] = true;
                state.moveDelta[k.axis] = k.sign * state.moveStep;
            }
        }
    }
    if (code == 'n') {
        state.redraw = true;
        request.nextPiece = true;
    }
    return request;
}

bool IsBoardKey(uint32_t code) {
    const auto is = [code](const AxisKey& k) { return code == static_cast<unsigned char>(k.key); };
    return std::any_of(std::begin(kTurnKeys), std::end(kTurnKeys), is) ||
           std::any_of(std::begin(kMoveKeys), std::end(kMoveKeys), is);
}

std::optional<TurnBake> AdvanceAnimations(GameState& state) {
    ViewState& view = state.view;
    for (int i = 0; i < 3; ++i) {
        if (!state.moveActive[i]) continue;
        view.moveProgress[i] += state.moveDelta[i];
        if (view.moveProgress[i] > kCubeEdge || view.moveProgress[i] < -kCubeEdge) {
            view.pieceOffset[i] += view.moveProgress[i] > 0 ? kCubeEdge : -kCubeEdge;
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
            view.turnAngles[i] = 0;  // whatever went past the right angle is dropped
        }
        state.redraw = true;
    }
    return bake;
}

}  // namespace vumo
