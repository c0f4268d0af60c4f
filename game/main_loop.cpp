#include "game/main_loop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "game/game.h"
#include "game/puzzle_play.h"
#include "model/errors.h"
#include "platform/platform.h"

namespace vumo {
namespace {

constexpr double kTickSeconds = 1.0 / kTicksPerSecond;
constexpr double kMaxCatchUpSeconds = 0.25;

bool Running(const Game& game) {
    return !game.quit && !QuitSignalled();
}

template <typename Step>
void Repeat(const Game& game, uint32_t count, Step step) {
    for (uint32_t i = 0; i < count && Running(game); ++i) step();
}

void PrintStats(const Game& game) {
    std::ostringstream line;
    line << "stats frames=" << game.frameCount << " renders=" << game.renderCount << ' '
         << PuzzleStats(game);
    std::cout << line.str() << std::endl;
    if (!std::cout) {
        const int reason = errno;
        std::cout.clear();
        throw InOutError(std::string("Cannot write the stats line to standard output: ") +
                         std::strerror(reason != 0 ? reason : EIO));
    }
}

void Tick(Game& game, RealTime& clock) {
    GameLogic(game);
    clock.pending -= kTickSeconds;
}

// The ticks due since the last look. Ticks that only count timers down may all fall due in one
// sleep and all run; of the others at most a quarter of a second is made up after a stall, so
// that the game never races.
void RunDueTicks(Game& game, RealTime& clock, double now) {
    const double elapsed = now - clock.last;
    clock.last = now;
    const int32_t quiet = QuietTicks(game);
    if (quiet == kStill) {
        // No tick of a game at rest changes anything: none is run, and none is owed when a key
        // sets something going, which starts on the ticks' beat as if they had run.
        clock.pending = std::fmod(clock.pending + elapsed, kTickSeconds);
        return;
    }
    clock.pending += elapsed;
    for (int32_t i = 0; i < quiet && clock.pending >= kTickSeconds && Running(game); ++i) {
        Tick(game, clock);
    }
    clock.pending = std::min(clock.pending, kMaxCatchUpSeconds);
    while (clock.pending >= kTickSeconds && Running(game)) Tick(game, clock);
}

// Nothing new to show: waits for an event, or until the next tick that may change something is
// due, never longer than kLongestSleepSeconds.
void Sleep(const Game& game, const RealTime& clock, Platform& platform) {
    const double wait =
        std::min(kLongestSleepSeconds, SecondsUntilDue(game, clock, platform.Now()));
    if (wait > 0.0) platform.Wait(wait);
}

// Real time. A frame is shown only when it shows something new; in between the loop sleeps until
// a key or until the next tick that changes something is due, so that a game at rest costs
// nothing.
void StepRealTime(Game& game, RealTime& clock, Platform& platform) {
    if (clock.shown && !game.state.redraw) Sleep(game, clock, platform);
    RunDueTicks(game, clock, platform.Now());
    if (Running(game) && (game.state.redraw || !clock.shown)) {
        GameDraw(game, platform);
        clock.shown = true;
    }
}

// One event; false when it ends the run.
bool Handle(Game& game, Platform& platform, RealTime& clock, const Event& event) {
    switch (event.type) {
        case EventType::kQuit:
        case EventType::kClose:
            return false;
        case EventType::kKey:
        case EventType::kPointer:
        case EventType::kPad:
            // The time at rest since the loop last looked is owed no tick, however long it was
            // (in the browser a hidden page gets no display frames): what the key or the
            // pointer sets going starts on the ticks' beat.
            if (QuietTicks(game) == kStill) RunDueTicks(game, clock, platform.Now());
            if (event.type == EventType::kKey) {
                GameKeyboardKey(game, event.code, event.key);
            } else if (event.type == EventType::kPointer) {
                GamePointer(game, event.pointer);
            } else {
                GamePad(game, event.pad);
            }
            break;
        case EventType::kTick:
            Repeat(game, event.count, [&game] { GameLogic(game); });
            break;
        case EventType::kFrame:
            Repeat(game, event.count, [&] { GameDraw(game, platform); });
            break;
        case EventType::kStats:
            PrintStats(game);
            break;
        case EventType::kIdle:
            break;
    }
    return true;
}

}  // namespace

RealTime::RealTime(const Platform& platform) : last(platform.Now()) {}

bool MainLoopStep(Game& game, Platform& platform, RealTime& clock) {
    while (Running(game)) {
        const Event event = platform.Poll();
        if (!Handle(game, platform, clock, event)) return false;
        if (event.type == EventType::kIdle) {
            StepRealTime(game, clock, platform);
            return Running(game);
        }
    }
    return false;
}

double SecondsUntilDue(const Game& game, const RealTime& clock, double now) {
    const int32_t quiet = QuietTicks(game);
    if (quiet == kStill) return std::numeric_limits<double>::infinity();
    const double owed = clock.pending + (now - clock.last);
    return (quiet + 1) * kTickSeconds - owed;
}

bool AtRest(const Game& game, const RealTime& clock) {
    return clock.shown && !game.state.redraw && QuietTicks(game, false) == kStill;
}

void RunMainLoop(Game& game, Platform& platform) {
    RealTime clock(platform);
    while (MainLoopStep(game, platform, clock)) {
    }
}

}  // namespace vumo
