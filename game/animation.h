#pragma once
// The game's keyboard commands and animation rules, over plain state: no platform, no scene.
// game.cpp applies what these rules ask for (ending the loop, selecting the next piece, baking
// a finished turn into the model).

#include <array>
#include <cstdint>
#include <optional>

#include "game/free_look.h"
#include "puzzle/board_keys.h"
#include "render/frame.h"

namespace vumo {

struct GameState {
    ViewState view;  // camera, running turn, settled offset and running move
    std::array<bool, 3> moveActive{};
    std::array<int32_t, 3> moveDelta{};
    std::array<bool, 3> turnActive{};
    std::array<int32_t, 3> turnDelta{};
    int32_t turnStep = kTurnStep;
    int32_t moveStep = kMoveStep;
    FreeLook look;  // the camera's turn away from the front view (view.cameraAngles shows it)
    bool redraw = false;
};

// What a key asks of the game beyond the state change.
struct KeyRequest {
    bool exit = false;       // Escape: end the main loop
    bool nextPiece = false;  // "n": make the next piece current (redraw is already set)
};

// Starts the animation a key asks for, in the order: Escape, turn keys (only while no turn
// runs), move keys (only while no move runs), "n". Letters are case-sensitive.
KeyRequest ApplyKey(GameState& state, uint32_t code);

// A finished turn to bake into the model: +-90 in the angle of its axis, 0 in the others.
struct TurnBake {
    std::array<int32_t, 3> angles{};
    friend bool operator==(const TurnBake&, const TurnBake&) = default;
};

// One logic tick: the moves along x, y, z, then the turns about x, y, z, then the free look. A
// move that passes 35 is settled into the offset; a turn that reaches 90 is returned to be baked
// (at most one turn runs, so at most one bake per tick).
std::optional<TurnBake> AdvanceAnimations(GameState& state);

// The camera shows the look; a redraw when that changes the view.
void ShowLook(GameState& state);

}  // namespace vumo
