#pragma once
// How puzzle play marks the current piece in a frame: each cube's look by where it lands in the
// board, a flash when Space is refused, and the cubes of a hint glowing at their target cells.
// A frame without marks draws exactly as the game always drew.

#include <cstdint>
#include <span>
#include <vector>

#include "model/model.h"
#include "puzzle/region.h"

namespace vumo {

// The looks a cube of the current piece can take, over the outline every cube gets in puzzle
// play. They stay apart in greyscale and for a red-green blind eye by lightness, cover and the
// kind of edge rather than by hue: a cube inside the board is no fill of its own, only the board
// darkened to half with its edges dashed (what is set there stays readable); one in free space
// keeps its colour at half cover; one on a free region cell is bright, opaque and lit on every
// face; a piece that fits glows: opaque in its colour, lit on every face, with near-white edges;
// one that fits into a dead end (no packing of the others left) is opaque and dark, with dark
// edges.
enum class CubeLook : uint8_t {
    kFreeSpace,  // as the piece always looked: its colour, translucent
    kInBoard,    // black at half cover over the finished scene, dashed edges
    kInRegion,   // opaque, three quarters of the way to white, fully lit
    kFits,       // opaque in its colour, fully lit; edges three quarters of the way to white
    kDeadEnd,    // opaque, half way to black; edges three quarters of the way to black
    kFlash,      // opaque white: the whole piece, while a refusal flashes
    kHintGlow,   // translucent white over everything, fully lit: a hint's target cell
};

CubeLook LookOf(CubeLanding landing);

// Gives a piece's draw entry its look. kFreeSpace leaves the entry as it is.
void ApplyLook(TDrawEntry& entry, CubeLook look);
// Turns a face's colour into the colour of its edges in the piece's outline for the look: a
// little lighter than the face, near white for a piece that fits, dark for a dead end, white
// while it flashes.
void OutlineColour(TDrawEntry& colour, CubeLook look);
// The dash of the look's edges (DrawLine), 0 for solid ones.
int32_t OutlineDash(CubeLook look);

// What a frame marks. Empty marks (the default) mark nothing.
struct PieceMarks {
    // One per cube of the current piece, in the order of its cube list; empty for the plain look.
    std::vector<CubeLook> cubes;
    bool flash = false;  // every cube in kFlash, over cubes
    // Centres of the glowing cubes in the board's present coordinates (as its triangles are
    // stored), each drawn as the current piece's cube of the same index (wrapping) moved there.
    std::vector<TVektor> glowCentres;
    // The piece's outline drawn over the finished scene (puzzle play).
    bool outline = false;
    // The piece fits, but setting it would leave the other pieces no packing: kFits is drawn as
    // kDeadEnd.
    bool deadEnd = false;

    bool Empty() const {
        return cubes.empty() && !flash && glowCentres.empty() && !outline && !deadEnd;
    }
};

// The look marks give the cube of that index in the piece's cube order.
CubeLook LookOfCube(const PieceMarks& marks, size_t index);

// Gives the current piece's entries, drawn from scene.pieceFaceList in its cube order, the
// looks marks asks for. entries are those entries, one per triangle of the piece. A cube inside
// a board cube would hide in it: its entries (kInBoard) are appended to overlay, to be drawn
// over the finished scene, and the other entries close up. The faces one cube of the piece
// shares with another are dropped: they lie inside the piece, and drawn by depth they would
// paint over its outer faces. Returns how many stay in entries.
size_t MarkPieceEntries(std::span<TDrawEntry> entries, const Scene& scene, const PieceMarks& marks,
                        std::vector<TDrawEntry>& overlay);

// Copies of the current piece's triangles moved to the glow centres, in the board's present
// coordinates, into store (cleared first). They go through the board's transform, so that they
// move and turn with it; their look (kHintGlow) is given to their draw entries, which are drawn
// over the finished scene.
void BuildGlowTriangles(std::vector<TDreieck>& store, const Scene& scene, const PieceMarks& marks);

}  // namespace vumo
