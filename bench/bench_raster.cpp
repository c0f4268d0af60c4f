// The triangle rasterizer against its peers on one fixed list of screen triangles per case:
//   Raster_Ours/<case>   DrawTriangle into the 1000x800 RGB565 buffer, with the instruction set
//                        it chooses (named as raster_isa in the context; see VUMO_RASTER_ISA)
//   Raster_Ours<Isa>/<case>  the same with one instruction set (Portable, Portable16, Avx2,
//                        Avx512), skipped where the processor lacks it
//   Raster_Sdl/<case>    SDL2's software renderer (SDL_RenderGeometry on an RGB565 surface)
//   Raster_Mesa1/<case>  Mesa llvmpipe through OSMesa with LP_NUM_THREADS=1
//   Raster_Mesa/<case>   the same with llvmpipe's default thread count
//   Raster_Limit/<case>  a plain loop writing the pixels our rasterizer covers, in the same runs,
//                        with one colour per triangle (reading them too when translucent)
// Cases are <size>_<opaque|translucent>; every variant of one size draws the same triangles, and
// every variant reports its rates against the pixel count our rasterizer covers, so the ratio of
// two variants' pixels/s is the ratio of their times.
//
// llvmpipe fixes its thread count when its screen is created, and OSMesa creates that screen once
// per process, so a second context after changing LP_NUM_THREADS keeps the first count. Both Mesa
// variants therefore run in a forked worker process each, started before this process touches
// OSMesa, with LP_NUM_THREADS set (or removed) before the worker creates its context. A worker
// times each pass itself (draw + glFinish, steady clock) and sends the time back; the benchmark
// reports it with manual timing. The worker counts its "llvmpipe-N" threads in /proc/self/task
// and the benchmark reports that as lp_threads, so the thread count is checked, not assumed.

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "render/raster.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

constexpr size_t kPixels = static_cast<size_t>(kBufferWidth) * kBufferHeight;

ImageView BufferView(std::vector<uint16_t>& pixels) {
    return {pixels, kBufferWidth, kBufferHeight};
}

struct ScreenTriangle {
    std::array<TEckpunkt, 3> corner;
};

// A run of pixels our rasterizer writes on one row, with the colour the limit loop writes there.
struct PixelRun {
    int32_t x = 0;  // its first pixel
    int32_t y = 0;
    int32_t length = 0;
    uint16_t red = 0;  // whole channel values
    uint16_t green = 0;
    uint16_t blue = 0;
};

struct TriangleSet {
    const char* name = "";
    std::vector<ScreenTriangle> triangles;
    std::vector<PixelRun> runs;
    int64_t pixels = 0;  // distinct pixels our rasterizer writes, summed over the triangles
    std::string error;   // set when the rasterizer wrote outside the triangle's bounds
};

struct SizeClass {
    const char* name;
    double area;  // target area in pixels
    int count;    // triangles in the list
    uint32_t seed;
};

// Counts chosen so that one pass is about 0.1 to 2 million pixels.
constexpr std::array<SizeClass, 3> kSizes{{
    {"small", 50.0, 2000, 0x5eed0001u},
    {"medium", 2000.0, 500, 0x5eed0002u},
    {"large", 50000.0, 40, 0x5eed0003u},
}};

// std::mt19937's sequence is fixed by the standard; the mapping to ranges is done here so that
// the lists do not depend on the library's distributions.
double Unit(std::mt19937& rng) {
    return static_cast<double>(rng()) / 4294967296.0;
}
int32_t Below(std::mt19937& rng, uint32_t n) {
    return static_cast<int32_t>(rng() % n);
}

TEckpunkt Corner(int32_t x, int32_t y, std::mt19937& rng) {
    return TEckpunkt{x, y, Below(rng, 32) << 16, Below(rng, 64) << 16, Below(rng, 32) << 16};
}

