/*
 * Checks the video player on small generated AVI files: where the picture lands in the panel, the
 * order and times of frames, the resampled sound, and what happens with damaged or unusable files.
 * Each playing test opens a file and asks for the next result until the end is reported; the panel
 * is looked at only after ConvertPicture has filled it. The expected values follow from the
 * videos' 20 frames at 10 per second and their blue and red halves.
 */
#include "app/intro/video_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <tuple>

#include "tests/intro/test_videos.h"

namespace vumo {
namespace {

using test::TestVideo;
using test::TestVideoPath;

struct Rgb {
    int r, g, b;  // 5, 6, 5 bits
};

// Rows of kPanelWidth pixels follow each other. The index is not checked, so x and y must lie
// inside the panel.
Rgb PanelPixel(const VideoPlayer& p, int x, int y) {
    const uint16_t v = p.panel[static_cast<size_t>(y) * kPanelWidth + x];
    return {v >> 11, (v >> 5) & 63, v & 31};
}

// The colour checks leave some room because lossy codecs shift colours slightly. IsBlack leaves
// none, since the bars are not part of the coded picture.
bool IsBlue(Rgb c) {
    return c.r <= 3 && c.g <= 6 && c.b >= 27;
}
bool IsRed(Rgb c) {
    return c.r >= 27 && c.g <= 6 && c.b <= 3;
}
bool IsBlack(Rgb c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}

TEST(FitToPanel, KeepsAspectAndCentres) {
    struct Case {
        int w, h;
        double aspect;
        PanelRect want;
    };
    // The aspect is a pixel's width over its height. 320x240 at 0.5 looks like 160x240, grows by 2
    // to 320x480 and starts at x = (640 - 320) / 2 = 160. 1x1000 would be 0.48 pixels wide, is
    // held at 1 and starts at 639 / 2 = 319.
    const Case cases[] = {
        {640, 480, 1.0, {0, 0, 640, 480}},     // exact fit
        {160, 120, 1.0, {0, 0, 640, 480}},     // small pictures grow to fill the panel
        {320, 120, 1.0, {0, 120, 640, 240}},   // wide: bars above and below
        {100, 200, 1.0, {200, 0, 240, 480}},   // tall: bars left and right
        {320, 240, 0.5, {160, 0, 320, 480}},   // narrow pixels
        {1920, 1080, 1.0, {0, 60, 640, 360}},  // large pictures shrink
        {1, 1000, 1.0, {319, 0, 1, 480}},      // never narrower than one pixel
        {0, 120, 1.0, {0, 0, 0, 0}},           // no picture
    };
    for (const Case& c : cases) {
        const PanelRect r = FitToPanel(c.w, c.h, c.aspect);
        EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height),
                  std::tie(c.want.x, c.want.y, c.want.width, c.want.height))
            << c.w << "x" << c.h << " aspect " << c.aspect;
    }
}

class PlaysEveryCodec : public testing::TestWithParam<TestVideo> {};

TEST_P(PlaysEveryCodec, AllFramesInOrderWithThePictureFittedIntoThePanel) {
    std::optional<VideoPlayer> player = OpenVideo(TestVideoPath(GetParam()));
    ASSERT_TRUE(player.has_value());

    int frames = 0;
    // Starts below zero so that the first frame, at time 0, also counts as later than the one
    // before.
    double lastTime = -1.0;
    while (DecodeNextVideoFrame(*player)) {
        // The tolerance is about a tenth of a frame's length, so a dropped or repeated frame fails
        // here at once.
        EXPECT_NEAR(player->videoTime, frames * 0.1, 0.011) << "frame " << frames;
        EXPECT_GT(player->videoTime, lastTime);
        lastTime = player->videoTime;
        ASSERT_TRUE(ConvertPicture(*player));
        ++frames;
        // The scale is min(640 / 320, 480 / 120) = 2. The probes at rows 119 and 360 hit the bar
        // rows that touch the picture, so a shift by a single row shows.
        if (frames == 1 || frames == test::kTestVideoFrames) {
            // 320x120 fills 640x240 at rows 120-359: left half blue, right half red.
            EXPECT_TRUE(IsBlue(PanelPixel(*player, 160, 240)));
            EXPECT_TRUE(IsBlue(PanelPixel(*player, 2, 122)));
            EXPECT_TRUE(IsRed(PanelPixel(*player, 480, 240)));
            EXPECT_TRUE(IsRed(PanelPixel(*player, 637, 357)));
            EXPECT_TRUE(IsBlack(PanelPixel(*player, 320, 60)));
            EXPECT_TRUE(IsBlack(PanelPixel(*player, 320, 119)));
            EXPECT_TRUE(IsBlack(PanelPixel(*player, 320, 360)));
            EXPECT_TRUE(IsBlack(PanelPixel(*player, 0, 479)));
        }
    }
    EXPECT_EQ(frames, test::kTestVideoFrames);
    // The end stays the end.
    EXPECT_FALSE(DecodeNextVideoFrame(*player));
    EXPECT_EQ(DecodeNext(*player), DecodeResult::kEnd);
}

