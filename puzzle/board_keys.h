#pragma once
// The game's keys and their timing: one table for the game's animation, the solver, the script
// writer and the tests. A turn key turns the board by a quarter turn about x, the upright y or z,
// kTurnStep degrees a logic tick; a move key slides it by one cube edge along x, y or z,
// kMoveStep model units a tick.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/model.h"

namespace vumo {

inline constexpr int32_t kQuarterTurn = 90;  // one turn turns the board by a right angle
inline constexpr int32_t kTurnStep = 7;      // degrees a logic tick
inline constexpr int32_t kMoveStep = 3;      // model units a logic tick

// The ticks until a key has settled: a turn reaches the quarter turn in its 13th tick (13·7 is
// 91; the degree past it is dropped), a move passes the cube edge in its 12th (12·3 is 36).
inline constexpr int32_t kTurnTicks = (kQuarterTurn + kTurnStep - 1) / kTurnStep;
inline constexpr int32_t kMoveTicks = kCubeEdge / kMoveStep + 1;

inline constexpr char kSetKey = ' ';   // Space: set the current piece
inline constexpr char kNextKey = 'n';  // the next piece
inline constexpr uint32_t kEscapeKey = 27;
inline constexpr uint32_t kTakeBackKey = 8;  // Backspace: take the last piece set back out

struct BoardKey {
    char key;
    bool turn;     // a turn key, else a move key
    int32_t axis;  // 0, 1, 2: x, y, z
    int32_t sign;  // +1 or -1
    // What the key does once settled: the bake of a turn key (whole degrees about x, y, z) or
    // the offset change of a move key (model units); zero in the other.
    std::array<int32_t, 3> angles;
    std::array<int32_t, 3> step;
    int32_t ticks;  // until it has settled
};

constexpr BoardKey TurnKey(char key, int32_t axis, int32_t sign) {
    BoardKey k{key, true, axis, sign, {}, {}, kTurnTicks};
    k.angles[static_cast<size_t>(axis)] = sign * kQuarterTurn;
    return k;
}

constexpr BoardKey MoveKey(char key, int32_t axis, int32_t sign) {
    BoardKey k{key, false, axis, sign, {}, {}, kMoveTicks};
    k.step[static_cast<size_t>(axis)] = sign * kCubeEdge;
    return k;
}

// The turn keys first; within each kind, the order the solver tries them in. Seen from the
// default camera, 4 turns the board's front towards the left and 6 towards the right.
inline constexpr size_t kTurnKeyCount = 6;
inline constexpr std::array<BoardKey, 12> kBoardKeys{
    TurnKey('7', 0, +1), TurnKey('3', 0, -1), TurnKey('9', 2, +1), TurnKey('1', 2, -1),
    TurnKey('4', 1, -1), TurnKey('6', 1, +1), MoveKey('r', 0, +1), MoveKey('l', 0, -1),
    MoveKey('u', 1, +1), MoveKey('d', 1, -1), MoveKey('f', 2, +1), MoveKey('b', 2, -1)};
inline constexpr std::span<const BoardKey> kTurnKeys{kBoardKeys.data(), kTurnKeyCount};
inline constexpr std::span<const BoardKey> kMoveKeys{kBoardKeys.data() + kTurnKeyCount,
                                                     kBoardKeys.size() - kTurnKeyCount};

// The turn or move key of code (a character or a key code); none for any other.
constexpr const BoardKey* FindBoardKey(uint32_t code) {
    for (const BoardKey& key : kBoardKeys) {
        if (code == static_cast<unsigned char>(key.key)) return &key;
    }
    return nullptr;
}

}  // namespace vumo
