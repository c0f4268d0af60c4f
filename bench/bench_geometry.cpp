// Scene loading, face-list rebuilds and quarter-turn bakes on a full grid of size 20: all
// 19^3 = 6859 interior cells hold a ground-stone cube dressed with two triangles per side.

#include <benchmark/benchmark.h>

#include <string>

#include "model/errors.h"
#include "model/face_library.h"
#include "model/rotation.h"
#include "model/scene_loader.h"

namespace {

// Times three operations on one scene built in memory: parsing it, selecting its piece with the
// face lists collected, and a quarter turn that collects them again. The scene text and shape
// library are made before the timed loops, so string building is not measured. The last two
// benchmarks load the scene first and then work on that same scene in every pass.
constexpr int kGridSize = 20;

// One cube's record: the cell, then shape name and two colours for each of six sides, so 3 + 6 * 3
// = 21 fields.
std::string CubeLine(int i, int j, int k) {
    std::string line = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
    for (int side = 0; side < 6; ++side) line += ",sq,FF8000,0080FF";
    return line;
}

vumo::FaceLibrary BenchLibrary() {
    vumo::FaceLibrary library;
    vumo::ParseFaceLibrary(library,
                           "sq,2\r\n-50,-50,0,50,-50,0,50,50,0,1\r\n"
                           "-50,-50,0,50,50,0,-50,50,0,2\r\n");
    return library;
}

std::string FullSceneText() {
    // Cells run from 1 to 19 on each axis. The count written in the header, 19 * 19 * 19 = 6859,
    // must match the lines the loops below append.
    const int interior = kGridSize - 1;
    std::string text = "spielraumgroesse," + std::to_string(kGridSize) +
                       "\r\ngrundsteine,1\r\nBlock," +
                       std::to_string(interior * interior * interior) + "\r\n";
    for (int k = 1; k < kGridSize; ++k) {
        for (int j = 1; j < kGridSize; ++j) {
            for (int i = 1; i < kGridSize; ++i) text += CubeLine(i, j, k) + "\r\n";
        }
    }
    // The single piece is one cube in cell (1,1,1), which a ground cube also holds.
    return text + "spielsteine,1\r\nPiece,1\r\n" + CubeLine(1, 1, 1) + "\r\n";
}

struct FullScene {
    vumo::FaceLibrary library = BenchLibrary();
    std::string text = FullSceneText();
    vumo::Scene scene;

    // A load error marks the benchmark as skipped, so the caller's timed loop then runs no passes.
    void Load(benchmark::State& state) {
        try {
            vumo::LoadSceneText(scene, library, "bench.vum", text);
        } catch (const vumo::VumoError& e) {
            state.SkipWithError(e.what());
            return;
        }
        scene.currentPiece = scene.pieces;
        vumo::SelectPieceAndCollectFaces(scene, vumo::StandardTrigTables());
    }
};

void LoadScene(benchmark::State& state) {
    FullScene full;
    for (auto _ : state) {
        vumo::LoadSceneText(full.scene, full.library, "bench.vum", full.text);
        benchmark::DoNotOptimize(full.scene.groundTriangleCount);
    }
    // Items are ground cubes; the piece's own cube is left out.
    state.SetItemsProcessed(state.iterations() * (kGridSize - 1) * (kGridSize - 1) *
                            (kGridSize - 1));
    state.counters["triangles"] = full.scene.groundTriangleCount;
}

// Shares its name with the model's function, so the call inside needs the vumo:: qualifier.
void SelectPieceAndCollectFaces(benchmark::State& state) {
    FullScene full;
    full.Load(state);
    for (auto _ : state) {
        vumo::SelectPieceAndCollectFaces(full.scene, vumo::StandardTrigTables());
        benchmark::DoNotOptimize(full.scene.gridFaceCount);
    }
    state.counters["visible"] = full.scene.gridFaceCount;
}

void Bake90(benchmark::State& state) {
    FullScene full;
    full.Load(state);
    // Quarter turns map integers to integers exactly, so the turns may pile up.
    for (auto _ : state) {
        vumo::RotateAndCollectFaces(full.scene, vumo::StandardTrigTables(), 90, 0, 0, true);
        benchmark::DoNotOptimize(full.scene.gridFaceList.data());
    }
    // The face count is read once, after the last turn, and taken for every pass.
    state.SetItemsProcessed(state.iterations() * full.scene.gridFaceCount);
}

// The initializer runs before main, which registers the benchmarks in time.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Geometry_LoadScene/N20", LoadScene)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Geometry_SelectPiece/N20", SelectPieceAndCollectFaces)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Geometry_Bake90/N20", Bake90)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
