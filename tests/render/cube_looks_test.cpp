// The looks of the current piece's cubes, rendered, stay apart in greyscale and for an eye
// without green cones, for each colour the campaign gives its pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/board_turn.h"
#include "model/matrix.h"
#include "model/rotation.h"
#include "puzzle/board_set.h"
#include "render/frame.h"
#include "render/piece_cubes.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;  // sRGB, 0..1
};

Rgb FromRgb565(uint16_t p) {
    return {(p >> 11) / 31.0, ((p >> 5) & 63u) / 63.0, (p & 31u) / 31.0};
}

// Rec. 709 luma of the sRGB values: what a greyscale picture shows.
double Luma(const Rgb& c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

double ToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double ToSrgb(double v) {
    v = std::fmin(1.0, std::fmax(0.0, v));
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Deuteranopia as Machado, Oliveira and Fernandes (2009) simulate it at full severity, on
// linear RGB.
Rgb Deuteranope(const Rgb& c) {
    const double r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    return {ToSrgb(0.367322 * r + 0.860646 * g - 0.227968 * b),
            ToSrgb(0.280085 * r + 0.672501 * g + 0.047413 * b),
            ToSrgb(-0.011820 * r + 0.042940 * g + 0.968881 * b)};
}

double Distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

// The campaign's piece looks: the two colours of each (tools/datagen's piece looks).
constexpr std::array<std::array<uint32_t, 2>, 8> kPieceColours{{
    {0xE84848, 0x9A2424},
    {0xF4C430, 0xA47A10},
    {0x44C864, 0x207A38},
    {0x4488F4, 0x2052A8},
    {0xB458E6, 0x6E2C96},
    {0x34D4D0, 0x168A88},
    {0xF08C30, 0xA0521A},
    {0xF07CC0, 0xA03C7C},
}};
// What lies behind the piece: the grey of the campaign's base stones.
constexpr uint32_t kBoardGrey = 0x38383D;

uint16_t To565(uint32_t rgb) {
    return static_cast<uint16_t>((((rgb >> 19) & 31u) << 11) | (((rgb >> 10) & 63u) << 5) |
                                 ((rgb >> 3) & 31u));
}

// A piece of cubes at the given cells of a grid of size 2 (cell (1, 1, 1) is centred on the
// origin), each face two triangles in the piece's two colours, collected as the game collects
// them, seen by the game's camera over a backdrop of board grey.
struct PieceFixture {
    Scene scene;
    Renderer renderer;
    std::vector<uint16_t> buffer = std::vector<uint16_t>(kBufferWidth * kBufferHeight, 0);
    std::vector<uint16_t> backdrop = std::vector<uint16_t>(600 * 600, To565(kBoardGrey));

    PieceFixture(const std::array<uint32_t, 2>& colours, const std::vector<GridCell>& cells) {
        scene.gridSize = 2;
        TWuerfel* last = nullptr;
        for (const GridCell& cell : cells) {
            TWuerfel& cube = scene.cubeStore.emplace_back();
            cube.cell = cell;
            AddFaces(cube, colours);
            (last ? last->next : scene.currentCubes) = &cube;
            last = &cube;
        }
        for (const TWuerfel* cube = scene.currentCubes; cube; cube = cube->next) {
            for (FaceSlot slot : kPieceFaceOrder) {
                for (TDreieck* t = cube->Face(slot).triangles; t; t = t->next) {
                    scene.pieceFaceList.push_back(t);
                }
            }
        }
        scene.pieceFaceCount = static_cast<int32_t>(scene.pieceFaceList.size());
    }

    void AddFaces(TWuerfel& cube, const std::array<uint32_t, 2>& colours) {
        const TVektor centre = CellCentre(cube.cell, scene.gridSize);
        for (size_t s = 0; s < 6; ++s) {
            const TVektor d = kSlotDirection[s];
            // Two directions across the face, u x v = d.
            const TVektor u = d.x != 0   ? TVektor{0, d.x, 0}
                              : d.y != 0 ? TVektor{0, 0, d.y}
                                         : TVektor{d.z, 0, 0};
            const TVektor v{d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
            const auto corner = [&](int a, int b) {
                return TVektor{centre.x + kSideDistance * (d.x + a * u.x + b * v.x),
                               centre.y + kSideDistance * (d.y + a * u.y + b * v.y),
                               centre.z + kSideDistance * (d.z + a * u.z + b * v.z)};
            };
            // Clockwise on the screen seen from outside: the winding the renderer draws.
            const TVektor quad[4] = {corner(1, 1), corner(1, -1), corner(-1, -1), corner(-1, 1)};
            for (int half = 0; half < 2; ++half) {
                TDreieck& t = scene.triangleStore.emplace_back();
                t.p1 = quad[0];
                t.p2 = half == 0 ? quad[1] : quad[2];
                t.p3 = half == 0 ? quad[2] : quad[3];
                t.faceNormal = t.normal1 = t.normal2 =
                    t.normal3 = {d.x * 100, d.y * 100, d.z * 100};
                SetColour(t, colours[static_cast<size_t>(half)]);
                t.next = cube.faces[s].triangles;
                cube.faces[s].triangles = &t;
            }
        }
    }

    static void SetColour(TDreieck& t, uint32_t rgb) {
        const uint16_t c = To565(rgb);
        t.red = static_cast<uint8_t>(c >> 11);
        t.green = static_cast<uint8_t>((c >> 5) & 63u);
        t.blue = static_cast<uint8_t>(c & 31u);
    }

    void Render(const PieceMarks& marks, bool opaque) {
        ViewState view;
        view.pieceOpaque = opaque;
        bool redraw = true;
        const FrameTargets targets{ImageView(buffer, kBufferWidth, kBufferHeight),
                                   ConstImageView(backdrop, 600, 600), std::nullopt};
        RenderFrame(renderer, scene, StandardTrigTables(), view, targets, redraw, marks);
    }
};

struct Look {
    const char* name;
    CubeLook look;
    bool deadEnd;
};
constexpr Look kLooks[] = {
    {"inside a board cube", CubeLook::kInBoard, false},
    {"in free space", CubeLook::kFreeSpace, false},
    {"on a free region cell", CubeLook::kInRegion, false},
    {"fits", CubeLook::kFits, false},
    {"fits into a dead end", CubeLook::kFits, true},
};

// The mean greyscale and the mean colour a deuteranope sees over some pixels.
struct Seen {
    double luma = 0;
    Rgb deuteranope;
};

Seen MeanOver(const std::vector<uint16_t>& buffer, const std::vector<size_t>& pixels) {
    Seen mean;
    for (size_t at : pixels) {
        const Rgb c = FromRgb565(buffer[at]);
        const Rgb d = Deuteranope(c);
        mean.luma += Luma(c);
        mean.deuteranope.r += d.r;
        mean.deuteranope.g += d.g;
        mean.deuteranope.b += d.b;
    }
    const auto n = static_cast<double>(pixels.size());
    return {mean.luma / n,
            {mean.deuteranope.r / n, mean.deuteranope.g / n, mean.deuteranope.b / n}};
}

// A look as the eye takes it in: the cube's body, and its edges.
struct LookSeen {
    Seen body, edges;
};

// Apart at a glance: the bodies or the edges of two looks differ by a tenth of the way from
// black to white in greyscale, and their mean colours lie as far apart for a deuteranope.
constexpr double kMinLumaStep = 0.1;
constexpr double kMinDeuteranopeDistance = 0.1;

PieceMarks MarksFor(const Look& look, bool outline = true) {
    PieceMarks marks;
    marks.outline = outline;
    marks.cubes = {look.look};
    marks.deadEnd = look.deadEnd;
    return marks;
}

TEST(CubeLooks, ApartInGreyscaleAndForADeuteranopeInEachPieceColour) {
    for (const auto& colours : kPieceColours) {
        SCOPED_TRACE(colours[0]);
        PieceFixture fixture(colours, {{1, 1, 1}});
        // The piece's pixels: all that its flash (white, outline included) covers; its edges:
        // those the outline changes over a cube in free space.
        PieceMarks flash;
        flash.outline = true;
        flash.flash = true;
        fixture.Render(flash, false);
        const std::vector<uint16_t> flashed = fixture.buffer;
        fixture.Render(MarksFor(kLooks[1], false), false);
        const std::vector<uint16_t> bare = fixture.buffer;
        fixture.Render(MarksFor(kLooks[1]), false);
        std::vector<size_t> body, edges;
        for (int32_t y = kViewTop; y < kViewBottom; ++y) {
            for (int32_t x = kViewLeft; x < kViewRight; ++x) {
                const size_t at = static_cast<size_t>(y) * kBufferWidth + static_cast<size_t>(x);
                if (fixture.buffer[at] != bare[at]) {
                    edges.push_back(at);
                } else if (flashed[at] != To565(kBoardGrey)) {
                    body.push_back(at);
                }
            }
        }
        ASSERT_GT(body.size(), 1000u);
        ASSERT_GT(edges.size(), 200u);
        LookSeen seen[std::size(kLooks)];
        for (size_t n = 0; n < std::size(kLooks); ++n) {
            fixture.Render(MarksFor(kLooks[n]), kLooks[n].look == CubeLook::kFits);
            seen[n] = {MeanOver(fixture.buffer, body), MeanOver(fixture.buffer, edges)};
        }
        for (size_t a = 0; a < std::size(kLooks); ++a) {
            for (size_t b = a + 1; b < std::size(kLooks); ++b) {
                SCOPED_TRACE(std::string(kLooks[a].name) + " / " + kLooks[b].name);
                const double luma = std::max(std::fabs(seen[a].body.luma - seen[b].body.luma),
                                             std::fabs(seen[a].edges.luma - seen[b].edges.luma));
                const double colour =
                    std::max(Distance(seen[a].body.deuteranope, seen[b].body.deuteranope),
                             Distance(seen[a].edges.deuteranope, seen[b].edges.deuteranope));
                EXPECT_GE(luma, kMinLumaStep);
                EXPECT_GE(colour, kMinDeuteranopeDistance);
            }
        }
    }
}

// Drawn by depth, the faces a piece's cubes share (inside it) painted over its outer faces: a
// piece that fit showed their dark, unlit triangles on its top. Marked, the piece leaves them
// out: giving them other colours changes no pixel.
TEST(CubeLooks, NoFaceInsideThePieceShows) {
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "fits" : "in free space");
        // A bar of three cubes along x, and one on top of its middle.
        PieceFixture fixture(kPieceColours[2], {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {1, 2, 1}});
        PieceMarks marks;
        marks.outline = true;
        if (fits) marks.cubes.assign(4, CubeLook::kFits);
        fixture.Render(marks, fits);
        const std::vector<uint16_t> before = fixture.buffer;
        const PieceCubes cubes(fixture.scene);
        for (TWuerfel* cube = fixture.scene.currentCubes; cube; cube = cube->next) {
            const TVektor centre = CellCentre(cube->cell, fixture.scene.gridSize);
            for (size_t s = 0; s < 6; ++s) {
                if (!cubes.Inner(centre, kSlotDirection[s])) continue;
                for (TDreieck* t = cube->faces[s].triangles; t; t = t->next) {
                    PieceFixture::SetColour(*t, 0xFF00FF);
                }
            }
        }
        fixture.Render(marks, fits);
        int changed = 0;
        for (size_t i = 0; i < before.size(); ++i) changed += before[i] != fixture.buffer[i];
        EXPECT_EQ(changed, 0);
    }
}

}  // namespace
}  // namespace vumo