// Only intact two-second videos belong here, because the test counts exactly 20 frames.
INSTANTIATE_TEST_SUITE_P(Codecs, PlaysEveryCodec,
                         testing::Values(TestVideo::kCinepakWithSound, TestVideo::kMsVideo1,
                                         TestVideo::kMjpeg, TestVideo::kPalettized),
                         [](const auto& info) { return test::TestVideoName(info.param); });

// The source is mono at 22050 Hz, so both the rate and the channel count have to be converted.
TEST(VideoPlayer, SoundIsResampledToTheRequestedFormatAlongsideThePicture) {
    std::optional<VideoPlayer> player =
        OpenVideo(TestVideoPath(TestVideo::kCinepakWithSound), AudioOutputFormat{44100, 2});
    ASSERT_TRUE(player.has_value());
    ASSERT_NE(player->audioCodec, nullptr);

    int frames = 0;
    size_t values = 0;
    double nextAudioTime = 0.0;
    double peak = 0.0;
    for (;;) {
        const DecodeResult r = DecodeNext(*player);
        if (r == DecodeResult::kEnd) break;
        if (r == DecodeResult::kVideoFrame) {
            ++frames;
            continue;
        }
        const std::span<const int16_t> sound = DecodedAudio(*player);
        ASSERT_EQ(sound.size() % 2, 0u);
        // Chunks follow each other without gaps or overlaps.
        EXPECT_NEAR(player->audioTime, nextAudioTime, 0.002);
        // The span counts single values, two per moment in time: 2048 values last 1024 / 44100 =
        // 0.023 seconds.
        nextAudioTime = player->audioTime + static_cast<double>(sound.size() / 2) / 44100;
        for (size_t i = 0; i < sound.size(); i += 2) {
            EXPECT_EQ(sound[i], sound[i + 1]) << "mono goes to both channels alike";
            peak = std::max(peak, std::abs(static_cast<double>(sound[i])));
        }
        values += sound.size();
    }
    EXPECT_EQ(frames, test::kTestVideoFrames);
    // Two seconds of stereo at 44100 Hz, give or take what the resampler holds back.
    EXPECT_NEAR(static_cast<double>(values) / 2, 2.0 * 44100, 200.0);
    EXPECT_GT(peak, 1000.0) << "the sine tone is audible";
}

TEST(VideoPlayer, WithoutAnAudioFormatTheSoundIsSkipped) {
    std::optional<VideoPlayer> player = OpenVideo(TestVideoPath(TestVideo::kCinepakWithSound));
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player->audioCodec, nullptr);
    int frames = 0;
    // Each pass is one frame, since with the sound skipped nothing but video frames may come
    // before the end.
    for (DecodeResult r; (r = DecodeNext(*player)) != DecodeResult::kEnd; ++frames) {
        ASSERT_EQ(r, DecodeResult::kVideoFrame);
    }
    EXPECT_EQ(frames, test::kTestVideoFrames);
}

TEST(VideoPlayer, DamagedFilesPlayWhatTheyCanAndEnd) {
    for (TestVideo video : {TestVideo::kTruncated, TestVideo::kCorrupt}) {
        SCOPED_TRACE(test::TestVideoName(video));
        std::optional<VideoPlayer> player =
            OpenVideo(TestVideoPath(video), AudioOutputFormat{44100, 2});
        ASSERT_TRUE(player.has_value());
        int frames = 0;
        int results = 0;
        for (; DecodeNext(*player) != DecodeResult::kEnd; ++results) {
            // Turns an endless loop on damaged data into a failure instead of a hanging test.
            ASSERT_LT(results, 10000) << "a damaged file must end";
            // A result may also be sound, so the player's own counter tells whether a new picture
            // is there to convert.
            if (player->hasVideoTime && player->framesDecoded > frames) {
                frames = static_cast<int>(player->framesDecoded);
                ConvertPicture(*player);  // whatever it decoded, scaling it must not crash
            }
        }
        EXPECT_GT(frames, 0) << "the undamaged start plays";
        EXPECT_LE(frames, test::kTestVideoFrames);
    }
}

TEST(VideoPlayer, UnopenableFilesGiveNothing) {
    const std::filesystem::path dir = testing::TempDir();
    const std::filesystem::path text = dir / "not_a_video.avi";
    std::ofstream(text) << "This is plain text, not a RIFF file.\n";
    const std::filesystem::path soundOnly = dir / "soundOnly.wav";
    {
        // A RIFF file with no picture in it: a few silent 16-bit samples.
        std::ofstream out(soundOnly, std::ios::binary);
        // The literal is split before "data" because a hex escape takes in all hex digits that
        // follow, and d and a are such digits.
        const char header[] =
            "RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00"
            "\x88\x58\x01\x00\x02\x00\x10\x00"
            "data\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00";
        // The size comes from the array, less the closing zero; strlen would stop at the first
        // zero byte inside.
        out.write(header, sizeof header - 1);
    }
    for (const std::filesystem::path& path :
         {TestVideoPath(TestVideo::kEmpty), text, soundOnly, dir / "missing.avi"}) {
        EXPECT_FALSE(OpenVideo(path).has_value()) << path;
    }
}

}  // namespace
}  // namespace vumo
