// Whole frames: RenderFrame/<scene> with the game's camera, a board turn in progress and an offset,
// reporting frames per second and draw-list triangles per second.
//   small, medium    a few ground cubes and a small piece
//   stress           N = 9 with every interior cell filled and a translucent piece of 10 cubes
//   tri_1k .. _100k  the stress scene with each cube face cut into more triangles, so that the
//                    frame's cost can be followed as its work grows tenfold
//   scene037         Festung, the largest drawn puzzle of data/, as the game shows it at the start
// Scenes are built directly as records (cubes of 35 units, faces 17 from the centre, outward
// normals, corners wound so that faces toward the viewer are drawn), without files.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/errors.h"
#include "model/face_library.h"
#include "model/matrix.h"
#include "model/model.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "render/frame.h"
#include "render/raster.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

struct SceneShape {
    const char* name;
    int32_t gridSize;  // N; ground cubes fill the interior cells 1 .. N - 1 up to groundCells
    int32_t groundCells;
    int32_t pieceCubes;
    int32_t cutsAcross, cutsDown;  // each face is cut into cutsAcross x cutsDown squares
};

constexpr std::array<SceneShape, 6> kScenes{{
    {"small", 3, 2, 1, 1, 1},
    {"medium", 5, 4, 4, 1, 1},
    {"stress", 9, 8, 10, 1, 1},
    {"tri_1k", 9, 8, 10, 1, 1},
    {"tri_10k", 9, 8, 10, 3, 4},
    {"tri_100k", 9, 8, 10, 10, 11},
}};

TVektor Add(TVektor a, TVektor b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
TVektor Scale(TVektor a, int32_t s) {
    return {a.x * s, a.y * s, a.z * s};
}

// One face of a cube centred on c: normal n (a unit axis), the two in-plane axes u and v.
void AddFace(Scene& scene, std::vector<TDreieck*>& list, TVektor c, TVektor n, TVektor u, TVektor v,
             const SceneShape& shape, uint8_t red, uint8_t green, uint8_t blue) {
    const TVektor centre = Add(c, Scale(n, kSideDistance));
    auto corner = [&](int32_t i, int32_t j) {
        // From -17 to +17 across and down, in whole units.
        const int32_t a = -kSideDistance + 2 * kSideDistance * i / shape.cutsAcross;
        const int32_t b = -kSideDistance + 2 * kSideDistance * j / shape.cutsDown;
        return Add(centre, Add(Scale(u, a), Scale(v, b)));
    };
    auto triangle = [&](TVektor p1, TVektor p2, TVektor p3) {
        // Wound clockwise seen from outside (y up), which the facing test draws.
        const TVektor e1{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        const TVektor e2{p3.x - p1.x, p3.y - p1.y, p3.z - p1.z};
        const TVektor cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                            e1.x * e2.y - e1.y * e2.x};
        if (cross.x * n.x + cross.y * n.y + cross.z * n.z > 0) std::swap(p2, p3);
        TDreieck t;
        t.p1 = p1;
        t.p2 = p2;
        t.p3 = p3;
        t.faceNormal = t.normal1 = t.normal2 = t.normal3 = Scale(n, 100);
        t.red = red;
        t.green = green;
        t.blue = blue;
        scene.triangleStore.push_back(t);
        list.push_back(&scene.triangleStore.back());
    };
    for (int32_t i = 0; i < shape.cutsAcross; ++i) {
        for (int32_t j = 0; j < shape.cutsDown; ++j) {
            triangle(corner(i, j), corner(i + 1, j), corner(i, j + 1));
            triangle(corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1));
        }
    }
}

