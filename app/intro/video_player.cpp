/*
 * Decodes a film through FFmpeg into RGB565 pictures and interleaved 16-bit sound. OpenVideo fills
 * a VideoPlayer, which holds all the state the other functions work on. DecodeNext first takes
 * what the decoders still hold and reads another packet only when they have nothing to give. Sound
 * is resampled at once into audioBuffer, while a picture stays in the frame until ConvertPicture
 * scales it into the panel. A picture that is wanted must therefore be converted before the next
 * decoding call, which reuses the frame.
 */
#include "app/intro/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

#include "model/numeric.h"
#include "render/image_view.h"

namespace vumo {

// Closes the input file as well as freeing the context. FFmpeg sets the pointer it is given to
// null, which here is just the parameter's copy.
void FormatContextDeleter::operator()(AVFormatContext* p) const {
    avformat_close_input(&p);
}
void CodecContextDeleter::operator()(AVCodecContext* p) const {
    avcodec_free_context(&p);
}
void FrameDeleter::operator()(AVFrame* p) const {
    av_frame_free(&p);
}
void PacketDeleter::operator()(AVPacket* p) const {
    av_packet_free(&p);
}
void SwsContextDeleter::operator()(SwsContext* p) const {
    sws_freeContext(p);
}
void SwrContextDeleter::operator()(SwrContext* p) const {
    swr_free(&p);
}

namespace {

// Packets in a row that the decoders may refuse before the file counts as unreadable.
constexpr int kMaxFailuresInARow = 256;
// Packets one DecodeNext call may read without any output (streams we skip, empty packets).
constexpr int kMaxPacketsPerCall = 1 << 16;
// The frame rate assumed when the stream does not state a usable one.
constexpr double kFallbackFrameDuration = 1.0 / 25.0;

// A time base without a denominator becomes 0, which FrameTime takes as "no usable timestamp"
// instead of dividing by zero.
double Seconds(AVRational r) {
    return r.den != 0 ? av_q2d(r) : 0.0;
}

// Null at whichever step fails; the unique_ptr then frees the half-prepared context.
std::unique_ptr<AVCodecContext, CodecContextDeleter> OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> ctx(avcodec_alloc_context3(codec));
    if (!ctx) return nullptr;
    if (avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
    // Tells the decoder the unit of the packets' timestamps, so it must be set before the codec is
    // opened.
    ctx->pkt_timebase = stream->time_base;
    // One thread: the intro shares the machine with nothing, but it must stay light and its
    // frames must come out in order without extra delay.
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
}

// The time of a decoded frame in seconds from the film's start; frames without a timestamp
// continue from `next`.
double FrameTime(const AVFrame& f, double timeBase, double start, double next) {
    const int64_t ts = f.best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE || timeBase <= 0.0) return next;
    // For example, timestamp 50 with a time base of 1/25 and a start of 0.5 gives 1.5 seconds.
    return static_cast<double>(ts) * timeBase - start;
}

// Keeps the scaler while the picture's size and format stay the same and rebuilds it when one
// changes. The panel is cleared only once a new scaler exists, so a refused picture leaves the old
// one standing.
bool PrepareScaler(VideoPlayer& p, const AVFrame& f) {
    if (p.scaler && f.width == p.scalerWidth && f.height == p.scalerHeight &&
        f.format == p.scalerFormat) {
        return true;
    }
    p.scaler.reset();
    // Recorded even if the picture is refused below: the scaler is null then, so the test above
    // fails and the next picture is tried afresh.
    p.scalerWidth = f.width;
    p.scalerHeight = f.height;
    p.scalerFormat = f.format;
    const auto format = static_cast<AVPixelFormat>(f.format);
    if (f.width <= 0 || f.height <= 0 || sws_isSupportedInput(format) <= 0) return false;
    const PanelRect rect = FitToPanel(f.width, f.height, p.pixelAspect);
    if (rect.width <= 0 || rect.height <= 0) return false;
    p.scaler.reset(sws_getContext(f.width, f.height, format, rect.width, rect.height,
                                  AV_PIX_FMT_RGB565, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!p.scaler) return false;
    // A new picture size leaves other parts of the panel uncovered: they are black.
    std::fill(p.panel.begin(), p.panel.end(), uint16_t{0});
    p.pictureRect = rect;
    return true;
}

bool PrepareResampler(VideoPlayer& p, const AVFrame& f) {
    if (p.resampler && f.sample_rate == p.resamplerRate && f.format == p.resamplerFormat) {
        return true;
    }
    p.resampler.reset();
    p.resamplerRate = f.sample_rate;
    p.resamplerFormat = f.format;
    if (f.sample_rate <= 0 || f.ch_layout.nb_channels <= 0) return false;

    AVChannelLayout inLayout{};
    // Such a layout gives a channel count without saying which speaker is which, so the usual
    // layout for that count is used: stereo for 2.
    if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&inLayout, f.ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&inLayout, &f.ch_layout) < 0) {
        return false;
    }
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, p.audioFormat.channels);
    SwrContext* swr = nullptr;
    const int r = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, p.audioFormat.sampleRate,
                                      &inLayout, static_cast<AVSampleFormat>(f.format),
                                      f.sample_rate, 0, nullptr);
    // A layout may own memory, so both are released whether or not the resampler was made.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    p.resampler.reset(swr);
    if (r < 0 || !p.resampler || swr_init(p.resampler.get()) < 0) {
        // A resampler that failed to initialise must not stay, or the next frame would find it and
        // use it.
        p.resampler.reset();
        return false;
    }
    return true;
}