int64_t DoubleArea(const ScreenTriangle& t) {
    const auto& [a, b, c] = t.corner;
    const int64_t cross = static_cast<int64_t>(b.x - a.x) * (c.y - a.y) -
                          static_cast<int64_t>(c.x - a.x) * (b.y - a.y);
    return cross < 0 ? -cross : cross;
}

// Triangles of about the target area (within 25%), of varied shape and orientation but not
// slivers, with every corner in columns 1..999 and rows 0..799.
std::vector<ScreenTriangle> MakeTriangles(const SizeClass& size) {
    std::mt19937 rng(size.seed);
    std::vector<ScreenTriangle> out;
    out.reserve(static_cast<size_t>(size.count));
    while (static_cast<int>(out.size()) < size.count) {
        std::array<double, 6> p{};
        for (int i = 0; i < 3; ++i) {
            const double angle = Unit(rng) * 6.283185307179586;
            const double radius = 0.5 + 0.5 * Unit(rng);
            p[2 * i] = radius * std::cos(angle);
            p[2 * i + 1] = radius * std::sin(angle);
        }
        const double unitArea =
            std::fabs((p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1])) / 2.0;
        if (unitArea < 0.15) continue;  // a sliver
        const double scale = std::sqrt(size.area / unitArea);
        const double cx = 1.0 + 998.0 * Unit(rng);
        const double cy = 799.0 * Unit(rng);
        ScreenTriangle t;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            const auto x = static_cast<int32_t>(std::lround(cx + scale * p[2 * i]));
            const auto y = static_cast<int32_t>(std::lround(cy + scale * p[2 * i + 1]));
            inside = inside && x >= 1 && x <= 999 && y >= 0 && y < kBufferHeight;
            t.corner[static_cast<size_t>(i)] = Corner(x, y, rng);
        }
        const double area = static_cast<double>(DoubleArea(t)) / 2.0;
        if (inside && area >= 0.75 * size.area && area <= 1.25 * size.area) out.push_back(t);
    }
    return out;
}

// Finds the pixels our rasterizer writes for each triangle: an opaque pixel's value does not
// depend on what was there, so a pixel was written exactly where two buffers that started as
// 0x0000 and 0xFFFF agree afterwards. Only the triangle's bounding box (plus the column the
// stepping may reach left of it) is scanned and restored; a final sweep of both buffers catches
// any pixel written outside that box.
void FindRuns(TriangleSet& set) {
    std::vector<uint16_t> low(kPixels, 0x0000);
    std::vector<uint16_t> high(kPixels, 0xFFFF);
    for (const ScreenTriangle& t : set.triangles) {
        const auto& [a, b, c] = t.corner;
        const ImageView lowView = BufferView(low), highView = BufferView(high);
        DrawTriangle(lowView, a, b, c, 0);
        DrawTriangle(highView, a, b, c, 0);
        const int32_t x0 = std::max(0, std::min({a.x, b.x, c.x}) - 2);
        const int32_t x1 = std::min(kBufferWidth - 1, std::max({a.x, b.x, c.x}) + 2);
        const int32_t y0 = std::min({a.y, b.y, c.y});
        const int32_t y1 = std::max({a.y, b.y, c.y});
        // The limit loop writes one colour per triangle: its first corner's.
        const auto red = static_cast<uint16_t>(a.red >> 16);
        const auto green = static_cast<uint16_t>(a.green >> 16);
        const auto blue = static_cast<uint16_t>(a.blue >> 16);
        for (int32_t y = y0; y <= y1; ++y) {
            int32_t runStart = -1;
            for (int32_t x = x0; x <= x1 + 1; ++x) {
                const bool written = x <= x1 && lowView.At(x, y) == highView.At(x, y);
                if (written && runStart < 0) runStart = x;
                if (!written && runStart >= 0) {
                    set.runs.push_back(PixelRun{runStart, y, x - runStart, red, green, blue});
                    set.pixels += x - runStart;
                    runStart = -1;
                }
                if (x <= x1) {
                    lowView.At(x, y) = 0x0000;
                    highView.At(x, y) = 0xFFFF;
                }
            }
        }
    }
    const bool clean =
        std::all_of(low.begin(), low.end(), [](uint16_t v) { return v == 0; }) &&
        std::all_of(high.begin(), high.end(), [](uint16_t v) { return v == 0xFFFF; });
    if (!clean) set.error = "DrawTriangle wrote a pixel outside its triangle's bounding box";
}

