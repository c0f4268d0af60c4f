#include "game/main_loop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "game/framework/platform.h"
#include "game/game.h"
#include "game/puzzle_play.h"
#include "geometry/errors.h"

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

// Real time: the logic ticks that are due, then one frame.
class RealTimeStepper {
  public:
    explicit RealTimeStepper(const Platform& platform) : last_(platform.Now()) {}

    void Step(Game& game, Platform& platform) {
        const double now = platform.Now();
        pending_ = std::min(pending_ + (now - last_), kMaxCatchUpSeconds);
        last_ = now;
        while (pending_ >= kTickSeconds && Running(game)) {
            GameLogic(game);
            pending_ -= kTickSeconds;
        }
        if (Running(game)) GameDraw(game, platform);
    }

  private:
    double last_;
    double pending_ = 0.0;  // game time not yet turned into ticks
};

}  // namespace

void RunMainLoop(Game& game, Platform& platform) {
    RealTimeStepper realTime(platform);
    while (Running(game)) {
        const Event event = platform.Poll();
        switch (event.type) {
            case EventType::kQuit:
            case EventType::kClose:
                return;
            case EventType::kKey:
                GameKeyDown(game, event.code, event.key);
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
                realTime.Step(game, platform);
                break;
        }
    }
}

}  // namespace vumo
