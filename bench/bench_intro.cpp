// The intro's player: decoding, scaling into the 640x480 panel and resampling the sound of a
// 640x480 film at 30 frames per second. The counter cpuPerFilmSecond is the CPU time one
// second of film costs, that is the share of one core that real-time playing takes (it must
// stay well under a quarter: 250 ms).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/intro/video_player.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFilmSeconds = 3.0;

// Films made once per run with Debian's ffmpeg command, removed at exit.
struct Films {
    fs::path dir = fs::temp_directory_path() / ("vumo_bench_intro_" + std::to_string(getpid()));
    std::map<std::string, fs::path> made;
    ~Films() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    const fs::path* Get(const std::string& codec) {
        if (auto it = made.find(codec); it != made.end()) return &it->second;
        fs::create_directories(dir);
        const fs::path file = dir / (codec + ".avi");
        const std::string seconds = std::to_string(kFilmSeconds);
        const std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=640x480:"
            "rate=30:duration=" +
            seconds +
            " -f lavfi -i sine=frequency=440:sample_rate=22050:"
            "duration=" +
            seconds + " -c:v " + codec + " -c:a pcm_s16le -shortest -f avi '" + file.string() + "'";
        if (std::system(command.c_str()) != 0) return nullptr;
        return &made.emplace(codec, file).first->second;
    }
};

Films& SharedFilms() {
    static Films films;
    return films;
}

void Intro_PlayFilm(benchmark::State& state, const std::string& codec) {
    const fs::path* film = SharedFilms().Get(codec);
    if (film == nullptr) {
        state.SkipWithError("ffmpeg could not make the film");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        std::optional<vumo::VideoPlayer> player =
            vumo::OpenVideo(*film, vumo::AudioOutputFormat{44100, 2});
        if (!player) {
            state.SkipWithError("the film does not open");
            return;
        }
        for (;;) {
            const vumo::DecodeResult r = vumo::DecodeNext(*player);
            if (r == vumo::DecodeResult::kEnd) break;
            if (r == vumo::DecodeResult::kVideoFrame) {
                benchmark::DoNotOptimize(vumo::ConvertPicture(*player));
                ++frames;
            } else {
                benchmark::DoNotOptimize(vumo::DecodedAudio(*player).data());
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // CPU seconds per second of film.
    state.counters["cpuPerFilmSecond"] = benchmark::Counter(
        kFilmSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(Intro_PlayFilm, msvideo1, std::string("msvideo1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Intro_PlayFilm, mjpeg, std::string("mjpeg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Intro_PlayFilm, pal8, std::string("rawvideo -pix_fmt pal8"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