const std::vector<TriangleSet>& Sets() {
    static const std::vector<TriangleSet> sets = [] {
        std::vector<TriangleSet> all;
        for (const SizeClass& size : kSizes) {
            TriangleSet set;
            set.name = size.name;
            set.triangles = MakeTriangles(size);
            FindRuns(set);
            all.push_back(std::move(set));
        }
        return all;
    }();
    return sets;
}

std::vector<uint16_t>& SharedBuffer() {
    static std::vector<uint16_t> buffer(kPixels);
    return buffer;
}

// Starts every variant from the same mid-grey picture.
ImageView FreshBuffer() {
    std::vector<uint16_t>& buffer = SharedBuffer();
    std::fill(buffer.begin(), buffer.end(), uint16_t{0x8410});
    return BufferView(buffer);
}

void SetRates(benchmark::State& state, const TriangleSet& set) {
    const auto passes = static_cast<double>(state.iterations());
    state.counters["triangles"] = benchmark::Counter(
        passes * static_cast<double>(set.triangles.size()), benchmark::Counter::kIsRate);
    state.counters["pixels"] =
        benchmark::Counter(passes * static_cast<double>(set.pixels), benchmark::Counter::kIsRate);
}

// 565 channels widened to 8 bits the usual way (top bits repeated into the low ones).
uint8_t Widen5(int32_t fixed) {
    const auto v = static_cast<uint32_t>(fixed >> 16) & 31u;
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
uint8_t Widen6(int32_t fixed) {
    const auto v = static_cast<uint32_t>(fixed >> 16) & 63u;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// ---------------------------------------------------------------------------------------------
// Ours

// isa: one instruction set, or none for the one DrawTriangle chooses.
void RasterOurs(benchmark::State& state, size_t setIndex, uint8_t translucent,
                std::optional<RasterIsa> isa) {
    const TriangleSet& set = Sets()[setIndex];
    if (!set.error.empty()) {
        state.SkipWithError(set.error.c_str());
        return;
    }
    if (isa && !RasterIsaSupported(*isa)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    ImageView buffer = FreshBuffer();
    const auto pass = [&] {
        for (const ScreenTriangle& t : set.triangles) {
            if (isa) {
                DrawTriangleWith(*isa, buffer, t.corner[0], t.corner[1], t.corner[2], translucent);
            } else {
                DrawTriangle(buffer, t.corner[0], t.corner[1], t.corner[2], translucent);
            }
        }
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    };
    pass();  // warm-up, untimed, as for every variant
    for (auto _ : state) pass();
    SetRates(state, set);
}

// ---------------------------------------------------------------------------------------------
// Limit: the same pixel runs, one colour per triangle, no stepping. The loops get the same
// choice of vector instructions at run time as the rasterizer's span loops (AVX2 where the
// processor has it), so that the limit stays a bound rather than an easier target.

#if defined(__x86_64__) && defined(__GNUC__)
#define VUMO_BENCH_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VUMO_BENCH_VECTOR_CLONES
#endif

VUMO_BENCH_VECTOR_CLONES void FillRuns(ImageView buffer, const std::vector<PixelRun>& runs) {
    for (const PixelRun& run : runs) {
        uint16_t* p = buffer.Row(run.y).data() + run.x;
        const auto colour = static_cast<uint16_t>((run.red << 11) | (run.green << 5) | run.blue);
        for (int32_t i = 0; i < run.length; ++i) p[i] = colour;
    }
}

// The same per-channel mean as a translucent pixel of ours, with a constant source colour.
VUMO_BENCH_VECTOR_CLONES void BlendRuns(ImageView buffer, const std::vector<PixelRun>& runs) {
    for (const PixelRun& run : runs) {
        uint16_t* p = buffer.Row(run.y).data() + run.x;
        const uint32_t sr = run.red;
        const uint32_t sg = run.green;
        const uint32_t sb = run.blue;
        for (int32_t i = 0; i < run.length; ++i) {
            const uint32_t d = p[i];
            const uint32_t r = ((d >> 11) + sr) >> 1;
            const uint32_t g = (((d >> 5) & 63u) + sg) >> 1;
            const uint32_t b = ((d & 31u) + sb) >> 1;
            p[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
        }
    }
}

void RasterLimit(benchmark::State& state, size_t setIndex, uint8_t translucent) {
    const TriangleSet& set = Sets()[setIndex];
    ImageView buffer = FreshBuffer();
    const auto pass = [&] {
        if (translucent != 0) {
            BlendRuns(buffer, set.runs);
        } else {
            FillRuns(buffer, set.runs);
        }
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    };
    pass();
    for (auto _ : state) pass();
    SetRates(state, set);
}

// ---------------------------------------------------------------------------------------------
// SDL2 software renderer

struct SdlPeer {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string error;

    SdlPeer() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kBufferWidth, kBufferHeight, 16,
                                                 SDL_PIXELFORMAT_RGB565);
        if (surface == nullptr) {
            error = std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError();
            return;
        }
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer == nullptr)
            error = std::string("SDL_CreateSoftwareRenderer: ") + SDL_GetError();
    }
    ~SdlPeer() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_FreeSurface(surface);
    }
    SdlPeer(const SdlPeer&) = delete;
    SdlPeer& operator=(const SdlPeer&) = delete;
};

