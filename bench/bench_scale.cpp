// The desktop's picture scaled to the full screen: the 800x600 RGB565 picture into the
// letterbox's rectangle of a 32-bit XRGB8888 window surface (what a 24-bit X server gives) of
// 1920x1080 (1440x1080) and 3840x2160 (2880x2160). The picture holds random pixels, so that the
// conversion table is read all over, as no game picture reads it.
//   Scale_Ours/<screen>         PictureScaler, what the game presents with
//   Scale_Reference/<screen>    ScaleNearestReference, the rule one pixel at a time
//   Scale_SdlBlitScaled/<screen>  SDL_BlitScaled from the RGB565 surface (nearest)
//   Scale_SdlSoftStretch/<screen> SDL_SoftStretch on a pair of XRGB8888 surfaces (nearest; it
//                               needs one format, so the conversion is not in its time)
//   Scale_SdlRenderer/<screen>  what the game did before: SDL's software renderer on the window
//                               surface, the picture in a streaming RGB565 texture, scaled
//                               linearly (SDL_UpdateTexture, SDL_RenderCopy, SDL_RenderFlush)
// Each reports core_pct_at_60Hz: the percent of a core (by processor time) that a frame's scaling
// costs 60 times a second.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/letterbox.h"
#include "render/picture_scale.h"

namespace vumo {
namespace {

struct Screen {
    const char* name;
    int width, height;
};
constexpr Screen kScreens[] = {{"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};

const std::vector<uint16_t>& Picture() {
    static const std::vector<uint16_t> picture = [] {
        std::vector<uint16_t> p(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        std::mt19937 random(1);
        for (uint16_t& v : p) v = static_cast<uint16_t>(random());
        return p;
    }();
    return picture;
}

void ReportShareOfCore(benchmark::State& state) {
    // Seconds a frame times 60 frames, in percent: the inverse of a rate of 1/6000 a frame.
    state.counters["core_pct_at_60Hz"] = benchmark::Counter(
        1.0 / 6000.0,
        static_cast<benchmark::Counter::Flags>(benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert));
}

template <bool kReference>
void ScaleOurs(benchmark::State& state, Screen screen) {
    std::vector<uint32_t> surface(static_cast<size_t>(screen.width) * screen.height);
    const ScreenRect fit = Letterbox(screen.width, screen.height);
    const ImageView32 target =
        ImageView32(surface, screen.width, screen.height).Sub(fit.x, fit.y, fit.width, fit.height);
    const ConstImageView picture(Picture(), kScreenWidth, kScreenHeight);
    const Rgb32Layout xrgb;
    PictureScaler fast;
    for (auto _ : state) {
        if constexpr (kReference) {
            ScaleNearestReference(picture, target, xrgb);
        } else {
            fast.Scale(picture, target, xrgb);
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    ReportShareOfCore(state);
}

// An SDL surface of the given size and format that goes with the scope.
struct Surface {
    SDL_Surface* s;
    Surface(int width, int height, Uint32 format)
        : s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format)) {}
    ~Surface() {
        if (s != nullptr) SDL_FreeSurface(s);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// The picture as an RGB565 surface (over the picture's own pixels) and the 1920x1080 or 3840x2160
// window surface.
struct SdlPair {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint16_t*>(Picture().data()), kScreenWidth, kScreenHeight, 16, kScreenWidth * 2,
        SDL_PIXELFORMAT_RGB565);
    Surface window;
    SDL_Rect where;
    explicit SdlPair(Screen screen)
        : window(screen.width, screen.height, SDL_PIXELFORMAT_XRGB8888) {
        const ScreenRect fit = Letterbox(screen.width, screen.height);
        where = SDL_Rect{fit.x, fit.y, fit.width, fit.height};
    }
    ~SdlPair() {
        if (picture != nullptr) SDL_FreeSurface(picture);
    }
    SdlPair(const SdlPair&) = delete;
    SdlPair& operator=(const SdlPair&) = delete;
    bool Ok(benchmark::State& state) const {
        if (picture != nullptr && window.s != nullptr) return true;
        state.SkipWithError((std::string("SDL surfaces: ") + SDL_GetError()).c_str());
        return false;
    }
};

void ScaleSdlBlitScaled(benchmark::State& state, Screen screen) {
    SdlPair sdl(screen);
    if (!sdl.Ok(state)) return;
    for (auto _ : state) {
        SDL_Rect to = sdl.where;
        if (SDL_BlitScaled(sdl.picture, nullptr, sdl.window.s, &to) != 0) {
            state.SkipWithError((std::string("SDL_BlitScaled: ") + SDL_GetError()).c_str());
            return;
        }
    }
    ReportShareOfCore(state);
}

void ScaleSdlSoftStretch(benchmark::State& state, Screen screen) {
    SdlPair sdl(screen);
    const Surface picture32(kScreenWidth, kScreenHeight, SDL_PIXELFORMAT_XRGB8888);
    if (!sdl.Ok(state) || picture32.s == nullptr) return;
    SDL_BlitSurface(sdl.picture, nullptr, picture32.s, nullptr);
    for (auto _ : state) {
        if (SDL_SoftStretch(picture32.s, nullptr, sdl.window.s, &sdl.where) != 0) {
            state.SkipWithError((std::string("SDL_SoftStretch: ") + SDL_GetError()).c_str());
            return;
        }
    }
    ReportShareOfCore(state);
}

void ScaleSdlRenderer(benchmark::State& state, Screen screen) {
    SdlPair sdl(screen);
    if (!sdl.Ok(state)) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl.window.s);
    SDL_Texture* texture = renderer == nullptr ? nullptr
                                               : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                                   SDL_TEXTUREACCESS_STREAMING,
                                                                   kScreenWidth, kScreenHeight);
    if (texture == nullptr) {
        state.SkipWithError((std::string("SDL's software renderer: ") + SDL_GetError()).c_str());
    } else {
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, Picture().data(), kScreenWidth * 2);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, &sdl.where);
            SDL_RenderFlush(renderer);
        }
        ReportShareOfCore(state);
    }
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const Screen& s : kScreens) {
        const std::string size = s.name;
        benchmark::RegisterBenchmark(("Scale_Ours/" + size).c_str(), ScaleOurs<false>, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Scale_Reference/" + size).c_str(), ScaleOurs<true>, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Scale_SdlBlitScaled/" + size).c_str(), ScaleSdlBlitScaled, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Scale_SdlSoftStretch/" + size).c_str(), ScaleSdlSoftStretch,
                                     s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Scale_SdlRenderer/" + size).c_str(), ScaleSdlRenderer, s)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace vumo
