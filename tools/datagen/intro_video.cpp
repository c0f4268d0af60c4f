/*
 * Renders the intro film, in which the pieces of a solved puzzle fly into place on a turning board
 * and a title fades in, and encodes it as an AVI with MPEG-4 video and PCM sound. MakeFlyers fixes
 * the path and landing time of each piece once; PlaceFlyers and SoundTrack both read them, which
 * keeps picture and sound in step. Each frame is rendered in RGB565, cropped, scaled, blended with
 * the title and passed to Encoder with its slice of the samples. Encoder writes the file header on
 * construction, so the frames go in between that and Finish. The random numbers come from fixed
 * seeds.
 */
#include "intro_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "model/errors.h"
#include "model/numeric.h"
#include "panel.h"
#include "render/frame.h"
#include "render/raster.h"
#include "render/screen_layout.h"
#include "rng.h"
#include "sky.h"
#include "solved_puzzle.h"

namespace vumo::datagen {
namespace {

constexpr int kSampleRate = 22050;
// An integer division: kVideoFps has to divide 22050 for sound and picture to last equally long. A
// rate of 25 would give 882 samples, while 24 would drop 0.75 of a sample every frame.
constexpr int kSamplesPerFrame = kSampleRate / kVideoFps;
constexpr double kSeconds = static_cast<double>(kVideoFrames) / kVideoFps;
constexpr double kTitleStart = 5.0;
constexpr double kFlight = 1.5;  // seconds a piece takes from the sky to its cavity

// The part of the view window the film shows, 520x390 pixels round the board, scaled to 640x480.
constexpr int kCropLeft = 360;
constexpr int kCropTop = 250;
constexpr int kCropWidth = 520;
constexpr int kCropHeight = 390;

const char* kFilmPuzzle = "Burg";

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
// 0 up to a, 1 from b on, with a level start and end between them; a and b must differ. A quarter
// of the way gives 0.0625 * 2.5 = 0.156, half way gives 0.5.
double SmoothStep(double a, double b, double t) {
    const double x = Clamp01((t - a) / (b - a));
    return x * x * (3 - 2 * x);
}

// FFmpeg reports errors as negative numbers; zero and positive results pass.
void Check(int result, const char* what) {
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw VumoError(std::string(what) + ": " + text);
    }
}

// FFmpeg's free functions take the address of a pointer and set it to null, so the deleters hand
// them their own copy.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
// The file has to be closed while the context that holds pb still exists. pb is null when
// construction failed before the file was opened.
struct FormatFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

// One piece of the puzzle on its way into its cavity.
struct Flyer {
    // These pointers lead into the scene, which has to outlive the flyers.
    std::vector<const TDreieck*> triangles;  // at their place in the solved puzzle
    // The mean of all triangle corners, the point the piece turns about. A corner shared by
    // several triangles counts once for each.
    double centre[3] = {0, 0, 0};
    double land = 0;             // second at which it arrives
    double from[3] = {0, 0, 0};  // where it starts, relative to its place
    int spin[3] = {0, 0, 0};     // whole degrees it turns on the way
};

std::vector<Flyer> MakeFlyers(const Scene& scene) {
    std::vector<const TStein*> stones;
    for (const TStein* s = scene.pieces; s; s = s->next) stones.push_back(s);
    std::reverse(stones.begin(), stones.end());  // file order
    // The fixed seed gives the same flights on every run. The pieces share one sequence, so an
    // extra draw for one piece changes all that follow it.
    Rng rng(0x464C59);
    std::vector<Flyer> flyers;
    for (size_t n = 0; n < stones.size(); ++n) {
        Flyer f;
        double sum[3] = {0, 0, 0};
        int corners = 0;
        for (const TWuerfel* c = stones[n]->cubes; c; c = c->next) {
            for (const TWSeite& side : c->faces) {
                for (const TDreieck* t = side.triangles; t; t = t->next) {
                    f.triangles.push_back(t);
                    for (const TVektor* p : {&t->p1, &t->p2, &t->p3}) {
                        sum[0] += p->x;
                        sum[1] += p->y;
                        sum[2] += p->z;
                        ++corners;
                    }
                }
            }
        }
        for (int a = 0; a < 3; ++a) f.centre[a] = corners ? sum[a] / corners : 0;
        // Landings come at 1.3, 2.1, 2.9 seconds and so on. As a flight takes 1.5 seconds, the
        // first piece is already on its way at time 0, and neighbouring flights overlap.
        f.land = 1.3 + 0.8 * static_cast<double>(n);
        // Successive pieces come from opposite sides along x and spin in opposite senses about z.
        const int side = n % 2 == 0 ? 1 : -1;
        f.from[0] = side * rng.Range(160, 260);
        f.from[1] = rng.Range(300, 420);
        f.from[2] = rng.Range(-200, 60);
        f.spin[0] = static_cast<int>(rng.Below(3) + 1) * 90;
        f.spin[1] = 0;
        f.spin[2] = side * 180;
        flyers.push_back(std::move(f));
    }
    return flyers;
}

// The pieces as they stand at time t, turned and moved about their centres.
void PlaceFlyers(const std::vector<Flyer>& flyers, double t, const TrigTables& trig,
                 std::vector<TDreieck>& out) {
    out.clear();
    for (const Flyer& f : flyers) {
        // Progress of the flight, 0 to 1. A piece that has not set off is left out altogether; one
        // that has landed keeps s = 1 and goes on being drawn.
        const double s = Clamp01((t - (f.land - kFlight)) / kFlight);
        if (s <= 0) continue;
        // What is left of the turn and the offset. Half way it is 0.125, so a spin of 180 is down
        // to 22 degrees (22.5 rounded to even); at landing it is exactly 0, so any spin ends at
        // the solved position.
        const double rest = (1 - s) * (1 - s) * (1 - s);  // eases out as it lands
        const TMatrix turn =
            BuildMatrix(trig, RoundHalfEven(f.spin[0] * rest), RoundHalfEven(f.spin[1] * rest),
                        RoundHalfEven(f.spin[2] * rest), 1, 1, 1, 0, 0, 0);
        // Turns about the piece's centre: the centre is taken off first and put back with the
        // remaining offset. Rounding waits until the end, so its error does not pass through the
        // turn.
        auto point = [&](const TVektor& p) {
            double x = p.x - f.centre[0], y = p.y - f.centre[1], z = p.z - f.centre[2];
            ApplyAsPoint(turn, x, y, z);
            return TVektor{RoundHalfEven(x + f.centre[0] + f.from[0] * rest),
                           RoundHalfEven(y + f.centre[1] + f.from[1] * rest),
                           RoundHalfEven(z + f.centre[2] + f.from[2] * rest)};
        };
        // Normals get the turn but no shift, since they are directions; left as they were, they
        // would no longer match the turned faces.
        auto direction = [&](const TVektor& n) {
            double x = n.x, y = n.y, z = n.z;
            ApplyAsDirection(turn, x, y, z);
            return TVektor{RoundHalfEven(x), RoundHalfEven(y), RoundHalfEven(z)};
        };
        for (const TDreieck* src : f.triangles) {
            TDreieck t2 = *src;
            // The copy would otherwise still link to the next triangle of the solved scene.
            t2.next = nullptr;
            t2.p1 = point(src->p1);
            t2.p2 = point(src->p2);
            t2.p3 = point(src->p3);
            t2.normal1 = direction(src->normal1);
            t2.normal2 = direction(src->normal2);
            t2.normal3 = direction(src->normal3);
            t2.faceNormal = direction(src->faceNormal);
            out.push_back(t2);
        }
    }
}

// The sound track: a soft pad, a rush of air for every flying piece, a chime as it lands and a
// chord under the title. Mono, 16 bits.
std::vector<int16_t> SoundTrack(const std::vector<Flyer>& flyers) {
    // Exactly the samples that kVideoFrames calls of Encoder::Add consume.
    const int total = kVideoFrames * kSamplesPerFrame;
    std::vector<double> mix(total, 0.0);
    const double tau = 2 * std::numbers::pi;
    const double pad[] = {110.0, 130.81, 164.81, 220.0, 329.63};
    for (int n = 0; n < total; ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        const double swell = SmoothStep(0, 1.5, t) * (1 - SmoothStep(kSeconds - 1.0, kSeconds, t));
        double v = 0;
        for (size_t p = 0; p < std::size(pad); ++p) {
            // Each voice swells at its own slow rate, 0.2 to 0.48 times a second, between 0.7 and
            // 1.3 of its level, so that the pad does not sound static.
            const double wobble = 1 + 0.3 * std::sin(tau * (0.2 + 0.07 * p) * t);
            v += std::sin(tau * pad[p] * t) * 0.035 * wobble;
        }
        mix[n] += v * swell;
    }
    const double notes[] = {523.25, 587.33, 659.25, 783.99, 880.0, 1046.5};
    Rng noise(0x57494E44);
    for (size_t f = 0; f < flyers.size(); ++f) {
        const double land = flyers[f].land;
        double low = 0;
        for (int n = 0; n < total; ++n) {
            const double t = static_cast<double>(n) / kSampleRate;
            // Drawn for every sample, even outside the flight, so each piece uses up the same
            // count of numbers and changing one landing time leaves the noise of the others as it
            // is.
            const double white = noise.Range(-1, 1);
            const double s = Clamp01((t - (land - kFlight)) / kFlight);
            if (s > 0 && t < land) {
                // A low-pass filter: low moves towards the noise by 2% of the gap at the start and
                // 27% at the end. Its state carries over from sample to sample and starts at 0 for
                // each piece.
                low += (white - low) * (0.02 + 0.25 * s * s);  // brighter as it comes closer
                mix[n] += low * 0.5 * s * s;
            }
            if (t >= land) {
                const double d = t - land;
                // The notes start over after six pieces.
                const double note = notes[f % std::size(notes)];
                mix[n] += std::exp(-d * 5) * 0.22 *
                          (std::sin(tau * note * d) + 0.3 * std::sin(tau * 2 * note * d));
                // A 70 Hz thump under the chime that dies much faster: after 0.1 seconds it is
                // down to 6%, the chime only to 61%.
                mix[n] += std::exp(-d * 28) * 0.35 * std::sin(tau * 70 * d);
            }
        }
    }
    const double chord[] = {440.0, 554.37, 659.25, 880.0};
    for (size_t c = 0; c < std::size(chord); ++c) {
        // The notes of the chord enter one after the other, at 5.0, 5.12, 5.24 and 5.36 seconds.
        const double start = kTitleStart + 0.12 * static_cast<double>(c);
        for (int n = 0; n < total; ++n) {
            const double d = static_cast<double>(n) / kSampleRate - start;
            if (d < 0) continue;
            mix[n] += std::exp(-d * 1.2) * 0.12 *
                      (std::sin(tau * chord[c] * d) + 0.25 * std::sin(tau * 3 * chord[c] * d));
        }
    }
    std::vector<int16_t> samples(total);
    for (int n = 0; n < total; ++n) {
        // The result stays between -1 and 1 however loud the mix, so the product below fits 16
        // bits: a mix of 1 gives 15000, a mix of 3 gives 22500.
        const double soft = mix[n] / (1 + std::abs(mix[n]));  // a gentle limiter
        samples[n] = static_cast<int16_t>(RoundHalfEven(soft * 30000));
    }
    return samples;
}

// Owns the output file, both codecs and the buffers that are reused for each frame. Add is called
// with rising indexes from 0, then Finish once; destroying the object frees everything but writes
// no trailer.
class Encoder {
  public:
    explicit Encoder(const std::string& path) {
        AVFormatContext* raw = nullptr;
        Check(avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str()), "avi muxer");
        format_.reset(raw);
        // Together with the codecs' bit-exact flags this asks FFmpeg to leave out data that varies
        // between builds or runs.
        format_->flags |= AVFMT_FLAG_BITEXACT;

