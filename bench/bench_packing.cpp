// The packing search: counting every packing of the Soma cube (seven pieces, 27 cells, 11520
// packings); counting every packing of the campaign's hardest puzzle (scene046: eight pieces,
// 38 cells, one packing), as vumo-check --count and the generator do; and a hint on it as the
// game asks for one: the free cells, the problem and one packing; and the game's bound on the
// placements of a puzzle far larger than ours.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/puzzle_play.h"
#include "model/errors.h"
#include "model/face_library.h"
#include "model/scene_loader.h"
#include "puzzle/fit.h"
#include "puzzle/packing.h"
#include "puzzle/region.h"
#include "tests/support/large_packing.h"

namespace vumo {
namespace {

using Cells = std::vector<GridCell>;

PackingProblem SomaProblem() {
    const std::vector<Cells> pieces{
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}},
    };
    Cells region;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            for (int k = 1; k <= 3; ++k) region.push_back({i, j, k});
        }
    }
    return *MakePackingProblem(4, region, pieces).problem;
}

void CountSoma(benchmark::State& state) {
    const PackingProblem problem = SomaProblem();
    PackingCount count;
    for (auto _ : state) {
        count = CountPackings(problem, PackingBound{}, 20000);
        benchmark::DoNotOptimize(count);
    }
    if (count.count != 11520) state.SkipWithError("the Soma cube must have 11520 packings");
    state.counters["packings"] = static_cast<double>(count.count);
    state.counters["nodes"] = static_cast<double>(count.nodes);
    state.counters["rows"] = static_cast<double>(problem.rowKind.size());
}

struct Sample {
    FaceLibrary library;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::vector<Cells> pieces;
};

bool LoadSample(Sample& sample, const char* name) {
    const std::string data = VUMO_SAMPLE_DATA;
    try {
        LoadFaceLibrary(sample.library, data + "/seiten.dat");
        LoadScene(*sample.scene, sample.library, data + "/" + name);
    } catch (const VumoError&) {
        return false;
    }
    for (const TStein* piece : PiecesInFileOrder(*sample.scene)) {
        sample.pieces.push_back(PieceCells(*piece));
    }
    return true;
}

// The whole of a hint with no piece set: free cells, problem, one packing in the game's 100 ms.
void HintSample(benchmark::State& state, const char* name) {
    Sample sample;
    if (!LoadSample(sample, name)) {
        state.SkipWithError("cannot load the sample data");
        return;
    }
    PackingFound found;
    for (auto _ : state) {
        const PackingBuild build = MakePackingProblem(
            sample.scene->gridSize, FreeRegionCells(*sample.scene, {}), sample.pieces);
        found = FindPacking(*build.problem, PackingBound::Within(std::chrono::milliseconds(100)));
        benchmark::DoNotOptimize(found);
    }
    if (!found.pieces) state.SkipWithError("no packing found");
    state.counters["nodes"] = static_cast<double>(found.nodes);
}

// Every packing of the sample, to the default cap: what the checker's count costs.
void CountSample(benchmark::State& state, const char* name) {
    Sample sample;
    if (!LoadSample(sample, name)) {
        state.SkipWithError("cannot load the sample data");
        return;
    }
    const PackingProblem problem =
        *MakePackingProblem(sample.scene->gridSize, FreeRegionCells(*sample.scene, {}),
                            sample.pieces)
             .problem;
    PackingCount count;
    for (auto _ : state) {
        count = CountPackings(problem, PackingBound{});
        benchmark::DoNotOptimize(count);
    }
    state.counters["packings"] = static_cast<double>(count.count);
    state.counters["capped"] = count.capped ? 1 : 0;
    state.counters["nodes"] = static_cast<double>(count.nodes);
    state.counters["rows"] = static_cast<double>(problem.rowKind.size());
}

// The placements of a hint on a puzzle far larger than any of ours (64 pieces of 59 cubes in a
// 16^3 box; over a second unbounded), within the game's bound: the build gives up.
void HintBuildLarge(benchmark::State& state) {
    const std::vector<Cells> pieces = testing::LargePackingPieces();
    Cells free;
    for (const Cells& piece : pieces) free.insert(free.end(), piece.begin(), piece.end());
    PackingBuild build;
    for (auto _ : state) {
        build = MakePackingProblem(testing::kLargePackingGrid, free, pieces,
                                   PackingBound::Work(kPackingBuildLookups, kPackingSearchNodes));
        benchmark::DoNotOptimize(build);
    }
    if (!build.stopped) state.SkipWithError("the build must stop at the game's bound");
    state.counters["lookups"] = static_cast<double>(build.lookups);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Packing_CountSoma", CountSoma)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Packing_Hint/scene046", HintSample, "scene046.vum")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Packing_Count/scene046", CountSample, "scene046.vum")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Packing_HintBuild/large", HintBuildLarge)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace vumo
