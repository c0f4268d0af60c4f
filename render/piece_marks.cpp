#include "render/piece_marks.h"

#include <algorithm>

#include "geometry/board_set.h"
#include "geometry/numeric.h"

namespace vumo {
namespace {

constexpr uint8_t kMaxRed = 31, kMaxGreen = 63, kMaxBlue = 31;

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

// The number of triangles one cube contributes to the piece's face list (all six faces: the
// piece's faces are collected without a visibility test).
int32_t CubeTriangles(const TWuerfel& cube) {
    int32_t n = 0;
    for (const TWSeite& face : cube.faces) {
        for (const TDreieck* t = face.triangles; t; t = t->next) ++n;
    }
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
            // Dark whatever the piece's colour: a red floor with a little of the colour kept.
            entry.red = static_cast<uint8_t>(10 + (entry.red & kMaxRed) / 4);
            entry.green = static_cast<uint8_t>((entry.green & kMaxGreen) / 8);
            entry.blue = static_cast<uint8_t>((entry.blue & kMaxBlue) / 8);
            entry.translucent = 1;
            return;
        case CubeLook::kInRegion:
            Lighten(entry, 3, 0);
            return;
        case CubeLook::kFlash:
            entry.red = kMaxRed;
            entry.green = kMaxGreen;
            entry.blue = kMaxBlue;
            entry.translucent = 0;
            return;
        case CubeLook::kHintGlow:
            Lighten(entry, 2, 1);
            return;
    }
}

size_t MarkPieceEntries(std::span<TDrawEntry> entries, const Scene& scene, const PieceMarks& marks,
                        std::vector<TDrawEntry>& overlay) {
    if (!marks.flash && marks.cubes.empty()) return entries.size();
    size_t at = 0, kept = 0, index = 0;
    for (const TWuerfel* cube = scene.currentCubes; cube && at < entries.size();
         cube = cube->next, ++index) {
        CubeLook look = CubeLook::kFreeSpace;
        if (marks.flash) {
            look = CubeLook::kFlash;
        } else if (index < marks.cubes.size()) {
            look = marks.cubes[index];
        }
        const size_t end = std::min(entries.size(), at + static_cast<size_t>(CubeTriangles(*cube)));
        for (; at < end; ++at) {
            TDrawEntry entry = entries[at];
            ApplyLook(entry, look);
            if (look == CubeLook::kInBoard) {
                overlay.push_back(entry);
            } else {
                entries[kept++] = entry;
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
