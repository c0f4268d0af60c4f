#pragma once
// Small AVI files for the intro's tests, made on first use with Debian's ffmpeg command and
// kept in the build folder. Every video is 320x120 at 10 frames per second, 2 seconds long:
// its left half blue, its right half red, so that a fitted picture shows which way round and
// where in the panel it landed.

#include <filesystem>
#include <string>

namespace vumo::test {

inline constexpr int kTestVideoFrames = 20;
inline constexpr double kTestVideoSeconds = 2.0;

enum class TestVideo {
    kCinepakWithSound,  // Cinepak picture, 16-bit PCM sound at 22050 Hz, mono
    kMsVideo1,          // Microsoft Video 1 (15-bit RGB)
    kMjpeg,             // Motion JPEG
    kPalettized,        // raw 8-bit palettized frames
    kTruncated,         // the Cinepak file cut off after its first fifth
    kCorrupt,           // the Cinepak file with its middle overwritten by noise
    kEmpty,             // zero bytes
    kLong,              // Motion JPEG, 30 seconds at 5 frames per second
};

// The file's path; made when missing. Throws std::runtime_error when ffmpeg fails.
std::filesystem::path TestVideoPath(TestVideo video);

const char* TestVideoName(TestVideo video);

}  // namespace vumo::test