constexpr std::array<std::array<TVektor, 3>, 6> kFaces{{
    {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}},
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
    {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
    {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
}};

// The scene's face lists as the game collects them: the ground faces whose neighbour cell is
// empty, and every face of the piece.
std::unique_ptr<Scene> BuildScene(const SceneShape& shape) {
    auto scene = std::make_unique<Scene>();
    const int32_t n = shape.gridSize, h = n / 2;
    auto filled = [&](int32_t i, int32_t j, int32_t k) {
        return i >= 1 && j >= 1 && k >= 1 && i <= shape.groundCells && j <= shape.groundCells &&
               k <= shape.groundCells;
    };
    for (int32_t k = 1; k < n; ++k) {
        for (int32_t j = 1; j < n; ++j) {
            for (int32_t i = 1; i < n; ++i) {
                if (!filled(i, j, k)) continue;
                const TVektor c{(i - h) * kCubeEdge, (j - h) * kCubeEdge, (h - k) * kCubeEdge};
                for (const auto& [normal, u, v] : kFaces) {
                    // Neighbour cell in grid indices: the third index runs against z.
                    if (filled(i + normal.x, j + normal.y, k - normal.z)) continue;
                    AddFace(*scene, scene->gridFaceList, c, normal, u, v, shape, 20, 40, 28);
                }
            }
        }
    }
    for (int32_t p = 0; p < shape.pieceCubes; ++p) {
        const TVektor c{(p % 5 - 2) * kCubeEdge, 6 * kCubeEdge, (p / 5) * kCubeEdge};
        for (const auto& [normal, u, v] : kFaces) {
            AddFace(*scene, scene->pieceFaceList, c, normal, u, v, shape, 31, 50, 4);
        }
    }
    scene->gridFaceCount = static_cast<int32_t>(scene->gridFaceList.size());
    scene->pieceFaceCount = static_cast<int32_t>(scene->pieceFaceList.size());
    return scene;
}

// Frames of scene with view, reporting frames and draw-list triangles per second.
void RenderFrames(benchmark::State& state, const Scene& scene, const ViewState& view) {
    std::vector<uint16_t> buffer(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
    const std::vector<uint16_t> backdrop(600 * 600, 0x0841);
    const std::vector<uint16_t> panel(200 * 600, 0x4208);
    const FrameTargets targets{ImageView(buffer, kBufferWidth, kBufferHeight),
                               ConstImageView(backdrop, 600, 600), ConstImageView(panel, 200, 600)};
    const TrigTables& trig = StandardTrigTables();
    Renderer renderer;
    bool redraw = true;
    RenderFrame(renderer, scene, trig, view, targets, redraw);  // sizes the draw list
    for (auto _ : state) {
        redraw = true;
        RenderFrame(renderer, scene, trig, view, targets, redraw);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const auto frames = static_cast<double>(state.iterations());
    const auto triangles = static_cast<double>(scene.gridFaceCount + scene.pieceFaceCount);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["triangles"] =
        benchmark::Counter(frames * triangles, benchmark::Counter::kIsRate);
    state.counters["list"] = triangles;
}

void RenderScene(benchmark::State& state, const SceneShape* shape) {
    const std::unique_ptr<Scene> scene = BuildScene(*shape);
    ViewState view;
    view.turnAngles = {0, 21, 0};
    view.boardOffset = {35, 0, -35};
    view.moveProgress = {0, 0, 9};
    RenderFrames(state, *scene, view);
}

void RenderSample(benchmark::State& state, const char* name) {
    FaceLibrary library;
    auto scene = std::make_unique<Scene>();
    const std::string data = VUMO_SAMPLE_DATA;
    try {
        LoadFaceLibrary(library, data + "/seiten.dat");
        LoadScene(*scene, library, data + "/" + name);
    } catch (const VumoError& e) {
        state.SkipWithError(e.what());
        return;
    }
    scene->currentPiece = scene->pieces;
    SelectPieceAndCollectFaces(*scene, StandardTrigTables());
    RenderFrames(state, *scene, ViewState{});
}

const bool kRegistered = [] {
    for (const SceneShape& shape : kScenes) {
        benchmark::RegisterBenchmark((std::string("RenderFrame/") + shape.name).c_str(),
                                     RenderScene, &shape)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("RenderFrame/scene037", RenderSample, "scene037.vum")
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace vumo
