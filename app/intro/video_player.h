#pragma once
// The intro's video player core: demuxes an AVI (or anything else FFmpeg opens), decodes its
// first video stream and, when asked, its first audio stream, scales each picture to fit the
// 640x480 intro panel with its aspect kept, and resamples the sound to one interleaved signed
// 16-bit format. Knows nothing of windows or audio devices.
//
// After the first frame, decoding, scaling and resampling reuse their buffers: nothing here
// allocates per frame except what the demuxer does inside FFmpeg for each packet.
//
// Broken input never crashes or hangs: every loop is bounded, and a stream that cannot be read
// any further simply ends.
//
// The program reaches it only through the module vumo-video.so (film.h); the benchmark, the
// fuzz target and the player's own tests link it directly.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/intro/film.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace vumo {

struct FormatContextDeleter {
    void operator()(AVFormatContext* p) const;
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* p) const;
};
struct FrameDeleter {
    void operator()(AVFrame* p) const;
};
struct PacketDeleter {
    void operator()(AVPacket* p) const;
};
struct SwsContextDeleter {
    void operator()(SwsContext* p) const;
};
struct SwrContextDeleter {
    void operator()(SwrContext* p) const;
};

// The sound format the caller's audio output wants: interleaved signed 16-bit samples.
using AudioOutputFormat = AudioFormat;

// A rectangle inside the panel, in panel pixels.
struct PanelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct VideoPlayer {
    std::unique_ptr<AVFormatContext, FormatContextDeleter> format;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> videoCodec;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> audioCodec;  // null: play silently
    std::unique_ptr<AVFrame, FrameDeleter> frame;                     // the last decoded picture
    std::unique_ptr<AVFrame, FrameDeleter> audioFrame;                // the last decoded sound
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    std::unique_ptr<SwsContext, SwsContextDeleter> scaler;
    std::unique_ptr<SwrContext, SwrContextDeleter> resampler;

    int videoStream = -1;
    int audioStream = -1;
    double videoTimeBase = 0.0;  // seconds per timestamp unit
    double audioTimeBase = 0.0;
    double frameDuration = 0.0;  // seconds per frame, from the stream's nominal rate
    double startTime = 0.0;      // the file's first timestamp: time 0 of the film
    double pixelAspect = 1.0;    // width / height of one source pixel

    // Where the picture lands in the panel: centred, aspect kept, as large as fits.
    PanelRect pictureRect;
    // The source geometry the scaler was made for; a change rebuilds it.
    int scalerWidth = 0;
    int scalerHeight = 0;
    int scalerFormat = -1;

    AudioOutputFormat audioFormat;
    int resamplerRate = 0;
    int resamplerFormat = -1;

    // Decoding state.
    bool demuxDone = false;     // the demuxer has no more packets; decoders are draining
    bool videoDone = false;     // the video decoder has given its last frame
    bool audioDone = false;     // the audio decoder has given its last samples
    bool videoPending = false;  // the video decoder may hold frames to receive
    bool audioPending = false;
    int failuresInARow = 0;  // packets the decoders refused since the last good output

    // The last decoded video frame: its time in seconds. Its picture stays in `frame` until
    // ConvertPicture or the next decode.
    double videoTime = 0.0;
    bool hasVideoTime = false;
    int64_t framesDecoded = 0;

    // The panel: kPanelWidth x kPanelHeight RGB565 pixels, rows of exactly kPanelWidth, black
    // outside pictureRect.
    std::vector<uint16_t> panel;

    // The sound of the last DecodeNext that returned kAudio: interleaved samples and the time
    // in seconds of its first sample. The buffer only grows.
    std::vector<int16_t> audioBuffer;
    size_t audioSamples = 0;  // values used in audioBuffer (frames x channels)
    double audioTime = 0.0;
    double audioNextTime = 0.0;  // where sound without a timestamp continues
};

// Opens `path` and prepares its first video stream; with `audio` given and an audio stream
// present, its sound too. Returns nothing when the file cannot be opened, has no video stream
// or no decoder for it.
std::optional<VideoPlayer> OpenVideo(const std::filesystem::path& path,
                                     std::optional<AudioOutputFormat> audio = std::nullopt);

// Decodes up to the next video frame (a picture in player.frame, its time in player.videoTime) or
// chunk of sound (in player.audioBuffer, audioSamples values, from audioTime). Bounded: a file that
// only gives errors ends after a fixed number of refused packets.
DecodeResult DecodeNext(VideoPlayer& player);

// Decodes up to the next video frame, discarding any sound. False at the end.
bool DecodeNextVideoFrame(VideoPlayer& player);

// Scales the last decoded picture into player.panel. A frame the scaler cannot take leaves
// the panel as it was and returns false.
bool ConvertPicture(VideoPlayer& player);

// The sound decoded by the last kAudio result.
inline std::span<const int16_t> DecodedAudio(const VideoPlayer& player) {
    return {player.audioBuffer.data(), player.audioSamples};
}

// The rectangle a width x height picture with the given pixel aspect (width/height of one
// pixel) fills when it is fitted into the panel, centred, aspect kept.
PanelRect FitToPanel(int width, int height, double pixelAspect = 1.0);

}  // namespace vumo
