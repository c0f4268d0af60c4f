// The module vumo-video.so: the video player core behind the intro's Film (film.h), loaded by
// the program when the intro starts. Its one exported symbol is the factory.

#include <exception>
#include <type_traits>
#include <utility>

#include "app/intro/film.h"
#include "app/intro/video_player.h"

namespace vumo {
namespace {

class PlayerFilm final : public Film {
  public:
    explicit PlayerFilm(VideoPlayer player) : player_(std::move(player)) {}

    DecodeResult DecodeNext() override { return vumo::DecodeNext(player_); }
    bool DecodeNextVideoFrame() override { return vumo::DecodeNextVideoFrame(player_); }
    bool ConvertPicture() override { return vumo::ConvertPicture(player_); }
    double VideoTime() const override { return player_.videoTime; }
    double FrameDuration() const override { return player_.frameDuration; }
    std::span<const int16_t> Sound() const override { return DecodedAudio(player_); }
    double SoundTime() const override { return player_.audioTime; }
    std::span<const uint16_t> Panel() const override { return player_.panel; }

  private:
    VideoPlayer player_;
};

}  // namespace
}  // namespace vumo

extern "C" __attribute__((visibility("default"))) vumo::FilmOpened vumo_open_film(
    int version, const char* path, const vumo::AudioFormat* sound,
    std::unique_ptr<vumo::Film>* film) noexcept {
    using namespace vumo;
    if (version != kFilmModuleVersion) return FilmOpened::kOtherVersion;
    try {
        std::optional<VideoPlayer> player =
            OpenVideo(path, sound != nullptr ? std::optional(*sound) : std::nullopt);
        if (!player) return FilmOpened::kUnplayable;
        *film = std::make_unique<PlayerFilm>(std::move(*player));
        return FilmOpened::kOpened;
    } catch (const std::exception&) {
        return FilmOpened::kUnplayable;  // out of memory: the intro goes on without its film
    }
}

static_assert(std::is_same_v<decltype(&vumo_open_film), vumo::OpenFilmFunction>);
