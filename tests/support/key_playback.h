#pragma once
// Plays a key sequence on a loaded scene the way the game treats the keys, in the model's terms:
// turn keys bake their quarter turn into the ground stones (RotateAndCollectFaces) and into the
// board's turn (AfterBake), move keys slide the offset, "n" makes the next unset piece current
// and Space sets the current piece, which must fit.

#include <string>
#include <vector>

#include "model/matrix.h"
#include "model/rotation.h"
#include "puzzle/board_keys.h"
#include "puzzle/fit.h"

namespace vumo::testing {

struct Playback {
    bool solved = false;  // every piece set, and no key after the last one
    std::string failure;  // why not
    int turns = 0, moves = 0, nexts = 0, sets = 0;
    int nextsPastSetPieces = 0;  // "n" presses that skipped a set piece
};

inline Playback PlayKeys(Scene& scene, const std::string& keys) {
    std::vector<const TStein*> order;
    for (const TStein* s = scene.pieces; s; s = s->next) order.push_back(s);
    std::vector<bool> set(order.size(), false);
    size_t current = 0, unset = order.size();
    BoardTurn turn = IdentityTurn();
    TVektor offset;
    Playback result;
    // The next unset piece after from in "n" order, counting the set ones passed.
    const auto nextUnset = [&](size_t from, int& passed) {
        for (size_t step = 1; step <= order.size(); ++step) {
            const size_t piece = (from + step) % order.size();
            if (!set[piece]) return piece;
            ++passed;
        }
        return from;
    };
    for (size_t n = 0; n < keys.size(); ++n) {
        const char key = keys[n];
        const std::string at = "key " + std::to_string(n) + " '" + std::string(1, key) + "': ";
        if (unset == 0) {
            result.failure = at + "after the puzzle is solved";
            return result;
        }
        const BoardKey* board = FindBoardKey(static_cast<unsigned char>(key));
        if (board && board->turn) {
            const auto& a = board->angles;
            RotateAndCollectFaces(scene, StandardTrigTables(), a[0], a[1], a[2], true);
            turn = AfterBake(turn, a[0], a[1], a[2]);
            ++result.turns;
        } else if (board) {
            const auto& s = board->step;
            offset = {offset.x + s[0], offset.y + s[1], offset.z + s[2]};
            ++result.moves;
        } else if (key == kNextKey) {
            int passed = 0;
            current = nextUnset(current, passed);
            result.nextsPastSetPieces += passed;
            ++result.nexts;
        } else if (key == kSetKey) {
            if (!PieceFits(scene, *order[current], turn, offset)) {
                result.failure = at + "piece '" + order[current]->name + "' does not fit";
                return result;
            }
            set[current] = true;
            --unset;
            ++result.sets;
            int passed = 0;
            current = nextUnset(current, passed);
        } else {
            result.failure = at + "not a key of the game";
            return result;
        }
    }
    result.solved = unset == 0;
    if (!result.solved) result.failure = std::to_string(unset) + " pieces left unset";
    return result;
}

}  // namespace vumo::testing
