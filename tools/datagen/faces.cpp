/*
 * Builds the face templates as lists of triangles on a square from -50 to 50 percent, and writes
 * such lists out as the text of the face library. Every builder passes its corners through Tri,
 * directly or by way of Quad, and Tri settles their order with TemplateNormalZ; a builder
 * therefore need not care which way round it names a triangle. Symmetric shapes describe one side
 * and let TurnXY carry it to the other three. FaceTemplates collects the results, and
 * FaceLibraryText prints the templates it is given in their order.
 */
#include "faces.h"

#include <cstdint>
#include <utility>

#include "model/errors.h"
#include "text_file.h"

namespace vumo::datagen {
namespace {

// The loader's conversion: v·35/100, truncated toward zero.
int64_t Units(int percent) {
    // 50 gives 17 (17.5 cut off) and -50 gives -17. Cutting toward zero treats both signs alike,
    // so mirrored corners stay mirrored.
    return static_cast<int64_t>(percent) * 35 / 100;
}

Vec3 Normal(int x, int y, int z) {
    return Vec3{x, y, z};
}

// Builds a triangle and puts its corners in the order whose face normal points along -z.
// Corner normals, when given, travel with their corners.
TemplateTriangle Tri(Vec3 a, Vec3 b, Vec3 c, int slot,
                     std::optional<std::array<Vec3, 3>> normals = std::nullopt) {
    TemplateTriangle t{{a, b, c}, slot, normals};
    const long long z = TemplateNormalZ(t);
    // Corners that differ in percent can coincide once converted, as 0 and 2 both become 0 units.
    // Such a triangle has no area and no direction, so no order of its corners would help.
    if (z == 0) throw VumoError("degenerate template triangle");
    if (z > 0) {
        // Exchanging two corners reverses the direction. For (-50,-50), (50,-50), (50,50) z is 34
        // * 34 = 1156, so the last two change places and it becomes -1156.
        std::swap(t.p[1], t.p[2]);
        if (t.normals) std::swap((*t.normals)[1], (*t.normals)[2]);
    }
    return t;
}

// A quadrilateral a-b-c-d (in order around its edge) as two triangles of one slot.
void Quad(std::vector<TemplateTriangle>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int slot,
          std::optional<std::array<Vec3, 4>> normals = std::nullopt) {
    // The cut runs from a to c, and both triangles take the normals of those two corners. Corners
    // given crosswise instead of around the edge would make the halves overlap.
    if (normals) {
        const auto& n = *normals;
        out.push_back(Tri(a, b, c, slot, std::array<Vec3, 3>{n[0], n[1], n[2]}));
        out.push_back(Tri(a, c, d, slot, std::array<Vec3, 3>{n[0], n[2], n[3]}));
    } else {
        out.push_back(Tri(a, b, c, slot));
        out.push_back(Tri(a, c, d, slot));
    }
}

Vec3 P(int x, int y, int z = 0) {
    return Vec3{x, y, z};
}

// The four quarter turns of the template plane, to build a symmetric ring from one side.
Vec3 TurnXY(Vec3 v, int quarter) {
    // One turn takes (x, y) to (-y, x): (50,-50) goes to (50,50), then (-50,50), then (-50,-50). z
    // stays, and whole numbers keep the result exact.
    for (int q = 0; q < quarter; ++q) v = Vec3{-v.y, v.x, v.z};
    return v;
}

FaceTemplateDef Flat() {
    FaceTemplateDef f{"flach", {"flach: a plain square in colour 1, two triangles."}, {}};
    Quad(f.triangles, P(-50, -50), P(50, -50), P(50, 50), P(-50, 50), 1);
    return f;
}

FaceTemplateDef Bevelled() {
    FaceTemplateDef f{"kachel",
                      {"kachel: a bevelled tile. The plateau (colour 1) stands out from the",
                       "side; four slopes (colour 2) lead down to its edge. The corner normals",
                       "tilt the slopes outwards so that the light runs smoothly over them."},
                      {}};
    // The +x slope, turned into place for the other three sides.
    for (int q = 0; q < 4; ++q) {
        const Vec3 outerLow = TurnXY(P(50, -50), q);
        const Vec3 outerHigh = TurnXY(P(50, 50), q);
        const Vec3 innerHigh = TurnXY(P(35, 35, -9), q);
        const Vec3 innerLow = TurnXY(P(35, -35, -9), q);
        // The normals turn with their slope: (6,0,-10) on the +x side becomes (0,6,-10) on the +y
        // side. Two slopes meeting at a corner thus share its position but not its normal.
        const Vec3 edge = TurnXY(Normal(6, 0, -10), q);
        const Vec3 rim = TurnXY(Normal(2, 0, -10), q);
        Quad(f.triangles, outerLow, outerHigh, innerHigh, innerLow, 2,
             std::array<Vec3, 4>{edge, edge, rim, rim});
    }
    const Vec3 up = Normal(0, 0, -10);
    Quad(f.triangles, P(-35, -35, -9), P(35, -35, -9), P(35, 35, -9), P(-35, 35, -9), 1,
         std::array<Vec3, 4>{up, up, up, up});
    return f;
}

FaceTemplateDef Diagonal() {
    FaceTemplateDef f{"diagonal", {"diagonal: split corner to corner, colour 1 and colour 2."}, {}};
    // Both triangles share the edge from (-50,-50) to (50,50). Quad would cut along the same line
    // but gives both halves one slot, so they are added singly.
    f.triangles.push_back(Tri(P(-50, -50), P(50, -50), P(50, 50), 1));
    f.triangles.push_back(Tri(P(-50, -50), P(50, 50), P(-50, 50), 2));
    return f;
}

FaceTemplateDef Stripes() {
    FaceTemplateDef f{
        "streifen", {"streifen: three stripes, colour 1 outside, colour 2 between."}, {}};
    // The stripes are 33, 34 and 33 percent wide. In units the edges lie at -17, -5, 5 and 17,
    // which makes them 12, 10 and 12.
    const int edges[4] = {-50, -17, 17, 50};
    for (int s = 0; s < 3; ++s) {
        Quad(f.triangles, P(edges[s], -50), P(edges[s + 1], -50), P(edges[s + 1], 50),
             P(edges[s], 50), s == 1 ? 2 : 1);
    }
    return f;
}

FaceTemplateDef Inlay() {
    FaceTemplateDef f{
        "einlage", {"einlage: a diamond inlay of colour 2 set into a colour 1 square."}, {}};
    for (int q = 0; q < 4; ++q) {
        const Vec3 c0 = TurnXY(P(-50, -50), q);
        const Vec3 c1 = TurnXY(P(50, -50), q);
        // tip and nextTip are neighbouring points of the diamond; turning (0,-30) once gives
        // (30,0), so each quarter ends where the next begins. Its two triangles fill the space
        // between one side of the square and the diamond.
        const Vec3 tip = TurnXY(P(0, -30), q);
        const Vec3 nextTip = TurnXY(P(30, 0), q);
        f.triangles.push_back(Tri(c0, c1, tip, 1));
        f.triangles.push_back(Tri(c1, nextTip, tip, 1));
    }
    Quad(f.triangles, P(0, -30), P(30, 0), P(0, 30), P(-30, 0), 2);
    return f;
}

FaceTemplateDef Frame() {
    FaceTemplateDef f{"rahmen", {"rahmen: a narrow frame of colour 2 round a colour 1 panel."}, {}};
    for (int q = 0; q < 4; ++q) {
        // Each strip is 12 percent wide and cut slantwise from (50,50) to (38,38), so neighbouring
        // strips meet at the corners without overlapping.
        Quad(f.triangles, TurnXY(P(50, -50), q), TurnXY(P(50, 50), q), TurnXY(P(38, 38), q),
             TurnXY(P(38, -38), q), 2);
    }
    Quad(f.triangles, P(-38, -38), P(38, -38), P(38, 38), P(-38, 38), 1);
    return f;
}

FaceTemplateDef Checker() {
    FaceTemplateDef f{"schach", {"schach: four squares, chequered in colour 1 and colour 2."}, {}};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const int x0 = -50 + 50 * col;
            const int y0 = -50 + 50 * row;
            Quad(f.triangles, P(x0, y0), P(x0 + 50, y0), P(x0 + 50, y0 + 50), P(x0, y0 + 50),
                 (row + col) % 2 == 0 ? 1 : 2);
        }
    }
    return f;
}