        const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!vc || !ac) throw VumoError("FFmpeg has no MPEG-4 or PCM encoder");
        video_.reset(avcodec_alloc_context3(vc));
        video_->width = kVideoWidth;
        video_->height = kVideoHeight;
        video_->time_base = AVRational{1, kVideoFps};
        video_->framerate = AVRational{kVideoFps, 1};
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->bit_rate = 1'600'000;
        video_->gop_size = kVideoFps;
        // Without B-frames the packets leave the encoder in picture order.
        video_->max_b_frames = 0;
        video_->flags |= AV_CODEC_FLAG_BITEXACT;
        // Has to be set before avcodec_open2, which then puts the codec's header into its context;
        // the parameters copied after opening carry it to the stream.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(video_.get(), vc, nullptr), "MPEG-4 encoder");
        videoStream_ = avformat_new_stream(format_.get(), nullptr);
        if (!videoStream_) throw VumoError("cannot add the video stream");
        Check(avcodec_parameters_from_context(videoStream_->codecpar, video_.get()),
              "video stream");
        videoStream_->time_base = video_->time_base;

        audio_.reset(avcodec_alloc_context3(ac));
        audio_->sample_fmt = AV_SAMPLE_FMT_S16;
        audio_->sample_rate = kSampleRate;
        av_channel_layout_default(&audio_->ch_layout, 1);
        audio_->time_base = AVRational{1, kSampleRate};
        audio_->flags |= AV_CODEC_FLAG_BITEXACT;
        Check(avcodec_open2(audio_.get(), ac, nullptr), "PCM encoder");
        audioStream_ = avformat_new_stream(format_.get(), nullptr);
        if (!audioStream_) throw VumoError("cannot add the audio stream");
        Check(avcodec_parameters_from_context(audioStream_->codecpar, audio_.get()),
              "audio stream");
        audioStream_->time_base = audio_->time_base;

