#include "render/piece_outline.h"

#include <algorithm>

#include "puzzle/board_set.h"
#include "render/draw_list.h"
#include "render/line.h"
#include "render/piece_cubes.h"
#include "render/screen_layout.h"
#include "render/shade.h"

namespace vumo {
namespace {

// c + steps * d, in doubles: a hostile scene's cells may lie anywhere.
void Along(double out[3], const double c[3], const TVektor& d, double steps) {
    out[0] = c[0] + steps * d.x;
    out[1] = c[1] + steps * d.y;
    out[2] = c[2] + steps * d.z;
}

TVektor Cross(const TVektor& a, const TVektor& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The view-space form of a model point and of a direction.
struct ToView {
    const TMatrix& objectMatrix;
    const TMatrix& cameraMatrix;
    bool board;

    void Point(double p[3]) const {
        TransformPoint(objectMatrix, cameraMatrix, p[0], p[1], p[2], board);
    }
    // The face with its centre there is turned to the eye (at z = kEyePlaneZ on the view axis)
    // when its outward direction d points towards the eye from there.
    bool FacesEye(const double faceCentre[3], const TVektor& d) const {
        double p[3] = {faceCentre[0], faceCentre[1], faceCentre[2]};
        Point(p);
        double n[3] = {static_cast<double>(d.x), static_cast<double>(d.y),
                       static_cast<double>(d.z)};
        TransformDirection(objectMatrix, cameraMatrix, n[0], n[1], n[2], board);
        return n[0] * -p[0] + n[1] * -p[1] + n[2] * (kEyePlaneZ - p[2]) > 0.0;
    }
};

// The mean colour of a face's triangles; false for a face without any.
bool FaceColour(const TWSeite& face, TDrawEntry& colour) {
    int32_t n = 0, red = 0, green = 0, blue = 0;
    for (const TDreieck* t = face.triangles; t; t = t->next) {
        red += t->red;
        green += t->green;
        blue += t->blue;
        ++n;
    }
    if (n == 0) return false;
    colour.red = static_cast<uint8_t>(red / n);
    colour.green = static_cast<uint8_t>(green / n);
    colour.blue = static_cast<uint8_t>(blue / n);
    return true;
}

// Projects the edge and draws it into the view window of target, when both ends lie before the
// eye.
void DrawEdge(ImageView target, const OutlineEdge& edge, uint16_t colour, int32_t dash) {
    const int32_t right = std::min(kViewRight, target.Width());
    const int32_t bottom = std::min(kViewBottom, target.Height());
    if (right <= kViewLeft || bottom <= kViewTop) return;
    if (edge.from[2] >= kEyePlaneZ || edge.to[2] >= kEyePlaneZ) return;
    int32_t x0, y0, x1, y1;
    ProjectPoint(x0, y0, kEyeDivisor, edge.from[0], edge.from[1], edge.from[2]);
    ProjectPoint(x1, y1, kEyeDivisor, edge.to[0], edge.to[1], edge.to[2]);
    const ImageView view = target.Sub(kViewLeft, kViewTop, right - kViewLeft, bottom - kViewTop);
    DrawLine(view, WrapSub(x0, kViewLeft), WrapSub(y0, kViewTop), WrapSub(x1, kViewLeft),
             WrapSub(y1, kViewTop), colour, dash);
}

}  // namespace

void CollectOutlineEdges(std::vector<OutlineEdge>& edges, const std::vector<TVektor>& centres,
                         const TMatrix& objectMatrix, const TMatrix& cameraMatrix, bool board) {
    edges.clear();
    const PieceCubes cubes(centres);
    const ToView view{objectMatrix, cameraMatrix, board};
    for (size_t index = 0; index < centres.size(); ++index) {
        const TVektor& centre = centres[index];
        const double c[3] = {static_cast<double>(centre.x), static_cast<double>(centre.y),
                             static_cast<double>(centre.z)};
        for (size_t s = 0; s < kSlotDirection.size(); ++s) {
            const TVektor& d = kSlotDirection[s];
            if (cubes.Inner(centre, d)) continue;
            double face[3];
            Along(face, c, d, kSideDistance);
            if (!view.FacesEye(face, d)) continue;
            OutlineEdge edge;
            edge.cube = index;
            edge.slot = static_cast<FaceSlot>(s + 1);
            for (const TVektor& e : kSlotDirection) {
                if (e == d || e == TVektor{-d.x, -d.y, -d.z}) continue;
                // The neighbour across this edge has an outer face in the same plane.
                const TVektor beside = PieceCubes::Beside(centre, e);
                if (cubes.Has(beside) && !cubes.Inner(beside, d)) continue;
                double middle[3];
                Along(middle, face, e, kSideDistance);
                const TVektor w = Cross(d, e);
                Along(edge.from, middle, w, kSideDistance);
                Along(edge.to, middle, w, -kSideDistance);
                view.Point(edge.from);
                view.Point(edge.to);
                edges.push_back(edge);
            }
        }
    }
}

void DrawPieceOutline(ImageView target, const Scene& scene, const TMatrix& cameraMatrix,
                      const PieceMarks& marks, std::vector<OutlineEdge>& edges) {
    std::vector<const TWuerfel*> cubes;
    for (const TWuerfel* cube = scene.currentCubes; cube; cube = cube->next) cubes.push_back(cube);
    // The piece goes through the camera only.
    CollectOutlineEdges(edges, PieceCubes::Centres(scene), cameraMatrix, cameraMatrix, false);
    for (const OutlineEdge& edge : edges) {
        TDrawEntry colour;
        if (!FaceColour(cubes[edge.cube]->Face(edge.slot), colour)) continue;
        const CubeLook look = LookOfCube(marks, edge.cube);
        OutlineColour(colour, look);
        DrawEdge(target, edge, Rgb565(colour.red, colour.green, colour.blue), OutlineDash(look));
    }
}

void DrawGlowOutline(ImageView target, const PieceMarks& marks, const TMatrix& objectMatrix,
                     const TMatrix& cameraMatrix, std::vector<OutlineEdge>& edges) {
    CollectOutlineEdges(edges, marks.glowCentres, objectMatrix, cameraMatrix, true);
    TDrawEntry colour;
    OutlineColour(colour, CubeLook::kHintGlow);
    for (const OutlineEdge& edge : edges) {
        DrawEdge(target, edge, Rgb565(colour.red, colour.green, colour.blue), 0);
    }
}

}  // namespace vumo