FaceTemplateDef Pyramid() {
    FaceTemplateDef f{"pyramide",
                      {"pyramide: a low four-sided pyramid, flat-shaded, so each facet catches",
                       "the light differently; opposite facets share a colour."},
                      {}};
    for (int q = 0; q < 4; ++q) {
        // Even turns are the +x and -x facets, odd ones the +y and -y facets, which gives opposite
        // facets the same colour.
        f.triangles.push_back(
            Tri(TurnXY(P(50, -50), q), TurnXY(P(50, 50), q), P(0, 0, -15), q % 2 == 0 ? 1 : 2));
    }
    return f;
}

FaceTemplateDef Cushion() {
    FaceTemplateDef f{"kissen",
                      {"kissen: a cushion on a 3x3 grid, its middle raised, with smooth corner",
                       "normals; the centre square takes colour 2."},
                      {}};
    const int g[4] = {-50, -17, 17, 50};
    auto vertex = [&](int col, int row) {
        // Only the four crossings at -17 and 17 are raised; the twelve points on the edge stay
        // level with the side.
        const bool inner = col > 0 && col < 3 && row > 0 && row < 3;
        return P(g[col], g[row], inner ? -9 : 0);
    };
    // Each corner normal leans away from the middle: strongly on the edge, a little on top.
    auto lean = [&](int coordinate) {
        const int amount = coordinate == 50 || coordinate == -50 ? 6 : 2;
        return coordinate < 0 ? -amount : amount;
    };
    // A normal depends on the grid point alone, so squares that share a point also share its
    // normal, which makes the shading smooth. The point (50,-17) gets (6,-2,-10).
    auto normal = [&](int col, int row) { return Normal(lean(g[col]), lean(g[row]), -10); };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Quad(f.triangles, vertex(col, row), vertex(col + 1, row), vertex(col + 1, row + 1),
                 vertex(col, row + 1), row == 1 && col == 1 ? 2 : 1,
                 std::array<Vec3, 4>{normal(col, row), normal(col + 1, row),
                                     normal(col + 1, row + 1), normal(col, row + 1)});
        }
    }
    return f;
}

