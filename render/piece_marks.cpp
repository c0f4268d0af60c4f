#include "render/piece_marks.h"

#include <algorithm>

#include "model/numeric.h"
#include "model/rotation.h"
#include "puzzle/board_set.h"
#include "render/piece_cubes.h"
#include "render/shade.h"

namespace vumo {
namespace {

constexpr uint8_t kMaxRed = 31, kMaxGreen = 63, kMaxBlue = 31;
// Hidden edges are drawn dashed, as drawings show them: this many steps on, as many off.
constexpr int32_t kHiddenEdgeDash = 4;

// The channel moved parts/4 of the way from value to top.
uint8_t Towards(uint8_t value, uint8_t top, int32_t parts) {
    const int32_t v = value > top ? top : value;
    return static_cast<uint8_t>(v + (top - v) * parts / 4);
}

// Every channel parts/4 of the way to white.
void Lighten(TDrawEntry& entry, int32_t parts, uint8_t translucent) {
    entry.red = Towards(entry.red, kMaxRed, parts);
    entry.green = Towards(entry.green, kMaxGreen, parts);
    entry.blue = Towards(entry.blue, kMaxBlue, parts);
    entry.translucent = translucent;
}

// Every channel parts/4 of the way to black.
void Darken(TDrawEntry& entry, int32_t parts) {
    entry.red = static_cast<uint8_t>(entry.red - entry.red * parts / 4);
    entry.green = static_cast<uint8_t>(entry.green - entry.green * parts / 4);
    entry.blue = static_cast<uint8_t>(entry.blue - entry.blue * parts / 4);
}

// Every corner faces the light: the entry shows its colour at full light on every face.
void FullyLit(TDrawEntry& entry) {
    entry.normal1 = entry.normal2 = entry.normal3 = kFullLight;
}

// The number of triangles a face contributes to the piece's face list.
int32_t FaceTriangles(const TWSeite& face) {
    int32_t n = 0;
    for (const TDreieck* t = face.triangles; t; t = t->next) ++n;
    return n;
}

// Wrapping like the renderer's other sums: a hostile scene's coordinates may not overflow.
TVektor Shifted(const TVektor& v, const TVektor& by) {
    return {WrapAdd(v.x, by.x), WrapAdd(v.y, by.y), WrapAdd(v.z, by.z)};
}

}  // namespace

CubeLook LookOf(CubeLanding landing) {
    switch (landing) {
        case CubeLanding::kBoard:
            return CubeLook::kInBoard;
        case CubeLanding::kFreeRegion:
            return CubeLook::kInRegion;
        case CubeLanding::kFreeSpace:
            break;
    }
    return CubeLook::kFreeSpace;
}

void ApplyLook(TDrawEntry& entry, CubeLook look) {
    switch (look) {
        case CubeLook::kFreeSpace:
            return;
        case CubeLook::kInBoard:
            // Black at half cover: what lies there shows at half its brightness.
            entry.red = entry.green = entry.blue = 0;
            entry.translucent = 1;
            return;
        case CubeLook::kInRegion:
            Lighten(entry, 3, 0);
            FullyLit(entry);
            return;
        case CubeLook::kFits:
            entry.translucent = 0;
            FullyLit(entry);
            return;
        case CubeLook::kDeadEnd:
            Darken(entry, 2);
            entry.translucent = 0;
            return;
        case CubeLook::kFlash:
            entry.red = kMaxRed;
            entry.green = kMaxGreen;
            entry.blue = kMaxBlue;
            entry.translucent = 0;
            return;
        case CubeLook::kHintGlow:
            entry.red = kMaxRed;
            entry.green = kMaxGreen;
            entry.blue = kMaxBlue;
            entry.translucent = 1;
            FullyLit(entry);
            return;
    }
}

void OutlineColour(TDrawEntry& colour, CubeLook look) {
    switch (look) {
        case CubeLook::kFits:
            Lighten(colour, 3, 0);
            return;
        case CubeLook::kFlash:
        case CubeLook::kHintGlow:
            ApplyLook(colour, CubeLook::kFlash);
            return;
        case CubeLook::kDeadEnd:
            Darken(colour, 3);
            return;
        case CubeLook::kFreeSpace:
        case CubeLook::kInBoard:
        case CubeLook::kInRegion:
            Lighten(colour, 1, 0);
            return;
    }
}

int32_t OutlineDash(CubeLook look) {
    return look == CubeLook::kInBoard ? kHiddenEdgeDash : 0;
}

CubeLook LookOfCube(const PieceMarks& marks, size_t index) {
    if (marks.flash) return CubeLook::kFlash;
    if (index >= marks.cubes.size()) return CubeLook::kFreeSpace;
    const CubeLook look = marks.cubes[index];
    return look == CubeLook::kFits && marks.deadEnd ? CubeLook::kDeadEnd : look;
}

size_t MarkPieceEntries(std::span<TDrawEntry> entries, const Scene& scene, const PieceMarks& marks,
                        std::vector<TDrawEntry>& overlay) {
    if (marks.Empty()) return entries.size();
    const PieceCubes piece(scene);
    size_t at = 0, kept = 0, index = 0;
    for (const TWuerfel* cube = scene.currentCubes; cube && at < entries.size();
         cube = cube->next, ++index) {
        const CubeLook look = LookOfCube(marks, index);
        const TVektor centre = CellCentre(cube->cell, scene.gridSize);
        for (FaceSlot slot : kPieceFaceOrder) {
            const bool inner = piece.Inner(centre, kSlotDirection[slot - 1]);
            const size_t end =
                std::min(entries.size(), at + static_cast<size_t>(FaceTriangles(cube->Face(slot))));
            for (; at < end; ++at) {
                if (inner) continue;  // hidden inside the piece, it would only paint over it
                TDrawEntry entry = entries[at];
                ApplyLook(entry, look);
                if (look == CubeLook::kInBoard) {
                    overlay.push_back(entry);
                } else {
                    entries[kept++] = entry;
                }
            }
        }
    }
    // Entries past the cubes (none in a consistent scene) stay as they are.
    for (; at < entries.size(); ++at) entries[kept++] = entries[at];
    return kept;
}

void BuildGlowTriangles(std::vector<TDreieck>& store, const Scene& scene, const PieceMarks& marks) {
    store.clear();
    if (marks.glowCentres.empty() || scene.currentCubes == nullptr) return;
    std::vector<const TWuerfel*> cubes;
    for (const TWuerfel* cube = scene.currentCubes; cube; cube = cube->next) cubes.push_back(cube);
    for (size_t g = 0; g < marks.glowCentres.size(); ++g) {
        const TWuerfel& cube = *cubes[g % cubes.size()];
        const TVektor from = CellCentre(cube.cell, scene.gridSize);
        const TVektor& to = marks.glowCentres[g];
        const TVektor by{WrapSub(to.x, from.x), WrapSub(to.y, from.y), WrapSub(to.z, from.z)};
        for (const TWSeite& face : cube.faces) {
            for (const TDreieck* t = face.triangles; t; t = t->next) {
                TDreieck& copy = store.emplace_back(*t);
                copy.p1 = Shifted(t->p1, by);
                copy.p2 = Shifted(t->p2, by);
                copy.p3 = Shifted(t->p3, by);
                copy.next = nullptr;
            }
        }
    }
}

}  // namespace vumo
