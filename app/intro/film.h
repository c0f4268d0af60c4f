#pragma once
// The film as the intro plays it: pictures scaled into the 640x480 panel and sound in the
// platform's format, one decoding step at a time.
//
// The video player core behind it (video_player.h) is the program's only user of FFmpeg, whose
// libraries pull in some hundred more. The program does not link them: the core is built as a
// module of its own, vumo-video.so beside the program, which the intro loads when it starts
// (film_loader.h). Linked in, the dynamic loader would map them all before main, where nothing
// can catch a quit signal yet.
//
// The module and the program meet only here: one C-linkage factory, kOpenFilmSymbol, of type
// OpenFilmFunction, that opens a film as a Film. Both sides are built together from this header;
// kFilmModuleVersion changes whenever Film or the factory does, and a module of another version
// opens nothing.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/platform.h"

namespace vumo {

inline constexpr int kPanelWidth = 640;
inline constexpr int kPanelHeight = 480;

enum class DecodeResult {
    kVideoFrame,  // a picture has been decoded, at VideoTime()
    kAudio,       // sound has been decoded: Sound(), from SoundTime()
    kEnd,         // nothing more can be decoded
};

class Film {
  public:
    virtual ~Film() = default;

    // Decodes up to the next video frame or chunk of sound. Bounded: a file that only gives
    // errors ends after a fixed number of refused packets.
    virtual DecodeResult DecodeNext() = 0;
    // Decodes up to the next video frame, discarding any sound. False at the end.
    virtual bool DecodeNextVideoFrame() = 0;
    // Scales the last decoded picture into Panel(). A frame the scaler cannot take leaves the
    // panel as it was and returns false.
    virtual bool ConvertPicture() = 0;

    // The last decoded picture's time in seconds from the film's start, and how long a frame
    // stands.
    virtual double VideoTime() const = 0;
    virtual double FrameDuration() const = 0;
    // The sound of the last kAudio result (interleaved samples) and the time of its first one.
    virtual std::span<const int16_t> Sound() const = 0;
    virtual double SoundTime() const = 0;
    // kPanelWidth x kPanelHeight RGB565 pixels, black where the picture does not reach.
    virtual std::span<const uint16_t> Panel() const = 0;
};

inline constexpr int kFilmModuleVersion = 1;
inline constexpr const char* kFilmModuleFile = "vumo-video.so";
inline constexpr const char* kOpenFilmSymbol = "vumo_open_film";

enum class FilmOpened : int {
    kOpened,        // *film holds the film
    kUnplayable,    // missing, unreadable, no video stream or no decoder for it
    kOtherVersion,  // the module speaks another version of this header
};

// Opens the film at `path` (a file name in the system's encoding); with `sound` given and the
// film having sound, its sound too, in that format. Never throws.
using OpenFilmFunction = FilmOpened (*)(int version, const char* path, const AudioFormat* sound,
                                        std::unique_ptr<Film>* film) noexcept;

}  // namespace vumo
