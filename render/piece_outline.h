#pragma once
// Outlines drawn over the finished scene, so that what they mark shows wherever it is, even
// behind the board: the current piece's, in its faces' colours, and a hint's cells, in white.
// An outline is the edges of the outer faces of a group of cubes that are turned to the eye.

#include <cstdint>
#include <vector>

#include "model/matrix.h"
#include "model/model.h"
#include "render/image_view.h"
#include "render/piece_marks.h"

namespace vumo {

// One edge in view space: of the face slot of the cube with that index in its group.
struct OutlineEdge {
    double from[3] = {};
    double to[3] = {};
    size_t cube = 0;
    FaceSlot slot = kZMinus;
};

// The edges of the cubes centred at centres (model space; through objectMatrix first when board,
// as the board goes, and then cameraMatrix): of every face no other of the cubes shares and that
// is turned to the eye, its four edges, less those it shares with a neighbouring outer face in
// the same plane. Into edges (cleared first).
void CollectOutlineEdges(std::vector<OutlineEdge>& edges, const std::vector<TVektor>& centres,
                         const TMatrix& objectMatrix, const TMatrix& cameraMatrix, bool board);

// The current piece's outline: each edge in the mean colour of its face's triangles as its
// cube's look turns it (OutlineColour, OutlineDash). edges is storage for the edges.
void DrawPieceOutline(ImageView target, const Scene& scene, const TMatrix& cameraMatrix,
                      const PieceMarks& marks, std::vector<OutlineEdge>& edges);

// The outline of the hint's cells (marks.glowCentres, in the board's present coordinates) in
// white, the colour of no piece.
void DrawGlowOutline(ImageView target, const PieceMarks& marks, const TMatrix& objectMatrix,
                     const TMatrix& cameraMatrix, std::vector<OutlineEdge>& edges);

}  // namespace vumo
