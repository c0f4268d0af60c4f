#include "app/intro/intro.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/intro/film_loader.h"
#include "app/intro/intro_panel.h"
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
    Intro(Platform& platform, std::unique_ptr<Film> film, bool sound, Fonts& fonts)
        : platform_(platform), film_(std::move(film)), sound_(sound), clock_(platform) {
        if (!film_) {
            notice_.resize(static_cast<size_t>(kPanelWidth) * kPanelHeight);
            DrawPanelText(ImageView(notice_, kPanelWidth, kPanelHeight), kVideoNotAvailable, fonts);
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
                        if (film_) {
                            if (!film_->DecodeNextVideoFrame()) return IntroEnd::kFinished;
                            film_->ConvertPicture();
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
                    if (!film_) {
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
            film_ ? film_->Panel() : std::span<const uint16_t>(notice_);
        ComposeIntroScreen(ImageView(screen_, kScreenWidth, kScreenHeight),
                           ConstImageView(panel, kPanelWidth, kPanelHeight));
        platform_.Present(screen_);
    }

    // One look at the clock in real time: decodes up to the next picture (the sound met on the
    // way goes to the platform), shows it when it is due, else waits. True at the film's end.
    bool PlayOn() {
        Film& film = *film_;
        while (!haveFrame_ && !ended_) {
            const DecodeResult r = film.DecodeNext();
            if (r == DecodeResult::kVideoFrame) {
                haveFrame_ = true;
                endTime_ = film.VideoTime() + film.FrameDuration();
            } else if (r == DecodeResult::kAudio) {
                if (sound_) clock_.Queue(film.Sound(), film.SoundTime());
            } else {
                ended_ = true;
            }
        }
        const double now = clock_.Now();
        if (haveFrame_ && film.VideoTime() <= now) {
            haveFrame_ = false;
            // A picture whose successor is already due is late: drop it, keep the film's pace.
            if (film.VideoTime() + film.FrameDuration() > now && film.ConvertPicture()) Show();
            return false;
        }
        if (!haveFrame_ && ended_ && now >= endTime_) return true;
        const double due = haveFrame_ ? film.VideoTime() : endTime_;
        platform_.Wait(std::clamp(due - now, 0.001, kMaxWaitSeconds));
        return false;
    }

    Platform& platform_;
    std::unique_ptr<Film> film_;  // null: the notice instead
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
    return ProgramFolder() / "Vumo.avi";
}

IntroEnd RunIntro(Platform& platform, const std::filesystem::path& video, Fonts& fonts) {
    // Without a window there is no film: the game that follows says why.
    if (!platform.Start() || !platform.OpenScreen()) return IntroEnd::kFinished;
    const bool sound = platform.OpenAudio(kAudioFormat);
    // A quit signal may have come while the window opened: the film is not loaded for nothing.
    if (QuitSignalled()) return IntroEnd::kQuit;
    Intro intro(platform, OpenFilm(video, sound ? std::optional(kAudioFormat) : std::nullopt),
                sound, fonts);
    const IntroEnd end = intro.Run();
    platform.ClearAudio();  // the film's sound ends with the film
    return end;
}

}  // namespace vumo