SdlPeer& Sdl() {
    static SdlPeer peer;
    return peer;
}

void RasterSdl(benchmark::State& state, size_t setIndex, uint8_t translucent) {
    const TriangleSet& set = Sets()[setIndex];
    SdlPeer& sdl = Sdl();
    if (!sdl.error.empty()) {
        state.SkipWithError(sdl.error.c_str());
        return;
    }
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(set.triangles.size() * 3);
    const auto alpha = static_cast<uint8_t>(translucent != 0 ? 128 : 255);
    for (const ScreenTriangle& t : set.triangles) {
        for (const TEckpunkt& c : t.corner) {
            // Pixel (x, y) covers [x, x + 1) x [y, y + 1); its centre is the corner.
            vertices.push_back(SDL_Vertex{
                SDL_FPoint{static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f},
                SDL_Color{Widen5(c.red), Widen6(c.green), Widen5(c.blue), alpha},
                SDL_FPoint{0.0f, 0.0f}});
        }
    }
    SDL_FillRect(sdl.surface, nullptr, 0x8410);
    SDL_SetRenderDrawBlendMode(sdl.renderer,
                               translucent != 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const int count = static_cast<int>(vertices.size());
    if (SDL_RenderGeometry(sdl.renderer, nullptr, vertices.data(), count, nullptr, 0) != 0 ||
        SDL_RenderFlush(sdl.renderer) != 0) {
        state.SkipWithError((std::string("SDL_RenderGeometry: ") + SDL_GetError()).c_str());
        return;
    }
    for (auto _ : state) {
        SDL_RenderGeometry(sdl.renderer, nullptr, vertices.data(), count, nullptr, 0);
        SDL_RenderFlush(sdl.renderer);
    }
    SetRates(state, set);
}

// ---------------------------------------------------------------------------------------------
// Mesa llvmpipe through OSMesa, in a worker process per thread setting (see the top comment).

struct MesaRequest {
    int32_t setIndex = 0;
    int32_t translucent = 0;
};

struct MesaReply {
    int32_t ok = 0;
    int32_t llvmpipeThreads = 0;
    double seconds = 0.0;          // wall clock
    double cpuSeconds = 0.0;       // processor time of the whole worker, all llvmpipe threads
    std::array<char, 240> text{};  // the error, or the GL renderer's name
};

bool SendAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(fd, p, size, 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SetText(MesaReply& reply, const std::string& text) {
    std::snprintf(reply.text.data(), reply.text.size(), "%s", text.c_str());
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int CountLlvmpipeThreads() {
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe-", 0) == 0) ++count;
    }
    closedir(dir);
    return count;
}

// Vertex arrays for one triangle list, built once in the worker.
struct MesaArrays {
    std::vector<float> positions;
    std::vector<uint8_t> opaqueColours;
    std::vector<uint8_t> translucentColours;
};

// The worker's whole life: never returns.
[[noreturn]] void MesaWorkerMain(int fd, int threads) {
    if (threads > 0) {
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    } else {
        unsetenv("LP_NUM_THREADS");
    }
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);

    MesaReply hello;
    std::vector<uint16_t> buffer(kPixels, 0x8410);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGB_565, 0, 0, 0, nullptr);
    if (context == nullptr) {
        SetText(hello, "OSMesaCreateContextExt(OSMESA_RGB_565) failed");
    } else if (!OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_SHORT_5_6_5, kBufferWidth,
                                  kBufferHeight)) {
        SetText(hello, "OSMesaMakeCurrent(GL_UNSIGNED_SHORT_5_6_5) failed");
    } else {
        // Row 0 of the buffer is the top row, as in ours; the projection maps pixels 1:1.
        OSMesaPixelStore(OSMESA_Y_UP, 0);
        glViewport(0, 0, kBufferWidth, kBufferHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kBufferWidth, kBufferHeight, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_DITHER);
        glShadeModel(GL_SMOOTH);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        hello.ok = glGetError() == GL_NO_ERROR ? 1 : 0;
        SetText(hello,
                hello.ok != 0 ? (renderer != nullptr ? renderer : "?") : "OpenGL setup failed");
        hello.llvmpipeThreads = CountLlvmpipeThreads();
    }
    if (!SendAll(fd, &hello, sizeof hello) || hello.ok == 0) _exit(0);

    std::vector<MesaArrays> arrays;
    for (const TriangleSet& set : Sets()) {
        MesaArrays a;
        for (const ScreenTriangle& t : set.triangles) {
            for (const TEckpunkt& c : t.corner) {
                a.positions.push_back(static_cast<float>(c.x) + 0.5f);
                a.positions.push_back(static_cast<float>(c.y) + 0.5f);
                for (auto* colours : {&a.opaqueColours, &a.translucentColours}) {
                    colours->push_back(Widen5(c.red));
                    colours->push_back(Widen6(c.green));
                    colours->push_back(Widen5(c.blue));
                    colours->push_back(colours == &a.opaqueColours ? uint8_t{255} : uint8_t{128});
                }
            }
        }
        arrays.push_back(std::move(a));
    }

    MesaRequest request;
    while (ReceiveAll(fd, &request, sizeof request)) {
        MesaReply reply;
        if (request.setIndex < 0 || static_cast<size_t>(request.setIndex) >= arrays.size()) {
            SetText(reply, "no such triangle list");
        } else {
            const MesaArrays& a = arrays[static_cast<size_t>(request.setIndex)];
            glVertexPointer(2, GL_FLOAT, 0, a.positions.data());
            glColorPointer(
                4, GL_UNSIGNED_BYTE, 0,
                request.translucent != 0 ? a.translucentColours.data() : a.opaqueColours.data());
            if (request.translucent != 0) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            const auto count = static_cast<GLsizei>(a.positions.size() / 2);
            const double cpuStart = ProcessCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            glDrawArrays(GL_TRIANGLES, 0, count);
            glFinish();
            const auto stop = std::chrono::steady_clock::now();
            reply.seconds = std::chrono::duration<double>(stop - start).count();
            reply.cpuSeconds = ProcessCpuSeconds() - cpuStart;
            reply.ok = glGetError() == GL_NO_ERROR ? 1 : 0;
            if (reply.ok == 0) SetText(reply, "glDrawArrays failed");
            reply.llvmpipeThreads = CountLlvmpipeThreads();
        }
        if (!SendAll(fd, &reply, sizeof reply)) break;
    }
    OSMesaDestroyContext(context);
    _exit(0);
}

