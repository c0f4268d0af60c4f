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

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace vumo {

inline constexpr int kPanelWidth = 640;
inline constexpr int kPanelHeight = 480;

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

// The sound format the caller's audio device wants: interleaved signed 16-bit samples.
struct AudioOutputFormat {
    int sample_rate = 0;
    int channels = 0;
};

// A rectangle inside the panel, in panel pixels.
struct PanelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct VideoPlayer {
    std::unique_ptr<AVFormatContext, FormatContextDeleter> format;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> video_codec;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> audio_codec;  // null: play silently
    std::unique_ptr<AVFrame, FrameDeleter> frame;                      // the last decoded picture
    std::unique_ptr<AVFrame, FrameDeleter> audio_frame;                // the last decoded sound
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    std::unique_ptr<SwsContext, SwsContextDeleter> scaler;
    std::unique_ptr<SwrContext, SwrContextDeleter> resampler;

    int video_stream = -1;
    int audio_stream = -1;
    double video_time_base = 0.0;  // seconds per timestamp unit
    double audio_time_base = 0.0;
    double frame_duration = 0.0;  // seconds per frame, from the stream's nominal rate
    double start_time = 0.0;      // the file's first timestamp: time 0 of the film
    double pixel_aspect = 1.0;    // width / height of one source pixel

    // Where the picture lands in the panel: centred, aspect kept, as large as fits.
    PanelRect picture_rect;
    // The source geometry the scaler was made for; a change rebuilds it.
    int scaler_width = 0;
    int scaler_height = 0;
    int scaler_format = -1;

    AudioOutputFormat audio_format;
    int resampler_rate = 0;
    int resampler_format = -1;

    // Decoding state.
    bool demux_done = false;     // the demuxer has no more packets; decoders are draining
    bool video_done = false;     // the video decoder has given its last frame
    bool audio_done = false;     // the audio decoder has given its last samples
    bool video_pending = false;  // the video decoder may hold frames to receive
    bool audio_pending = false;
    int failures_in_a_row = 0;  // packets the decoders refused since the last good output

    // The last decoded video frame: its time in seconds. Its picture stays in `frame` until
    // ConvertPicture or the next decode.
    double video_time = 0.0;
    bool has_video_time = false;
    int64_t frames_decoded = 0;

    // The panel: kPanelWidth x kPanelHeight RGB565 pixels, rows of exactly kPanelWidth, black
    // outside picture_rect.
    std::vector<uint16_t> panel;

    // The sound of the last DecodeNext that returned kAudio: interleaved samples and the time
    // in seconds of its first sample. The buffer only grows.
    std::vector<int16_t> audio_buffer;
    size_t audio_samples = 0;  // values used in audio_buffer (frames x channels)
    double audio_time = 0.0;
    double audio_next_time = 0.0;  // where sound without a timestamp continues
};

// Opens `path` and prepares its first video stream; with `audio` given and an audio stream
// present, its sound too. Returns nothing when the file cannot be opened, has no video stream
// or no decoder for it.
std::optional<VideoPlayer> OpenVideo(const std::filesystem::path& path,
                                     std::optional<AudioOutputFormat> audio = std::nullopt);

enum class DecodeResult {
    kVideoFrame,  // a picture is in player.frame, its time in player.video_time
    kAudio,       // sound is in player.audio_buffer (audio_samples values) from audio_time
    kEnd,         // nothing more can be decoded
};

// Decodes up to the next video frame or chunk of sound. Bounded: a file that only gives
// errors ends after a fixed number of refused packets.
DecodeResult DecodeNext(VideoPlayer& player);

// Decodes up to the next video frame, discarding any sound. False at the end.
bool DecodeNextVideoFrame(VideoPlayer& player);

// Scales the last decoded picture into player.panel. A frame the scaler cannot take leaves
// the panel as it was and returns false.
bool ConvertPicture(VideoPlayer& player);

// The sound decoded by the last kAudio result.
inline std::span<const int16_t> DecodedAudio(const VideoPlayer& player) {
    return {player.audio_buffer.data(), player.audio_samples};
}

// The rectangle a width x height picture with the given pixel aspect (width/height of one
// pixel) fills when it is fitted into the panel, centred, aspect kept.
PanelRect FitToPanel(int width, int height, double pixel_aspect = 1.0);

}  // namespace vumo