// Resamples player.audioFrame into audioBuffer. False when there is nothing to give.
bool ResampleAudio(VideoPlayer& p) {
    const AVFrame& f = *p.audioFrame;
    if (f.nb_samples <= 0 || !PrepareResampler(p, f)) return false;
    // An upper bound that includes samples still held in the resampler from earlier frames; the
    // real count is what swr_convert returns.
    const int outMax = swr_get_out_samples(p.resampler.get(), f.nb_samples);
    if (outMax <= 0) return false;
    // Counts single values, not sample groups: 1000 per channel in stereo need 2000. The buffer
    // grows but never shrinks here, so audioSamples tells how much of it is valid.
    const size_t needed = static_cast<size_t>(outMax) * p.audioFormat.channels;
    if (p.audioBuffer.size() < needed) p.audioBuffer.resize(needed);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(p.audioBuffer.data())};
    const int n = swr_convert(p.resampler.get(), out, outMax,
                              const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
    if (n <= 0) return false;
    p.audioSamples = static_cast<size_t>(n) * p.audioFormat.channels;
    p.audioTime = FrameTime(f, p.audioTimeBase, p.startTime, p.audioNextTime);
    // Where a following frame without a timestamp will start: 2205 samples per channel at 44100 Hz
    // add 0.05 seconds.
    p.audioNextTime = p.audioTime + static_cast<double>(n) / p.audioFormat.sampleRate;
    return true;
}

// What one receive from a decoder gave.
enum class Received { kFrame, kNothing };

// Asks a decoder for one frame. After a frame, pending stays true, since one packet can yield
// several; otherwise it is cleared, so that DecodeNext goes on to read more input. EAGAIN is the
// normal "send more" and does not count as a failure.
Received ReceiveFrom(VideoPlayer& p, AVCodecContext* codec, AVFrame* frame, bool& pending,
                     bool& done) {
    const int r = avcodec_receive_frame(codec, frame);
    if (r == 0) return Received::kFrame;
    pending = false;
    if (r == AVERROR_EOF) {
        done = true;
    } else if (r != AVERROR(EAGAIN)) {
        ++p.failuresInARow;
        // While draining, a decoder that fails will not recover.
        if (p.demuxDone) done = true;
    }
    return Received::kNothing;
}

// Hands a decoder one packet, or null to start draining it. Pending then tells DecodeNext that
// asking for a frame is worthwhile.
void SendTo(VideoPlayer& p, AVCodecContext* codec, const AVPacket* packet, bool& pending,
            bool& done) {
    const int r = avcodec_send_packet(codec, packet);
    if (r >= 0 || r == AVERROR(EAGAIN)) {
        pending = true;
        return;
    }
    // A decoder that refuses to drain, or has already been drained, will give nothing more.
    if (packet == nullptr || r == AVERROR_EOF) {
        done = true;
        return;
    }
    ++p.failuresInARow;
    // A decode error can still leave frames behind it.
    pending = true;
}

}  // namespace