class MesaWorker {
  public:
    explicit MesaWorker(int threads) {
        Sets();  // built before the fork so that the worker inherits the lists
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
            error_ = "socketpair failed";
            return;
        }
        std::fflush(nullptr);  // nothing buffered may be written twice
        pid_ = fork();
        if (pid_ < 0) {
            error_ = "fork failed";
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid_ == 0) {
            close(fds[0]);
            for (int fd : OpenParentEnds()) close(fd);
            MesaWorkerMain(fds[1], threads);
        }
        close(fds[1]);
        fd_ = fds[0];
        OpenParentEnds().push_back(fd_);
        MesaReply hello;
        if (!ReceiveAll(fd_, &hello, sizeof hello)) {
            error_ = "the OSMesa worker ended during setup";
        } else if (hello.ok == 0) {
            error_ = hello.text.data();
        } else {
            renderer_ = hello.text.data();
        }
    }
    ~MesaWorker() {
        if (fd_ >= 0) close(fd_);  // the worker sees end of file and exits
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    MesaWorker(const MesaWorker&) = delete;
    MesaWorker& operator=(const MesaWorker&) = delete;

    const std::string& Error() const { return error_; }
    const std::string& Renderer() const { return renderer_; }

    MesaReply Run(size_t setIndex, uint8_t translucent) {
        MesaReply reply;
        const MesaRequest request{static_cast<int32_t>(setIndex), translucent != 0 ? 1 : 0};
        if (!SendAll(fd_, &request, sizeof request) || !ReceiveAll(fd_, &reply, sizeof reply)) {
            reply = MesaReply{};
            SetText(reply, "the OSMesa worker stopped answering");
        }
        return reply;
    }

  private:
    // This process's ends of every worker's socket, which a newly forked worker must close so
    // that each worker sees end of file as soon as this process lets go of it.
    static std::vector<int>& OpenParentEnds() {
        static std::vector<int> fds;
        return fds;
    }

    int fd_ = -1;
    pid_t pid_ = -1;
    std::string error_;
    std::string renderer_;
};

