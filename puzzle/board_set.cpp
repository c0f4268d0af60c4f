/*
 * Enters copies of a piece's cubes into the scene's grid and takes them out again, last in, first
 * out. A point in model space becomes a cell of the board by removing the offset and turning back,
 * while the copied triangles lose only the offset and stay in the board's present turn. The grid
 * holds bare pointers into the records of set, so a record may go only after its cells are
 * cleared.
 */
#include "puzzle/board_set.h"

#include <algorithm>
#include <array>

namespace vumo {
namespace {

constexpr std::array<FaceSlot, 6> kSlots{kZMinus, kXPlus, kZPlus, kXMinus, kYPlus, kYMinus};

TVektor Minus(const TVektor& a, const TVektor& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

void TurnTriangle(TDreieck& t, const BoardTurn& m) {
    for (TVektor* v : {&t.p1, &t.p2, &t.p3, &t.normal1, &t.normal2, &t.normal3, &t.faceNormal}) {
        *v = Turned(m, *v);
    }
}

FaceSlot Opposite(FaceSlot slot) {
    const TVektor d = kSlotDirection[slot - 1];
    for (FaceSlot s : kSlots) {
        if (kSlotDirection[s - 1] == TVektor{-d.x, -d.y, -d.z}) return s;
    }
    return slot;  // not reached
}

bool Interior(const GridCell& c, int32_t gridSize) {
    return c.i >= 1 && c.i < gridSize && c.j >= 1 && c.j < gridSize && c.k >= 1 && c.k < gridSize;
}

// The neighbouring cell across the face in direction d of the board's own frame (z grows
// towards smaller k).
GridCell Neighbour(const GridCell& c, const TVektor& d) {
    // Across kZMinus, direction (0, 0, -1), cell (2, 2, 2) gives (2, 2, 3).
    return {c.i + d.x, c.j + d.y, c.k - d.z};
}

}  // namespace

std::optional<GridCell> BoardCellAt(const TVektor& centre, const BoardTurn& turn,
                                    const TVektor& offset, int32_t gridSize) {
    // The board is turned first and shifted second, so the way back removes the offset before it
    // undoes the turn.
    const TVektor own = Turned(InverseTurn(turn), Minus(centre, offset));
    return CentreCell({own.x, own.y, own.z}, gridSize);
}

FaceSlot TurnedSlot(const BoardTurn& turn, FaceSlot slot) {
    const TVektor d = Turned(turn, kSlotDirection[slot - 1]);
    for (FaceSlot s : kSlots) {
        if (kSlotDirection[s - 1] == d) return s;
    }
    return slot;  // not reached for a rotation of quarter turns
}

bool SetIntoBoard(Scene& scene, const TStein& piece, const BoardTurn& turn, const TVektor& offset,
                  std::deque<SetPiece>& set) {
    const int32_t n = scene.gridSize;
    // An extent of n + 1 gives the indexes 0 to n, so an interior cell and its six neighbours all
    // lie in the grid.
    if (scene.grid.extent != n + 1) return false;
    std::vector<GridCell> cells;
    for (const TWuerfel* cube = piece.cubes; cube; cube = cube->next) {
        const auto cell = BoardCellAt(CellCentre(cube->cell, n), turn, offset, n);
        // Every cube is checked before anything is written, so a refusal leaves no half-set piece;
        // the search in cells refuses two cubes that land on one cell.
        if (!cell || !Interior(*cell, n) || scene.grid.At(cell->i, cell->j, cell->k) != nullptr ||
            std::find(cells.begin(), cells.end(), *cell) != cells.end()) {
            return false;
        }
        cells.push_back(*cell);
    }

    SetPiece& record = set.emplace_back();
    record.piece = &piece;
    record.turnAtSet = turn;
    record.cells = std::move(cells);
    // Slot s of a copy holds the piece's face that points along the board's own direction of s,
    // which in the present coordinates is turn * (direction of s).
    size_t index = 0;
    for (const TWuerfel* cube = piece.cubes; cube; cube = cube->next, ++index) {
        TWuerfel& copy = record.cubes.emplace_back();
        copy.name = cube->name;
        copy.cell = record.cells[index];
        for (FaceSlot slot : kSlots) {
            // If turn carries +x onto +y, the copy's kXPlus slot takes the piece's kYPlus face.
            const TWSeite& from = cube->Face(TurnedSlot(turn, slot));
            TWSeite& to = copy.Face(slot);
            to.name = from.name;
            TDreieck** tail = &to.triangles;
            for (const TDreieck* t = from.triangles; t; t = t->next) {
                TDreieck& c = record.triangles.emplace_back(*t);
                c.p1 = Minus(t->p1, offset);
                c.p2 = Minus(t->p2, offset);
                c.p3 = Minus(t->p3, offset);
                // The copied link points into the piece's own list; tail chains the copies
                // instead, in the same order.
                c.next = nullptr;
                *tail = &c;
                tail = &c.next;
                ++record.triangleCount;
            }
        }
        scene.grid.At(copy.cell.i, copy.cell.j, copy.cell.k) = &copy;
    }
    scene.groundTriangleCount += record.triangleCount;
    return true;
}

void TakeOutLast(Scene& scene, std::deque<SetPiece>& set, const BoardTurn& turn) {
    if (set.empty()) return;
    const SetPiece& last = set.back();
    // Clearing the piece's cells first makes its own cubes read as empty below, so only cubes that
    // stay are turned.
    for (const GridCell& c : last.cells) scene.grid.At(c.i, c.j, c.k) = nullptr;
    scene.groundTriangleCount -= last.triangleCount;

    // A bake turns only the faces it collects, so a face this piece covered kept the
    // coordinates it had when the piece was set.
    const BoardTurn since = TurnProduct(turn, InverseTurn(last.turnAtSet));
    const int32_t extent = scene.grid.extent;
    if (since != IdentityTurn()) {
        for (const GridCell& c : last.cells) {
            for (FaceSlot slot : kSlots) {
                const GridCell next = Neighbour(c, kSlotDirection[slot - 1]);
                if (next.i < 0 || next.j < 0 || next.k < 0 || next.i >= extent ||
                    next.j >= extent || next.k >= extent) {
                    continue;
                }
                TWuerfel* cube = scene.grid.At(next.i, next.j, next.k);
                if (cube == nullptr) continue;
                for (TDreieck* t = cube->Face(Opposite(slot)).triangles; t; t = t->next) {
                    TurnTriangle(*t, since);
                }
            }
        }
    }
    // The record owns the copied cubes and triangles, and last refers into it, so it goes at the
    // very end.
    set.pop_back();
}

}  // namespace vumo
