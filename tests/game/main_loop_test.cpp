// The game's loop over the headless platform: the script's steps reach the game in their order,
// "stats" counts what was shown, and Escape ends the loop with the rest of the script unread.

#include "game/main_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/puzzle_play.h"
#include "platform/script.h"
#include "recording_host.h"
#include "render/images.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

// A game on an empty scene with its pictures made, its first frame due.
std::unique_ptr<Game> DrawableGame(GameHost& host) {
    auto game = std::make_unique<Game>(host, testing::TestFonts());
    FillTrigTables(game->trig);
    game->renderBuffer.assign(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
    game->backdrop.assign(static_cast<size_t>(kBackdropWidth) * kBackdropHeight, 0x1234);
    game->controlPanel.assign(static_cast<size_t>(kPanelWidth) * kPanelHeight, 0x4321);
    game->screen.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    game->state.redraw = true;
    return game;
}

TEST(MainLoop, TheScriptDrivesTheGameUntilEscape) {
    Script script(
        ParseScript("frame 2\nkey r\ntick 12\nframe\nstats\nkey esc\nframe 5\n", "loop-test"));
    const std::unique_ptr<Platform> platform = MakeHeadlessPlatform(script);
    testing::RecordingHost host;
    const auto game = DrawableGame(host);

    ::testing::internal::CaptureStdout();
    RunMainLoop(*game, *platform);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(game->state.view.boardOffset[0], 35) << "twelve ticks settle the move";
    // The first frame renders, the second only shows it again, the third shows the move.
    EXPECT_EQ(game->frameCount, 3u);
    EXPECT_EQ(game->renderCount, 2u);
    EXPECT_EQ(out.rfind("stats frames=3 renders=2 scene=", 0), 0u) << out;
    ASSERT_FALSE(script.AtEnd());
    EXPECT_EQ(script.Peek()->line, 7);
    // The platform shows the shown region: the panel at its left, the backdrop beside it.
    const std::span<const uint16_t> shown = platform->Shown();
    EXPECT_EQ(shown[0], 0x4321);
    EXPECT_EQ(shown[kPanelWidth], 0x1234);
}

// A screen that keeps nothing, without sound or boxes: what the real-time fakes below share.
class SilentScreen : public Platform {
  public:
    Result<void> Start() override { return {}; }
    bool HasMode(int32_t /*x*/, int32_t /*y*/, int32_t /*bits*/) override { return true; }
    Result<void> OpenScreen() override { return {}; }
    std::span<const uint16_t> Shown() const override { return {}; }
    bool OpenAudio(AudioFormat /*format*/) override { return false; }
    std::optional<AudioFormat> AudioOutput() const override { return std::nullopt; }
    void QueueAudio(std::span<const int16_t> /*samples*/) override {}
    double QueuedAudioSeconds() const override { return 0.0; }
    void ClearAudio() override {}
    void ShowErrorBox(const std::string& /*message*/) override {}
};

// A desktop whose clock moves only while the loop waits, by whole milliseconds as SDL's wait
// does: keys come at set times, and the run ends at `end`. It keeps when each picture was shown
// and every wait asked for.
class FakeDesktop final : public SilentScreen {
  public:
    struct TimedKey {
        double at;
        uint32_t code;
    };
    FakeDesktop(std::vector<TimedKey> keys, double end) : keys_(std::move(keys)), end_(end) {}

    Event Poll() override {
        // A loop that never waits would never see the end of its run.
        if (now_ >= end_ || ++polls > kMaxPolls) return Event{EventType::kQuit};
        if (next_ < keys_.size() && keys_[next_].at <= now_) {
            const uint32_t code = keys_[next_++].code;
            return Event{EventType::kKey, code, KeyIdOfCode(code)};
        }
        return Event{};
    }
    void Present(std::span<const uint16_t> /*picture*/) override { shownAt.push_back(now_); }
    double Now() const override { return now_; }
    void Wait(double seconds) override {
        waits.push_back(seconds);
        double until = now_ + std::max(1.0, std::ceil(seconds * 1000.0)) / 1000.0;
        if (next_ < keys_.size()) until = std::min(until, std::max(now_, keys_[next_].at));
        now_ = until;
    }

    static constexpr int kMaxPolls = 1000000;
    int polls = 0;
    std::vector<double> shownAt;
    std::vector<double> waits;

  private:
    std::vector<TimedKey> keys_;
    size_t next_ = 0;
    double end_;
    double now_ = 0.0;
};

// The ticks from a to b, both included.
std::vector<int64_t> TickRange(int64_t a, int64_t b) {
    std::vector<int64_t> ticks;
    for (int64_t t = a; t <= b; ++t) ticks.push_back(t);
    return ticks;
}

std::vector<int64_t> Joined(std::initializer_list<std::vector<int64_t>> parts) {
    std::vector<int64_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// On the desktop a picture is shown only when it is new, on the ticks' beat; in between the
// loop sleeps through ticks that would change nothing.
TEST(MainLoop, OnTheDesktopAFrameIsShownOnlyWhenSomethingChanged) {
    struct Case {
        const char* what;
        std::function<void(Game&)> start;
        std::vector<FakeDesktop::TimedKey> keys;
        std::vector<int64_t> frameTicks;  // the ticks at whose times pictures were shown
    };
    const Case cases[] = {
        {"at rest: the first picture and nothing more", [](Game&) {}, {}, {0}},
        // A move takes twelve ticks: a picture each, from the first tick after the key on,
        // never a burst for the seconds slept before it.
        {"a key after a rest", [](Game&) {}, {{5.004, 'r'}}, Joined({{0}, TickRange(301, 312)})},
        {"a key that changes nothing", [](Game&) {}, {{2.5, 'x'}}, {0}},
        {"a notice goes after three seconds",
         [](Game& g) {
             g.puzzle.notice = "notice";
             g.puzzle.noticeTicks = kNoticeTicks;
         },
         {},
         {0, kNoticeTicks}},
        {"the suggestion of a hint when it falls due",
         [](Game& g) {
             g.scene.solution = SceneSolution{};
             g.scene.pieces = g.scene.currentPiece = &g.scene.stoneStore.emplace_back();
             g.puzzle.ticksWithoutFit = kSuggestHintTicks - 2 * kTicksPerSecond;
             g.puzzle.ticksSinceKey = kSuggestPauseTicks;
             UpdateStatusLine(g);  // as the puzzle's start leaves it
         },
         {},
         {0, 2 * kTicksPerSecond}},
        {"a flash blinks", [](Game& g) { g.puzzle.flashTicks = kFlashTicks; }, {}, {0, 5, 10, 15}},
        // The look turns 3 degrees a tick: a picture each, then rest.
        {"the look turns a step",
         [](Game& g) { g.state.look.yawGoal = kLookKeyStep; },
         {},
         Joined({{0}, TickRange(1, 5)})},
        {"\"0\" turns it back after a rest",
         [](Game& g) {
             g.state.look.yaw = g.state.look.yawGoal = kLookKeyStep;
             ShowLook(g.state);
         },
         {{2.004, kFrontViewKey}},
         Joined({{0}, TickRange(121, 125)})},
        // The ticks slept through count the notice down before the key acts.
        {"a key while a notice stands",
         [](Game& g) { g.puzzle.noticeTicks = kNoticeTicks; },
         {{1.504, 'r'}},
         Joined({{0}, TickRange(91, 102), {kNoticeTicks}})},
    };
    constexpr double kRun = 6.0;  // seconds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::RecordingHost host;
        const auto game = DrawableGame(host);
        c.start(*game);
        FakeDesktop desktop(c.keys, kRun);
        RunMainLoop(*game, desktop);

        ASSERT_LT(desktop.polls, FakeDesktop::kMaxPolls) << "the loop never waited";
        std::vector<int64_t> ticks;
        for (const double at : desktop.shownAt) ticks.push_back(std::llround(at * kTicksPerSecond));
        EXPECT_EQ(ticks, c.frameTicks);
        EXPECT_EQ(game->frameCount, c.frameTicks.size());
        EXPECT_LE(*std::max_element(desktop.waits.begin(), desktop.waits.end()),
                  kLongestSleepSeconds);
        // Woken by the ticks that change something and the looks at the quit signals, not by
        // every tick.
        EXPECT_LE(desktop.waits.size(), 2 * c.frameTicks.size() + kRun / kLongestSleepSeconds + 2);
    }
}

// The browser's page: its clock is the display frame's, which the test moves; a wait returns at
// once, as nothing may block the page; keys arrive between frames.
class FakePage final : public SilentScreen {
  public:
    Event Poll() override {
        if (keys.empty()) return Event{};
        const uint32_t code = keys.front();
        keys.erase(keys.begin());
        return Event{EventType::kKey, code, KeyIdOfCode(code)};
    }
    void Present(std::span<const uint16_t> /*picture*/) override {}
    double Now() const override { return now; }
    void Wait(double /*seconds*/) override {}

    double now = 0.0;
    std::vector<uint32_t> keys;
};

// In the browser the page runs one loop step per display frame: each step returns, draws only
// what is new, and runs the ticks of the time since the last one; at rest a step does nothing.
TEST(MainLoop, InTheBrowserEachDisplayFrameIsOneStep) {
    testing::RecordingHost host;
    const auto game = DrawableGame(host);
    FakePage page;
    RealTime clock(page);
    int64_t displayFrame = 0;
    // One display frame of a 50 Hz screen (20 ms: a tick and a fifth); the frames drawn in it.
    auto step = [&] {
        page.now = static_cast<double>(++displayFrame) / 50.0;
        const uint64_t before = game->frameCount;
        EXPECT_TRUE(MainLoopStep(*game, page, clock));
        return game->frameCount - before;
    };

    EXPECT_EQ(step(), 1u) << "the first picture";
    for (int i = 0; i < 120; ++i) ASSERT_EQ(step(), 0u) << "at rest, display frame " << i;
    EXPECT_TRUE(AtRest(*game, clock));

    // A hidden page gets no display frames: two seconds pass before the key's.
    displayFrame += 100;
    page.keys.push_back('r');
    uint64_t drawn = 0;
    int steps = 0;
    do {
        const uint64_t frames = step();
        ASSERT_LE(frames, 1u);
        drawn += frames;
    } while (!AtRest(*game, clock) && ++steps < 60);
    EXPECT_EQ(game->state.view.boardOffset[0], 35) << "the move's twelve ticks ran";
    // Twelve ticks take 0.2 s, ten display frames, each with a picture.
    EXPECT_GE(drawn, 10u) << "no burst for the two seconds before the key";
    EXPECT_LE(drawn, 11u);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(step(), 0u) << "at rest again, display frame " << i;

    page.keys.push_back(kEscapeCode);
    page.now += 1.0 / 50.0;
    EXPECT_FALSE(MainLoopStep(*game, page, clock)) << "Escape ends the run";
}

}  // namespace
}  // namespace vumo