MesaWorker& Mesa(int threads) {
    static std::unique_ptr<MesaWorker> single;
    static std::unique_ptr<MesaWorker> standard;
    std::unique_ptr<MesaWorker>& worker = threads == 1 ? single : standard;
    if (!worker) worker = std::make_unique<MesaWorker>(threads);
    return *worker;
}

void RasterMesa(benchmark::State& state, size_t setIndex, uint8_t translucent, int threads) {
    const TriangleSet& set = Sets()[setIndex];
    MesaWorker& mesa = Mesa(threads);
    if (!mesa.Error().empty()) {
        state.SkipWithError(mesa.Error().c_str());
        return;
    }
    MesaReply reply = mesa.Run(setIndex, translucent);  // warm-up: compiles llvmpipe's shaders
    if (reply.ok == 0) {
        state.SkipWithError(reply.text.data());
        return;
    }
    if (threads == 1 && reply.llvmpipeThreads > 1) {
        state.SkipWithError("llvmpipe ignored LP_NUM_THREADS=1");
        return;
    }
    double workerCpu = 0.0;
    for (auto _ : state) {
        reply = mesa.Run(setIndex, translucent);
        if (reply.ok == 0) {
            state.SkipWithError(reply.text.data());
            break;
        }
        state.SetIterationTime(reply.seconds);
        workerCpu += reply.cpuSeconds;
    }
    SetRates(state, set);
    state.counters["lp_threads"] = reply.llvmpipeThreads;
    // Processor seconds per pass, summed over the worker's threads (this process's own CPU
    // column shows only the waiting for the worker).
    state.counters["worker_cpu"] =
        benchmark::Counter(workerCpu, benchmark::Counter::kAvgIterations);
    state.SetLabel(mesa.Renderer());
}