FaceTemplateDef Sunburst() {
    FaceTemplateDef f{"sonne",
                      {"sonne: a sunburst of sixteen rays from the centre to the edge,",
                       "alternating colour 1 and colour 2."},
                      {}};
    // Sixteen points around the edge, a quarter of a side apart, counter-clockwise.
    std::vector<Vec3> ring;
    for (int q = 0; q < 4; ++q) {
        // Each side adds y = -50, -25, 0 and 25 and leaves out its end at 50, which is the first
        // point of the next side; no point appears twice.
        for (int s = 0; s < 4; ++s) ring.push_back(TurnXY(P(50, -50 + 25 * s), q));
    }
    // The remainder joins the last point to the first. As sixteen is even, the colours also
    // alternate across that seam: ray 15 has colour 2, ray 0 colour 1.
    for (size_t r = 0; r < ring.size(); ++r) {
        f.triangles.push_back(
            Tri(P(0, 0), ring[r], ring[(r + 1) % ring.size()], r % 2 == 0 ? 1 : 2));
    }
    return f;
}

}  // namespace

// This is the z part of the cross product of the two edges leaving the first corner, twice the
// signed area seen in the plane; the depth of the corners has no part in it. It works on converted
// units, so that rounding is already included in the sign.
long long TemplateNormalZ(const TemplateTriangle& t) {
    const int64_t x1 = Units(t.p[0].x), y1 = Units(t.p[0].y);
    const int64_t x2 = Units(t.p[1].x), y2 = Units(t.p[1].y);
    const int64_t x3 = Units(t.p[2].x), y3 = Units(t.p[2].y);
    return (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
}

// The list is built anew on each call, and its order is the order of the blocks when it is passed
// to FaceLibraryText.
std::vector<FaceTemplateDef> FaceTemplates() {
    return {Flat(),  Bevelled(), Diagonal(), Stripes(), Inlay(),
            Frame(), Checker(),  Pyramid(),  Cushion(), Sunburst()};
}

std::string FaceLibraryText(const std::vector<FaceTemplateDef>& templates) {
    CrLfText out;
    out.Line("/ Vumo face library.");
    out.Line("/ Each block: NAME,COUNT, then COUNT triangles x1,y1,z1,x2,y2,z2,x3,y3,z3,SLOT");
    out.Line("/ in percent of the cube edge, optionally followed by the three corner normals.");
    out.Line("/ x and y span the side (-50 to 50), -z points out of the cube.");
    auto text = [](const Vec3& v) {
        return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
    };
    for (const auto& t : templates) {
        for (const auto& c : t.comment) out.Line("/ " + c);
        // The count is taken from the same list the loop below writes, so the two agree. A comma
        // parts the fields, so a template's name must not hold one.
        out.Line(t.name + "," + std::to_string(t.triangles.size()));
        for (const auto& tri : t.triangles) {
            std::string line = text(tri.p[0]) + "," + text(tri.p[1]) + "," + text(tri.p[2]) + "," +
                               std::to_string(tri.slot);
            // A line has 10 fields without normals and 19 with them. The normals follow the order
            // of the corners, which is why Tri swaps both together.
            if (tri.normals) {
                for (const auto& n : *tri.normals) line += "," + text(n);
            }
            out.Line(line);
        }
    }
    return out.Str();
}

}  // namespace vumo::datagen
