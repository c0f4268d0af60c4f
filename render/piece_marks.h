#pragma once
// How puzzle play marks the current piece in a frame: each cube's look by where it lands in the
// board, a flash when Space is refused, and the cubes of a hint glowing at their target cells.
// A frame without marks draws exactly as the game always drew.

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/model.h"
#include "geometry/region.h"

namespace vumo {

// The looks a draw entry of the piece can take. They differ in lightness as well as in hue, so
// that they stay apart in greyscale too: a cube inside the board is dark, one in free space
// keeps its colour at half cover, one on a free region cell is bright and opaque.
enum class CubeLook : uint8_t {
    kFreeSpace,  // as the piece always looked: its colour, translucent
    kInBoard,    // translucent, its colour pulled towards a dark red, seen through the board
    kInRegion,   // opaque, three quarters of the way to white
    kFlash,      // opaque white: the whole piece, while a refusal flashes
    kHintGlow,   // translucent, half way to white: a hint's target cell
};

CubeLook LookOf(CubeLanding landing);

// Gives a piece's draw entry its look. kFreeSpace leaves the entry as it is.
void ApplyLook(TDrawEntry& entry, CubeLook look);

// What a frame marks. Empty marks (the default) mark nothing.
struct PieceMarks {
    // One per cube of the current piece, in the order of its cube list; empty for the plain look.
    std::vector<CubeLook> cubes;
    bool flash = false;  // every cube in kFlash, over cubes
    // Centres of the glowing cubes in the board's present coordinates (as its triangles are
    // stored), each drawn as the current piece's cube of the same index (wrapping) moved there.
    std::vector<TVektor> glowCentres;
    // The piece fits, but set there it would leave no packing of the pieces left.
    bool deadEnd = false;

    bool Empty() const { return cubes.empty() && !flash && !deadEnd && glowCentres.empty(); }
};

// Gives the current piece's entries, drawn from scene.pieceFaceList in its cube order, the
// looks marks asks for. entries are those entries, one per triangle of the piece. A cube inside
// a board cube would hide in it: its entries (kInBoard) are appended to overlay, to be drawn
// over the finished scene, and the other entries close up. Returns how many stay in entries.
size_t MarkPieceEntries(std::span<TDrawEntry> entries, const Scene& scene, const PieceMarks& marks,
                        std::vector<TDrawEntry>& overlay);

// Copies of the current piece's triangles moved to the glow centres, in the board's present
// coordinates, into store (cleared first). They go through the board's transform, so that they
// move and turn with it; their look (kHintGlow) is given to their draw entries.
void BuildGlowTriangles(std::vector<TDreieck>& store, const Scene& scene, const PieceMarks& marks);

}  // namespace vumo
