/*
 * Works out a string of key presses that sets each piece of a scene at its solution place.
 * SolvePuzzle first collects the poses in which each piece fits, then repeatedly sets the piece
 * that costs the fewest keys from the board's present pose. That cost adds the presses that step
 * to the piece, the turn keys from a table built once, and the move keys. The choice is greedy:
 * each step is the cheapest at that moment, but the whole string need not be the shortest
 * possible.
 */
#include "puzzle/solver.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "model/text_fields.h"

namespace vumo {

namespace {

// Turns are told apart by their place in AllBoardTurns.
size_t TurnIndex(const BoardTurn& turn) {
    // The turn must be in AllBoardTurns: for another one the result is the list's size, one past
    // the last index of the tables it is used on.
    const std::vector<BoardTurn>& all = AllBoardTurns();
    return static_cast<size_t>(std::find(all.begin(), all.end(), turn) - all.begin());
}

// For every turn, the fewest turn keys from every turn to it: a breadth-first search from
// each start.
const std::vector<std::vector<std::string>>& TurnPaths() {
    static const std::vector<std::vector<std::string>> paths = [] {
        const std::vector<BoardTurn>& all = AllBoardTurns();
        std::vector<std::vector<std::string>> table(all.size());
        for (size_t from = 0; from < all.size(); ++from) {
            std::vector<std::string>& row = table[from];
            std::vector<bool> seen(all.size(), false);
            row.assign(all.size(), "");
            seen[from] = true;
            std::vector<size_t> queue{from};
            // The queue holds turns by rising path length and is walked by index because it grows.
            // The first path to reach a turn is therefore a shortest one, and the order of
            // kTurnKeys settles ties.
            for (size_t n = 0; n < queue.size(); ++n) {
                const size_t at = queue[n];
                for (const BoardKey& key : kTurnKeys) {
                    const size_t to =
                        TurnIndex(AfterBake(all[at], key.angles[0], key.angles[1], key.angles[2]));
                    if (seen[to]) continue;
                    seen[to] = true;
                    row[to] = row[at] + key.key;
                    queue.push_back(to);
                }
            }
        }
        return table;
    }();
    return paths;
}

std::string MoveKeysBetween(const TVektor& from, const TVektor& to) {
    std::string keys;
    // Widened before subtracting, so that offsets far apart in int32 do not overflow.
    const int64_t deltas[3] = {int64_t{to.x} - from.x, int64_t{to.y} - from.y,
                               int64_t{to.z} - from.z};
    for (int axis = 0; axis < 3; ++axis) {
        for (const BoardKey& key : kMoveKeys) {
            const int64_t step = key.step[axis];
            // A positive product means the key moves towards the target. For a delta of -3, a step
            // of -1 gives 3 and three presses, while a step of 1 gives -3 and is skipped. The
            // division truncates, so the target is met exactly only when the step divides the
            // delta.
            if (step != 0 && deltas[axis] * step > 0)
                keys.append(static_cast<size_t>(deltas[axis] / step), key.key);
        }
    }
    return keys;
}

struct PieceGoal {
    std::vector<BoardPose> poses;
    bool anyPose = false;  // a piece without cubes whose entry has no cells fits anywhere
};

}  // namespace

BoardPose AfterKey(const BoardPose& pose, const BoardKey& key) {
    BoardPose next = pose;
    if (key.turn) {
        next.turn = AfterBake(pose.turn, key.angles[0], key.angles[1], key.angles[2]);
    }
    next.offset.x += key.step[0];
    next.offset.y += key.step[1];
    next.offset.z += key.step[2];
    return next;
}

std::string TurnKeysBetween(const BoardTurn& from, const BoardTurn& to) {
    return TurnPaths()[TurnIndex(from)][TurnIndex(to)];
}

std::optional<std::string> SolveRefusal(const Scene& scene) {
    size_t pieces = 0;
    for (const TStein* s = scene.pieces; s; s = s->next) {
        // Counted in a pass of its own, which stops one piece past the limit, before any cubes are
        // looked at.
        if (++pieces > kMaxSolvedPieces) {
            return "more than " + std::to_string(kMaxSolvedPieces) +
                   " pieces, far more than a puzzle has";
        }
    }
    for (const TStein* s = scene.pieces; s; s = s->next) {
        if (!s->cubes) return "piece '" + Excerpt(s->name) + "' has no cube";
        for (const TWuerfel* cube = s->cubes; cube; cube = cube->next) {
            const GridCell& c = cube->cell;
            const int32_t n = scene.gridSize;
            // The upper index is inclusive: with a gridSize of 4, index 4 passes and 5 is refused.
            if (c.i < 0 || c.j < 0 || c.k < 0 || c.i > n || c.j > n || c.k > n) {
                return "piece '" + Excerpt(s->name) + "' has a cube at (" + std::to_string(c.i) +
                       ", " + std::to_string(c.j) + ", " + std::to_string(c.k) +
                       "), outside the grid's indices 0 to " + std::to_string(n);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> SolvePuzzle(const Scene& scene) {
    if (!scene.solution || SolveRefusal(scene)) return std::nullopt;
    // "n" order: the pieces list as the game walks it, the last piece of the file first.
    std::vector<const TStein*> order;
    for (const TStein* s = scene.pieces; s; s = s->next) order.push_back(s);
    // Runs parallel to order and set, so one index names a piece in all three.
    std::vector<PieceGoal> goals;
    for (const TStein* piece : order) {
        const PieceSolution* solution = SolutionOf(scene, *piece);
        if (!solution) return std::nullopt;
        const std::vector<GridCell> cells = PieceCells(*piece);
        PieceGoal goal;
        goal.anyPose = cells.empty() && solution->cells.empty();
        goal.poses = FittingPoses(scene.gridSize, cells, solution->cells);
        if (goal.poses.empty() && !goal.anyPose) return std::nullopt;
        goals.push_back(std::move(goal));
    }

    std::string keys;
    // The keys hold for a board that starts in the default pose with the first piece of order
    // current.
    BoardPose board;
    std::vector<bool> set(order.size(), false);
    size_t current = 0;
    for (size_t remaining = order.size(); remaining > 0; --remaining) {
        size_t bestPiece = 0, bestNexts = 0;
        std::string bestKeys;
        BoardPose bestPose;
        bool found = false;
        // Counts only unset pieces passed over. With current 0 and piece 1 already set, piece 2
        // costs one press, not two.
        size_t nexts = 0;
        for (size_t step = 0; step < order.size(); ++step) {
            const size_t piece = (current + step) % order.size();
            if (set[piece]) continue;
            const std::vector<BoardPose> candidates =
                goals[piece].anyPose ? std::vector<BoardPose>{board} : goals[piece].poses;
            for (const BoardPose& pose : candidates) {
                const std::string path = TurnKeysBetween(board.turn, pose.turn) +
                                         MoveKeysBetween(board.offset, pose.offset);
                // Strictly less, so on a tie the piece met first wins. A path of 4 keys with no
                // presses before it beats a path of 3 after two presses, 4 against 5.
                if (!found || nexts + path.size() < bestNexts + bestKeys.size()) {
                    found = true;
                    bestPiece = piece, bestNexts = nexts, bestKeys = path, bestPose = pose;
                }
            }
            ++nexts;
        }
        // The piece must be selected before the board is turned and moved for it, and kSetKey
        // comes last.
        keys.append(bestNexts, 'n');
        keys += bestKeys;
        keys += kSetKey;
        board = bestPose;
        set[bestPiece] = true;
        // The next round counts its presses from the first unset piece after the one just set,
        // wrapping round the end. After the last piece none is found and current no longer
        // matters.
        for (size_t step = 1; step <= order.size(); ++step) {
            const size_t piece = (bestPiece + step) % order.size();
            if (!set[piece]) {
                current = piece;
                break;
            }
        }
    }
    // With a solution block but no pieces this is an empty string, not nullopt.
    return keys;
}

}  // namespace vumo