        // The header describes the streams, so both must be complete by now. Writing it may change
        // their time bases, which is why Send rescales every packet.
        Check(avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE), path.c_str());
        Check(avformat_write_header(format_.get(), nullptr), "avi header");

        picture_.reset(av_frame_alloc());
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = kVideoWidth;
        picture_->height = kVideoHeight;
        Check(av_frame_get_buffer(picture_.get(), 0), "video frame");
        sound_.reset(av_frame_alloc());
        sound_->format = AV_SAMPLE_FMT_S16;
        sound_->sample_rate = kSampleRate;
        av_channel_layout_default(&sound_->ch_layout, 1);
        // PCM has no frame size of its own, so one sound frame can last exactly as long as one
        // picture.
        sound_->nb_samples = kSamplesPerFrame;
        Check(av_frame_get_buffer(sound_.get(), 0), "audio frame");
        packet_.reset(av_packet_alloc());
        toYuv_.reset(sws_getContext(kVideoWidth, kVideoHeight, AV_PIX_FMT_RGB24, kVideoWidth,
                                    kVideoHeight, AV_PIX_FMT_YUV420P,
                                    SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        if (!toYuv_) throw VumoError("cannot convert to YUV");
    }

    // One picture (640x480 RGB24) with its share of the sound track.
    void Add(const std::vector<uint8_t>& rgb, const int16_t* samples, int64_t index) {
        // The encoder may still hold a reference to the previous picture; in that case this gives
        // the frame a buffer of its own before it is overwritten.
        Check(av_frame_make_writable(picture_.get()), "video frame");
        const uint8_t* src[1] = {rgb.data()};
        const int stride[1] = {kVideoWidth * 3};
        sws_scale(toYuv_.get(), src, stride, 0, kVideoHeight, picture_->data, picture_->linesize);
        picture_->pts = index;
        Send(video_.get(), videoStream_, picture_.get());

        Check(av_frame_make_writable(sound_.get()), "audio frame");
        // samples must point to at least kSamplesPerFrame values; with one channel they all go
        // into the first plane.
        std::copy(samples, samples + kSamplesPerFrame, reinterpret_cast<int16_t*>(sound_->data[0]));
        // Counted in samples, as the audio time base is 1/kSampleRate: the sound for picture 3
        // starts at 3 * kSamplesPerFrame.
        sound_->pts = index * kSamplesPerFrame;
        Send(audio_.get(), audioStream_, sound_.get());
    }

    // A null frame makes a codec give up the packets it still holds; they have to be written
    // before the trailer closes the file.
    void Finish() {
        Send(video_.get(), videoStream_, nullptr);
        Send(audio_.get(), audioStream_, nullptr);
        Check(av_write_trailer(format_.get()), "avi trailer");
    }

  private:
    // A frame can yield no packet, one or several, so packets are fetched until the codec asks for
    // more input (EAGAIN) or is drained (EOF).
    void Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        Check(avcodec_send_frame(codec, frame), "encoding");
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet_.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            Check(got, "encoding");
            av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // The muxer orders the packets of both streams by time. It takes over the packet's
            // data and leaves packet_ blank, ready for the next one.
            Check(av_interleaved_write_frame(format_.get(), packet_.get()), "writing the film");
        }
    }

    // Declared first and so destroyed last. The two stream pointers below belong to it and are
    // freed with it.
    std::unique_ptr<AVFormatContext, FormatFree> format_;
    std::unique_ptr<AVCodecContext, CodecFree> video_;
    std::unique_ptr<AVCodecContext, CodecFree> audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    std::unique_ptr<AVFrame, FrameFree> picture_;
    std::unique_ptr<AVFrame, FrameFree> sound_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<SwsContext, SwsFree> toYuv_;
};

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 255 and 16
// becomes 132, where a plain shift would stop at 248.
uint8_t Widen5(unsigned v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
uint8_t Widen6(unsigned v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace

void WriteIntroVideo(const std::string& path, const std::vector<PuzzleDef>& puzzles,
                     vumo::Fonts& fonts) {
    const TrigTables& trig = StandardTrigTables();
    const std::unique_ptr<SolvedPuzzle> solved = LoadSolvedPuzzle(puzzles, kFilmPuzzle, trig);
    const Scene& scene = solved->scene;
    const std::vector<Flyer> flyers = MakeFlyers(scene);
    const std::vector<int16_t> sound = SoundTrack(flyers);

    const std::vector<uint16_t> sky = ToRgb565(MakeSky(kSkySize, kSkySize, kSkySeed));
    std::vector<uint16_t> pixels(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
    const ImageView buffer(pixels, kBufferWidth, kBufferHeight);
    Renderer renderer;
    const FrameTargets targets{buffer, ConstImageView(sky, kSkySize, kSkySize), std::nullopt};

    // The title, drawn once and laid over the last seconds.
    const Font titleFont(fonts, "DejaVuSans-Bold.ttf", 92);
    const Font subtitleFont(fonts, "DejaVuSans.ttf", 22);
    const TextMask title = RenderText(titleFont, "Vumo");
    const TextMask halo = Blur(title, 9);
    const TextMask subtitle = RenderText(subtitleFont, "a puzzle of cubes");
    Picture titleLayer(kVideoWidth, kVideoHeight);  // colour premultiplied by its coverage
    std::vector<double> titleCover(static_cast<size_t>(kVideoWidth) * kVideoHeight, 0.0);
    // Paints a mask over what the layer already holds: two covers of 0.5 add up to 0.75. Pixels
    // outside the picture are dropped, which the halo needs, as its top row lies at -11.
    auto lay = [&](const TextMask& m, int x0, int y0, Colour c, double strength) {
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                const int px = x0 + x, py = y0 + y;
                if (px < 0 || py < 0 || px >= kVideoWidth || py >= kVideoHeight) continue;
                const double a = m.At(x, y) * strength;
                double& cover = titleCover[static_cast<size_t>(py) * kVideoWidth + px];
                Colour& layer = titleLayer.At(px, py);
                layer = layer * (1 - a) + c * a;
                cover = cover + (1 - cover) * a;
            }
        }
    };
    const int titleX = (kVideoWidth - title.width) / 2;
    const int titleY = 16;
    // The halo goes in first so that the title is painted over it.
    lay(halo, titleX - 27, titleY - 27, Rgb(120, 70, 255), 0.85);
    lay(title, titleX, titleY, Rgb(235, 245, 255), 1.0);
    lay(subtitle, (kVideoWidth - subtitle.width) / 2, titleY + title.height, Rgb(190, 200, 235),
        1.0);

    std::unique_ptr<SwsContext, SwsFree> scale(sws_getContext(
        kCropWidth, kCropHeight, AV_PIX_FMT_RGB24, kVideoWidth, kVideoHeight, AV_PIX_FMT_RGB24,
        SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!scale) throw VumoError("cannot scale the film");
    std::vector<uint8_t> crop(static_cast<size_t>(kCropWidth) * kCropHeight * 3);
    std::vector<uint8_t> rgb(static_cast<size_t>(kVideoWidth) * kVideoHeight * 3);

    Encoder encoder(path);
    std::vector<TDreieck> placed;
    placed.reserve(100000);
    for (int frame = 0; frame < kVideoFrames; ++frame) {
        // Taken from the frame number instead of being summed up, so no error builds up against
        // the sound.
        const double t = static_cast<double>(frame) / kVideoFps;
        PlaceFlyers(flyers, t, trig, placed);
        Scene view;  // the lists the renderer reads: the board, then the pieces in flight
        view.gridFaceList.assign(scene.gridFaceList.begin(),
                                 scene.gridFaceList.begin() + scene.gridFaceCount);
        // The pointers are collected only after PlaceFlyers has filled placed, and hold until its
        // next call; view is built anew for each frame.
        for (TDreieck& p : placed) view.gridFaceList.push_back(&p);
        view.gridFaceCount = static_cast<int32_t>(view.gridFaceList.size());
        ViewState state;
        // The board turns steadily in whole degrees from -50 towards 20, passing -15 half way
        // through the film.
        state.turnAngles = {0, RoundHalfEven(-50 + 70 * t / kSeconds), 0};
        state.boardOffset = {0, 45, 0};
        bool redraw = true;
        RenderFrame(renderer, view, trig, state, targets, redraw);

        for (int y = 0; y < kCropHeight; ++y) {
            for (int x = 0; x < kCropWidth; ++x) {
                const uint16_t w = buffer.At(kCropLeft + x, kCropTop + y);
                uint8_t* out = &crop[(static_cast<size_t>(y) * kCropWidth + x) * 3];
                out[0] = Widen5(w >> 11);
                out[1] = Widen6((w >> 5) & 63);
                out[2] = Widen5(w & 31);
            }
        }
        const uint8_t* src[1] = {crop.data()};
        const int srcStride[1] = {kCropWidth * 3};
        uint8_t* dst[1] = {rgb.data()};
        const int dstStride[1] = {kVideoWidth * 3};
        sws_scale(scale.get(), src, srcStride, 0, kCropHeight, dst, dstStride);

        const double titleAlpha = SmoothStep(kTitleStart, kTitleStart + 1.0, t);
        // The whole picture, title included, comes up from black in 0.6 seconds and goes back to
        // black over the last half second.
        const double light = SmoothStep(0, 0.6, t) * (1 - SmoothStep(kSeconds - 0.5, kSeconds, t));
        for (int y = 0; y < kVideoHeight; ++y) {
            for (int x = 0; x < kVideoWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kVideoWidth + x;
                const double a = titleCover[i] * titleAlpha;
                const Colour& c = titleLayer.At(x, y);
                const double channel[3] = {c.r, c.g, c.b};
                for (int ch = 0; ch < 3; ++ch) {
                    const double base = rgb[i * 3 + ch] / 255.0;
                    // The layer's colour already contains its cover, so it is scaled by titleAlpha
                    // alone, while the film behind gives way by a. With a white layer at cover 0.5
                    // and titleAlpha 1, a base of 0.2 gives 0.1 + 0.5 = 0.6.
                    const double v = (base * (1 - a) + channel[ch] * titleAlpha) * light;
                    rgb[i * 3 + ch] = static_cast<uint8_t>(RoundHalfEven(Clamp01(v) * 255));
                }
            }
        }
        encoder.Add(rgb, sound.data() + static_cast<size_t>(frame) * kSamplesPerFrame, frame);
    }
    encoder.Finish();
}

}  // namespace vumo::datagen
