// What both platforms share: the choice between them, the quit signals and the conversion between
// sound formats.

#include "platform.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vumo {
namespace {

volatile sig_atomic_t g_quitSignalled = 0;

// The loops look at the flag at least once a second. A wait inside a library that takes itself
// up again after a signal (Xlib's wait for the display's next event does) never looks at it; so
// the first quit signal also starts a timer that ends the process with the run's exit code,
// should it still be going kQuitGraceSeconds later (a loaded machine's ordinary end can take a
// second). Saves replace whole files by renaming, so nothing the program keeps is left torn.
constexpr unsigned kQuitGraceSeconds = 3;
volatile sig_atomic_t g_quitExitCode = 0;  // as Escape, unless the run ends with an error

extern "C" void OnQuitGraceOver(int /*signal*/) {
    _exit(g_quitExitCode);
}

extern "C" void OnQuitSignal(int /*signal*/) {
    if (g_quitSignalled == 0) alarm(kQuitGraceSeconds);
    g_quitSignalled = 1;
}

}  // namespace

std::vector<int16_t> ConvertAudio(std::span<const int16_t> samples, AudioFormat from,
                                  AudioFormat to) {
    if (from == to) return {samples.begin(), samples.end()};
    if (from.sampleRate <= 0 || from.channels <= 0 || to.sampleRate <= 0 || to.channels <= 0) {
        return {};
    }
    const size_t inFrames = samples.size() / static_cast<size_t>(from.channels);
    if (inFrames == 0) return {};
    // One value per source frame for output channel c: the same channel, the only one, or the
    // mean of all.
    auto source = [&](size_t frame, int c) -> double {
        const int16_t* f = samples.data() + frame * static_cast<size_t>(from.channels);
        if (from.channels == to.channels) return f[c];
        if (from.channels == 1) return f[0];
        double sum = 0.0;
        for (int i = 0; i < from.channels; ++i) sum += f[i];
        return sum / from.channels;
    };
    const auto outFrames =
        static_cast<size_t>(static_cast<uint64_t>(inFrames) * static_cast<uint64_t>(to.sampleRate) /
                            static_cast<uint64_t>(from.sampleRate));
    const double step = static_cast<double>(from.sampleRate) / to.sampleRate;
    std::vector<int16_t> out;
    out.reserve(outFrames * static_cast<size_t>(to.channels));
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t first = std::min(static_cast<size_t>(at), inFrames - 1);
        const size_t second = std::min(first + 1, inFrames - 1);
        const double weight = at - static_cast<double>(first);
        for (int c = 0; c < to.channels; ++c) {
            const double value = source(first, c) * (1.0 - weight) + source(second, c) * weight;
            out.push_back(static_cast<int16_t>(std::lround(value)));
        }
    }
    return out;
}

#ifdef __EMSCRIPTEN__
std::unique_ptr<Platform> MakePlatform(Script* /*script*/, const PlatformSettings& /*settings*/) {
    return MakeWebPlatform();
}
#else
std::unique_ptr<Platform> MakePlatform(Script* script, const PlatformSettings& settings) {
    return script != nullptr ? MakeHeadlessPlatform(*script, settings.headlessMode)
                             : MakeSdlPlatform(settings);
}

void KeepFile(const std::filesystem::path& /*path*/) {}
void FetchKeptFile(const std::filesystem::path& /*path*/) {}
#endif

void CatchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    action.sa_flags = SA_RESTART;  // reads and waits carry on; the loops look at the flag
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The terminal that started the program closing is the session ending, not a crash.
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction graceOver {};
    graceOver.sa_handler = OnQuitGraceOver;
    sigemptyset(&graceOver.sa_mask);
    sigaction(SIGALRM, &graceOver, nullptr);
}

void SetQuitExitCode(int code) {
    g_quitExitCode = code;
}

bool QuitSignalled() {
    return g_quitSignalled != 0;
}

}  // namespace vumo
