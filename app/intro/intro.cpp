#include "app/intro/intro.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/intro/intro_panel.h"
#include "app/intro/video_player.h"
#include "platform/platform.h"
#include "platform/script.h"

namespace vumo {
namespace {

constexpr AudioFormat kAudioFormat{44100, 2};
// The longest the loop waits between looks at the keyboard and the clock.
constexpr double kMaxWaitSeconds = 0.01;
// How long the notice waits between looks at the keyboard.
constexpr double kNoticeWaitSeconds = 0.1;

// The film's clock: the sound's play position while sound plays, real time otherwise, carried
// on from the last sound position so that it never jumps when the sound stops.
class FilmClock {
  public:
    explicit FilmClock(Platform& platform) : platform_(platform), anchorAt_(platform.Now()) {}

    // Queues sound whose first sample belongs at `time` of the film.
    void Queue(std::span<const int16_t> samples, double time) {
        if (!started_) {
            baseTime_ = time;
            started_ = true;
        }
        platform_.QueueAudio(samples);
        queuedSeconds_ += static_cast<double>(samples.size()) /
                          (static_cast<double>(kAudioFormat.sampleRate) * kAudioFormat.channels);
    }

    double Now() {
        const double now = platform_.Now();
        const double waiting = started_ ? platform_.QueuedAudioSeconds() : 0.0;
        if (waiting > 0.0) {
            anchorTime_ = baseTime_ + queuedSeconds_ - waiting;
            anchorAt_ = now;
            return anchorTime_;
        }
        return anchorTime_ + (now - anchorAt_);
    }

  private:
    Platform& platform_;
    bool started_ = false;
    double baseTime_ = 0.0;
    double queuedSeconds_ = 0.0;
    double anchorAt_;
    double anchorTime_ = 0.0;
};

class Intro {
  public:
    Intro(Platform& platform, std::optional<VideoPlayer> player, bool sound)
        : platform_(platform), player_(std::move(player)), sound_(sound), clock_(platform) {
        if (!player_) {
            notice_.resize(static_cast<size_t>(kPanelWidth) * kPanelHeight);
            DrawPanelText(ImageView(notice_, kPanelWidth, kPanelHeight), kVideoNotAvailable);
        }
    }

    IntroEnd Run() {
        // The screen shows at once: black, or black with the notice.
        Show();
        for (;;) {
            const Event event = platform_.Poll();
            switch (event.type) {
                case EventType::kQuit:
                    return IntroEnd::kQuit;
                case EventType::kClose:
                    return IntroEnd::kFinished;
                case EventType::kKey:
                    if (event.code == kEscapeCode) return IntroEnd::kFinished;
                    break;
                case EventType::kFrame:
                    for (uint32_t i = 0; i < event.count && !QuitSignalled(); ++i) {
                        if (player_) {
                            if (!DecodeNextVideoFrame(*player_)) return IntroEnd::kFinished;
                            ConvertPicture(*player_);
                        }
                        Show();
                    }
                    break;
                case EventType::kPad:  // A or Start skips the film as Escape does
                    if (event.pad.kind == PadInput::Kind::kButtonDown &&
                        (event.pad.button == PadButton::kA ||
                         event.pad.button == PadButton::kStart)) {
                        return IntroEnd::kFinished;
                    }
                    break;
                case EventType::kPointer:  // the film has nothing to point at
                case EventType::kTick:
                case EventType::kStats:
                    break;
                case EventType::kIdle:
                    if (!player_) {
                        platform_.Wait(kNoticeWaitSeconds);
                    } else if (PlayOn()) {
                        return IntroEnd::kFinished;
                    }
                    break;
            }
        }
    }

  private:
    void Show() {
        const std::span<const uint16_t> panel =
            player_ ? std::span<const uint16_t>(player_->panel) : notice_;
        ComposeIntroScreen(ImageView(screen_, kScreenWidth, kScreenHeight),
                           ConstImageView(panel, kPanelWidth, kPanelHeight));
        platform_.Present(screen_);
    }

    // One look at the clock in real time: decodes up to the next picture (the sound met on the
    // way goes to the platform), shows it when it is due, else waits. True at the film's end.
    bool PlayOn() {
        VideoPlayer& player = *player_;
        while (!haveFrame_ && !ended_) {
            const DecodeResult r = DecodeNext(player);
            if (r == DecodeResult::kVideoFrame) {
                haveFrame_ = true;
                endTime_ = player.videoTime + player.frameDuration;
            } else if (r == DecodeResult::kAudio) {
                if (sound_) clock_.Queue(DecodedAudio(player), player.audioTime);
            } else {
                ended_ = true;
            }
        }
        const double now = clock_.Now();
        if (haveFrame_ && player.videoTime <= now) {
            haveFrame_ = false;
            // A picture whose successor is already due is late: drop it, keep the film's pace.
            if (player.videoTime + player.frameDuration > now && ConvertPicture(player)) Show();
            return false;
        }
        if (!haveFrame_ && ended_ && now >= endTime_) return true;
        const double due = haveFrame_ ? player.videoTime : endTime_;
        platform_.Wait(std::clamp(due - now, 0.001, kMaxWaitSeconds));
        return false;
    }

    Platform& platform_;
    std::optional<VideoPlayer> player_;
    bool sound_;
    FilmClock clock_;
    std::vector<uint16_t> notice_;  // the panel without a video
    std::vector<uint16_t> screen_ =
        std::vector<uint16_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    bool haveFrame_ = false;  // a decoded picture waits for its time
    bool ended_ = false;
    double endTime_ = 0.0;
};

}  // namespace

std::filesystem::path IntroVideoPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "Vumo.avi";
    return exe.parent_path() / "Vumo.avi";
}

IntroEnd RunIntro(Platform& platform, const std::filesystem::path& video) {
    std::string error;
    if (!platform.Start(error) || !platform.OpenScreen(error)) return IntroEnd::kFinished;
    const bool sound = platform.OpenAudio(kAudioFormat);
    Intro intro(platform, OpenVideo(video, sound ? std::optional(kAudioFormat) : std::nullopt),
                sound);
    const IntroEnd end = intro.Run();
    platform.ClearAudio();  // the film's sound ends with the film
    return end;
}

}  // namespace vumo