// Finds the largest centred rectangle with the picture's shown proportions. 1280x720 with square
// pixels is wider than the panel's 4:3, so it takes the full 640 width and 720 * 640 / 1280 = 360
// rows, starting at y = 60.
PanelRect FitToPanel(int width, int height, double pixelAspect) {
    if (width <= 0 || height <= 0) return {};
    // Written as a negated test so that NaN also falls back to square pixels.
    if (!(pixelAspect > 0.0) || pixelAspect > 1000.0 || pixelAspect < 0.001) pixelAspect = 1.0;
    const double shownWidth = width * pixelAspect;
    int w = kPanelWidth;
    int h = kPanelHeight;
    // Compares the two aspect ratios by cross-multiplying. The clamps below keep at least one
    // pixel when an extremely flat or narrow picture would round to 0.
    if (shownWidth * kPanelHeight >= static_cast<double>(height) * kPanelWidth) {
        h = std::clamp(RoundHalfEven(height * kPanelWidth / shownWidth), 1, kPanelHeight);
    } else {
        w = std::clamp(RoundHalfEven(shownWidth * kPanelHeight / height), 1, kPanelWidth);
    }
    return {(kPanelWidth - w) / 2, (kPanelHeight - h) / 2, w, h};
}

std::optional<VideoPlayer> OpenVideo(const std::filesystem::path& path,
                                     std::optional<AudioOutputFormat> audio) {
    // Errors of the intro are absorbed, never reported: keep FFmpeg's own log quiet too.
    av_log_set_level(AV_LOG_QUIET);

    VideoPlayer p;
    AVFormatContext* raw = nullptr;
    // On failure FFmpeg leaves nothing to free, so ownership passes to p.format only after
    // success.
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    p.format.reset(raw);
    if (avformat_find_stream_info(p.format.get(), nullptr) < 0) return std::nullopt;

    p.videoStream = av_find_best_stream(p.format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (p.videoStream < 0) return std::nullopt;
    AVStream* vs = p.format->streams[p.videoStream];
    p.videoCodec = OpenDecoder(vs);
    if (!p.videoCodec) return std::nullopt;
    p.videoTimeBase = Seconds(vs->time_base);

    const AVRational rate = av_guess_frame_rate(p.format.get(), vs, nullptr);
    p.frameDuration = rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : kFallbackFrameDuration;
    // Over 10 seconds means fewer than one frame in ten seconds: a rate of 1/20 would hold each
    // picture for 20.
    if (!(p.frameDuration > 0.0) || p.frameDuration > 10.0) {
        p.frameDuration = kFallbackFrameDuration;
    }
    const AVRational sar = av_guess_sample_aspect_ratio(p.format.get(), vs, nullptr);
    if (sar.num > 0 && sar.den > 0) p.pixelAspect = av_q2d(sar);
    // The container's start time is in units of AV_TIME_BASE, microseconds: 500000 becomes 0.5.
    // FrameTime subtracts it, so films that start late still begin near 0.
    if (p.format->start_time != AV_NOPTS_VALUE && p.format->start_time > 0) {
        p.startTime = static_cast<double>(p.format->start_time) / AV_TIME_BASE;
    }

    if (audio && audio->sampleRate > 0 && audio->channels > 0) {
        // Passing the video stream makes FFmpeg prefer sound that belongs to the same programme.
        p.audioStream =
            av_find_best_stream(p.format.get(), AVMEDIA_TYPE_AUDIO, -1, p.videoStream, nullptr, 0);
        if (p.audioStream >= 0) {
            AVStream* as = p.format->streams[p.audioStream];
            p.audioCodec = OpenDecoder(as);
            p.audioTimeBase = Seconds(as->time_base);
            p.audioFormat = *audio;
        }
        if (!p.audioCodec) p.audioStream = -1;  // undecodable sound: play silently
    }

    p.frame.reset(av_frame_alloc());
    p.audioFrame.reset(av_frame_alloc());
    p.packet.reset(av_packet_alloc());
    if (!p.frame || !p.audioFrame || !p.packet) return std::nullopt;
    p.panel.assign(static_cast<size_t>(kPanelWidth) * kPanelHeight, 0);
    // Without a sound decoder its side counts as finished from the start, which keeps DecodeNext
    // from ever using the null audioCodec.
    p.audioDone = !p.audioCodec;
    return p;
}

DecodeResult DecodeNext(VideoPlayer& p) {
    // The limit counts passes of the loop, including those that read no packet.
    for (int packets = 0; packets < kMaxPacketsPerCall; ++packets) {
        if (p.videoPending && !p.videoDone &&
            ReceiveFrom(p, p.videoCodec.get(), p.frame.get(), p.videoPending, p.videoDone) ==
                Received::kFrame) {
            p.failuresInARow = 0;
            // With no timestamp the first picture gets 0, and a later one follows its predecessor:
            // 1.00 plus 0.04 gives 1.04.
            p.videoTime = FrameTime(*p.frame, p.videoTimeBase, p.startTime,
                                    p.hasVideoTime ? p.videoTime + p.frameDuration : 0.0);
            p.hasVideoTime = true;
            ++p.framesDecoded;
            return DecodeResult::kVideoFrame;
        }
        if (p.audioPending && !p.audioDone &&
            ReceiveFrom(p, p.audioCodec.get(), p.audioFrame.get(), p.audioPending, p.audioDone) ==
                Received::kFrame) {
            if (ResampleAudio(p)) {
                p.failuresInARow = 0;
                return DecodeResult::kAudio;
            }
            // The frame gave no sound, but the decoder may hold another, so it is asked again
            // before more input is read.
            continue;
        }
        // Both decoders share this count. A picture or resampled sound sets it back to 0, so a
        // file damaged in places plays on.
        if (p.failuresInARow >= kMaxFailuresInARow) break;
        if (p.demuxDone) {
            if ((p.videoPending && !p.videoDone) || (p.audioPending && !p.audioDone)) continue;
            break;
        }

        if (av_read_frame(p.format.get(), p.packet.get()) < 0) {
            // The end of the file, or as far as a damaged file can be read: drain the decoders.
            p.demuxDone = true;
            SendTo(p, p.videoCodec.get(), nullptr, p.videoPending, p.videoDone);
            if (!p.audioDone) SendTo(p, p.audioCodec.get(), nullptr, p.audioPending, p.audioDone);
            continue;
        }
        if (p.packet->stream_index == p.videoStream && !p.videoDone) {
            SendTo(p, p.videoCodec.get(), p.packet.get(), p.videoPending, p.videoDone);
        } else if (p.packet->stream_index == p.audioStream && !p.audioDone) {
            SendTo(p, p.audioCodec.get(), p.packet.get(), p.audioPending, p.audioDone);
        }
        // Each packet read must be released before the next read, also when it belongs to a stream
        // that is skipped.
        av_packet_unref(p.packet.get());
    }
    // Makes the end final: with these flags set, every later call returns kEnd without reading
    // again.
    p.videoDone = true;
    p.audioDone = true;
    p.demuxDone = true;
    p.videoPending = p.audioPending = false;
    return DecodeResult::kEnd;
}

bool DecodeNextVideoFrame(VideoPlayer& p) {
    // Each call either returns or consumes input, so this ends with the file.
    for (;;) {
        switch (DecodeNext(p)) {
            case DecodeResult::kVideoFrame:
                return true;
            case DecodeResult::kEnd:
                return false;
            case DecodeResult::kAudio:
                break;
        }
    }
}

bool ConvertPicture(VideoPlayer& p) {
    const AVFrame& f = *p.frame;
    // A frame has no data before the first picture is decoded. PrepareScaler must succeed before
    // pictureRect is used, as it sets the rectangle to match the scaler.
    if (f.data[0] == nullptr || !PrepareScaler(p, f)) return false;
    const PanelRect& r = p.pictureRect;
    const ImageView picture =
        ImageView(p.panel, kPanelWidth, kPanelHeight).Sub(r.x, r.y, r.width, r.height);
    // The scaler writes straight into the panel, starting at the rectangle's first pixel. RGB565
    // is a packed format, so the other three planes stay null.
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(picture.Row(0).data()), nullptr, nullptr,
                       nullptr};
    // The view counts its stride in pixels and sws_scale wants bytes: 640 pixels are 1280 bytes.
    const int dstStride[4] = {picture.Stride() * static_cast<int>(sizeof(uint16_t)), 0, 0, 0};
    const int rows = sws_scale(p.scaler.get(), f.data, f.linesize, 0, f.height, dst, dstStride);
    return rows > 0;
}

}  // namespace vumo