// ---------------------------------------------------------------------------------------------

void RegisterAll() {
    enum class Peer { kOurs, kSdl, kMesa1, kMesa, kLimit };
    constexpr std::array<std::pair<Peer, const char*>, 5> kPeers{{
        {Peer::kOurs, "Raster_Ours"},
        {Peer::kSdl, "Raster_Sdl"},
        {Peer::kMesa1, "Raster_Mesa1"},
        {Peer::kMesa, "Raster_Mesa"},
        {Peer::kLimit, "Raster_Limit"},
    }};
    for (const auto& [peer, family] : kPeers) {
        for (size_t s = 0; s < kSizes.size(); ++s) {
            for (uint8_t translucent : {uint8_t{0}, uint8_t{1}}) {
                const std::string name = std::string(family) + "/" + kSizes[s].name +
                                         (translucent != 0 ? "_translucent" : "_opaque");
                benchmark::internal::Benchmark* b = nullptr;
                switch (peer) {
                    case Peer::kOurs:
                        b = benchmark::RegisterBenchmark(name.c_str(), RasterOurs, s, translucent,
                                                         std::nullopt);
                        break;
                    case Peer::kSdl:
                        b = benchmark::RegisterBenchmark(name.c_str(), RasterSdl, s, translucent);
                        break;
                    case Peer::kMesa1:
                        b = benchmark::RegisterBenchmark(name.c_str(), RasterMesa, s, translucent,
                                                         1);
                        break;
                    case Peer::kMesa:
                        b = benchmark::RegisterBenchmark(name.c_str(), RasterMesa, s, translucent,
                                                         0);
                        break;
                    case Peer::kLimit:
                        b = benchmark::RegisterBenchmark(name.c_str(), RasterLimit, s, translucent);
                        break;
                }
                b->Unit(benchmark::kMicrosecond);
                // Wall-clock time for all: llvmpipe works on other threads or in its worker.
                if (peer == Peer::kMesa1 || peer == Peer::kMesa) {
                    b->UseManualTime();
                } else {
                    b->UseRealTime();
                }
            }
        }
    }
}

// Ours with each instruction set, after the peers.
void RegisterInstructionSets() {
    const std::pair<RasterIsa, const char*> isas[] = {{RasterIsa::kPortable, "Portable"},
                                                      {RasterIsa::kPortable16, "Portable16"},
                                                      {RasterIsa::kAvx2, "Avx2"},
                                                      {RasterIsa::kAvx512, "Avx512"}};
    for (const auto& [isa, isaName] : isas) {
        for (size_t s = 0; s < kSizes.size(); ++s) {
            for (uint8_t translucent : {uint8_t{0}, uint8_t{1}}) {
                const std::string name = std::string("Raster_Ours") + isaName + "/" +
                                         kSizes[s].name +
                                         (translucent != 0 ? "_translucent" : "_opaque");
                benchmark::RegisterBenchmark(name.c_str(), RasterOurs, s, translucent,
                                             std::optional<RasterIsa>{isa})
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
}

// The set Raster_Ours and every other drawing benchmark (RenderFrame) use: the best this processor
// runs, or the one VUMO_RASTER_ISA names (VUMO_RASTER_ISA=avx2 measures what a processor without
// AVX-512 runs).
void NameTheChosenSet() {
    if (const char* name = std::getenv("VUMO_RASTER_ISA")) LimitRasterIsa(name);
    benchmark::AddCustomContext("raster_isa", RasterIsaName(BestRasterIsa()));
}

const bool kRegistered = (RegisterAll(), RegisterInstructionSets(), NameTheChosenSet(), true);

}  // namespace
}  // namespace vumo
