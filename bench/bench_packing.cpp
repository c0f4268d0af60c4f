// The packing search: counting every packing of classic puzzles (the Soma cube; the twelve
// pentominoes in 2x3x10, 2x5x6 and 3x4x5 boxes) beside a plain bitboard search, the floor;
// counting every packing of the campaign's hardest puzzle (scene046: eight pieces,
// 38 cells, one packing), as vumo-check --count and the generator do; and a hint on it as the
// game asks for one: the free cells, the problem and one packing; and the game's bound on the
// placements of a puzzle far larger than ours.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/puzzle_play.h"
#include "model/errors.h"
#include "model/face_library.h"
#include "model/scene_loader.h"
#include "plain_packing.h"
#include "puzzle/fit.h"
#include "puzzle/packing.h"
#include "puzzle/region.h"
#include "tests/support/large_packing.h"
#include "tests/support/packing_puzzles.h"

namespace vumo {
namespace {

using Cells = std::vector<GridCell>;

PackingProblem ClassicProblem(const testing::ClassicPacking& c) {
    return *MakePackingProblem(c.gridSize, c.region, c.pieces).problem;
}

// Every packing of a classic puzzle, and those up to its symmetries.
void CountClassic(benchmark::State& state, testing::ClassicPacking (*make)()) {
    const testing::ClassicPacking c = make();
    const PackingProblem problem = ClassicProblem(c);
    PackingCount count;
    for (auto _ : state) {
        count = CountPackings(problem, PackingBound{}, 1000000);
        benchmark::DoNotOptimize(count);
    }
    if (count.count != c.packings || count.distinct != c.distinct) {
        state.SkipWithError("the count must be the published one");
    }
    state.counters["packings"] = static_cast<double>(count.count);
    state.counters["distinct"] = static_cast<double>(count.distinct);
    state.counters["nodes"] = static_cast<double>(count.nodes);
    state.counters["rows"] = static_cast<double>(problem.rowKind.size());
}

// The same with the plain bitboard search: the floor.
void CountClassicPlain(benchmark::State& state, testing::ClassicPacking (*make)()) {
    const testing::ClassicPacking c = make();
    const PackingProblem problem = ClassicProblem(c);
    uint64_t count = 0;
    for (auto _ : state) {
        bench::PlainPacking plain(problem);
        count = plain.Count();
        benchmark::DoNotOptimize(count);
    }
    if (count != c.packings) state.SkipWithError("the count must be the published one");
    state.counters["packings"] = static_cast<double>(count);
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
    const std::pair<const char*, testing::ClassicPacking (*)()> classics[] = {
        {"soma", testing::SomaCube},
        {"pentominoes2x3x10", testing::Pentominoes2x3x10},
        {"pentominoes2x5x6", testing::Pentominoes2x5x6},
        {"pentominoes3x4x5", testing::Pentominoes3x4x5},
    };
    for (const auto& [name, make] : classics) {
        benchmark::RegisterBenchmark((std::string("Packing_Count/") + name).c_str(), CountClassic,
                                     make)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Packing_CountPlain/") + name).c_str(),
                                     CountClassicPlain, make)
            ->Unit(benchmark::kMillisecond);
    }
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
