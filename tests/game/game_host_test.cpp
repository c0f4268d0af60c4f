#include "game/game_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/sounds.h"

namespace vumo {
namespace {

// A platform whose sound output keeps every sample queued on it; opened in `opened`, or by the
// first OpenAudio when that is none.
class SoundSink final : public Platform {
  public:
    explicit SoundSink(std::optional<AudioFormat> opened) : output_(opened) {}

    std::vector<int16_t> queued;
    std::vector<AudioFormat> opens;  // the formats OpenAudio was asked for

    Result<void> Start() override { return {}; }
    bool HasMode(int32_t, int32_t, int32_t) override { return true; }
    Result<void> OpenScreen() override { return {}; }
    Event Poll() override { return {}; }
    void Present(std::span<const uint16_t>) override {}
    std::span<const uint16_t> Shown() const override { return {}; }
    bool OpenAudio(AudioFormat format) override {
        opens.push_back(format);
        if (output_) return *output_ == format;
        output_ = format;
        return true;
    }
    std::optional<AudioFormat> AudioOutput() const override { return output_; }
    void QueueAudio(std::span<const int16_t> samples) override {
        queued.insert(queued.end(), samples.begin(), samples.end());
    }
    double QueuedAudioSeconds() const override { return 0.0; }
    void ClearAudio() override { queued.clear(); }
    double Now() const override { return 0.0; }
    void Wait(double) override {}
    void ShowErrorBox(const std::string&) override {}

  private:
    std::optional<AudioFormat> output_;
};

// Sign changes a second in channel `channel` of interleaved samples: twice the pitch of a tone.
double CrossingsPerSecond(const std::vector<int16_t>& samples, AudioFormat format, int channel) {
    const size_t frames = samples.size() / static_cast<size_t>(format.channels);
    int crossings = 0;
    for (size_t f = 1; f < frames; ++f) {
        const int16_t before = samples[(f - 1) * format.channels + channel];
        const int16_t now = samples[f * format.channels + channel];
        crossings += (before < 0) != (now < 0);
    }
    return crossings * static_cast<double>(format.sampleRate) / static_cast<double>(frames);
}

// A game sound plays as long and as high on whatever output the platform has: the film's
// (44.1 kHz stereo, opened before the game) or the game's own, opened by the first sound.
TEST(PlatformHost, AGameSoundKeepsItsLengthAndPitchOnEveryOutput) {
    const AudioFormat own{kSoundRate, 1};
    struct Case {
        const char* what;
        std::optional<AudioFormat> opened;
        AudioFormat heard;
    };
    const Case cases[] = {
        {"the film's output", AudioFormat{44100, 2}, AudioFormat{44100, 2}},
        {"the film's rate in mono", AudioFormat{48000, 1}, AudioFormat{48000, 1}},
        {"no output yet: the game's own", std::nullopt, own},
    };
    for (const Sound sound : {Sound::kFitChime, Sound::kRefusalBuzz, Sound::kFanfare}) {
        const std::vector<int16_t> source = SoundSamples(sound);
        const double seconds = static_cast<double>(source.size()) / kSoundRate;
        const double pitch = CrossingsPerSecond(source, own, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", sound " +
                         std::to_string(static_cast<int>(sound)));
            SoundSink sink(c.opened);
            PlatformHost host(sink);
            host.Play(sound);
            EXPECT_EQ(sink.opens.size(), c.opened ? 0u : 1u) << "an open output is used as it is";
            ASSERT_EQ(sink.queued.size() % static_cast<size_t>(c.heard.channels), 0u);
            const double heard =
                static_cast<double>(sink.queued.size()) / c.heard.channels / c.heard.sampleRate;
            EXPECT_NEAR(heard, seconds, 2.0 / kSoundRate);
            for (int channel = 0; channel < c.heard.channels; ++channel) {
                EXPECT_NEAR(CrossingsPerSecond(sink.queued, c.heard, channel), pitch, pitch * 0.02);
            }
            if (c.heard == own) {
                EXPECT_EQ(sink.queued, source) << "the game's format: as made";
            }
        }
    }
}

}  // namespace
}  // namespace vumo
