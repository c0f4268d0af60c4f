// One headless game frame: GameDraw with and without a scene render. A frame without a change
// must cost only the copy of the shown 800x600 region and its presentation.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/game.h"
#include "model/face_library.h"
#include "platform/script.h"

namespace {

namespace fs = std::filesystem;

std::string SideFields(const char* c1, const char* c2) {
    std::string s;
    for (int side = 0; side < 6; ++side) s += std::string(",sq,") + c1 + "," + c2;
    return s;
}

// A floor of 5x5 ground cubes with a wall, and a three-cube piece: a typical small puzzle.
std::string BenchScene() {
    std::string floor;
    int cubes = 0;
    for (int k = 1; k <= 5; ++k) {
        for (int i = 1; i <= 5; ++i) {
            floor += std::to_string(i) + ",1," + std::to_string(k) +
                     SideFields("806040", "604020") + "\r\n";
            ++cubes;
        }
    }
    for (int i = 1; i <= 5; ++i) {
        floor += std::to_string(i) + ",2,1" + SideFields("4080C0", "2060A0") + "\r\n";
        ++cubes;
    }
    std::string text = "spielraumgroesse,6\r\ngrundsteine,1\r\nboden," + std::to_string(cubes) +
                       "\r\n" + floor + "spielsteine,1\r\nstueck,3\r\n";
    for (int i = 2; i <= 4; ++i) {
        text += std::to_string(i) + ",3,3" + SideFields("FFD000", "C0A000") + "\r\n";
    }
    return text;
}

// A headless game set up as RunGame does, up to the main loop.
struct BenchGame {
    vumo::FaceLibrary library;
    vumo::Script script;  // none: the headless platform, no window and no waiting
    std::unique_ptr<vumo::Platform> platform = vumo::MakeHeadlessPlatform(script);
    vumo::PlatformHost host{*platform};
    vumo::Fonts fonts;
    std::unique_ptr<vumo::Game> game = std::make_unique<vumo::Game>(host, fonts);

    explicit BenchGame(const std::string& scene = BenchScene()) {
        const fs::path dir =
            fs::temp_directory_path() / ("vumo_bench_game_" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "sterne.dat", std::ios::binary) << std::string(600 * 600 * 2, '\x21');
        std::ofstream(dir / "steuerung.dat", std::ios::binary)
            << std::string(200 * 600 * 2, '\x42');
        std::ofstream(dir / "bench.vum", std::ios::binary) << scene;
        vumo::ParseFaceLibrary(library,
                               "sq,2\r\n-50,-50,0,50,-50,0,50,50,0,1\r\n"
                               "-50,-50,0,50,50,0,-50,50,0,2\r\n");

        const fs::path previous = fs::current_path();
        fs::current_path(dir);
        if (!platform->Start() || !platform->OpenScreen()) std::abort();
        game->library = &library;
        vumo::InitGame(*game);
        vumo::StartScene(*game, "bench.vum");
        fs::current_path(previous);
        fs::remove_all(dir);
    }
};

void GameFrameIdle(benchmark::State& state) {
    BenchGame bench;
    vumo::Game& game = *bench.game;
    vumo::GameDraw(game, *bench.platform);  // the first frame renders the loaded scene
    const uint64_t renders = game.renderCount;
    for (auto _ : state) {
        vumo::GameDraw(game, *bench.platform);
        benchmark::ClobberMemory();
    }
    if (game.renderCount != renders) state.SkipWithError("an idle frame rendered the scene");
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void GameFrameRedraw(benchmark::State& state) {
    BenchGame bench;
    vumo::Game& game = *bench.game;
    for (auto _ : state) {
        game.state.redraw = true;
        vumo::GameDraw(game, *bench.platform);
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One logic tick of a settled board whose piece has a solution entry of range(0) cells: a tick
// must not cost the entry's size, whatever it is (an entry of the wrong size never fits).
void GameTickLargeSolutionEntry(benchmark::State& state) {
    const auto cells = static_cast<size_t>(state.range(0));
    std::string text = BenchScene() + "loesung,1\r\nstueck," + std::to_string(cells) + "\r\n";
    for (size_t n = 0; n < cells; ++n) text += "2,3,3\r\n";
    BenchGame bench(text);
    vumo::Game& game = *bench.game;
    for (auto _ : state) {
        vumo::GameLogic(game);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(GameTickLargeSolutionEntry)
    ->Name("GameTick/LargeSolutionEntry")
    ->Arg(3)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameIdle)->Name("GameFrame/Idle")->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameRedraw)->Name("GameFrame/Redraw")->Unit(benchmark::kMicrosecond);

}  // namespace
