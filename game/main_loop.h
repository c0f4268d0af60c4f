#pragma once
// The game's loop over the platform, the one the intro runs before it in the same window.
//
//   - On the desktop it runs on real time: the logic ticks that are due at 60 a second of game
//     time, then a frame when there is something new to show. After a stall (a dragged window,
//     a debugger) at most a quarter of a second is made up, so the game never races to catch
//     up. A game at rest shows nothing and sleeps until a key or the next thing due (the end of
//     a notice, the flash's next blink): its ticks would change nothing, so none is run and
//     none is made up afterwards.
//   - Headless, the script says how many of each run ("tick", "frame"), delivers keys ("key",
//     "code") and asks for the counts ("stats": "stats frames=F renders=R ..." on standard
//     output).
//   - It ends after Escape, on the window's close command, on a quit signal, or when the
//     headless script runs out. A script's counted step stops early on Escape or a signal.
//   - In the browser nothing may block: the page calls MainLoopStep once a display frame, and
//     the platform's Wait returns at once. The desktop's loop is the same step, repeated.

#include <cstdint>

namespace vumo {

class Platform;
struct Game;

inline constexpr int32_t kTicksPerSecond = 60;
// The longest the loop sleeps at a time. SDL's wait takes up its wait again after a signal, so
// a quit signal is seen only when the sleep ends.
inline constexpr double kLongestSleepSeconds = 0.25;

// The loop's account of real time: the game time not yet turned into ticks, and whether a frame
// is on the screen.
struct RealTime {
    explicit RealTime(const Platform& platform);
    double last = 0.0;     // when the ticks were last counted
    double pending = 0.0;  // game time not yet turned into ticks
    bool shown = false;    // a frame is on the screen
};

// One pass of the loop: the pending events, up to the first moment none is pending (headless:
// the whole script); then, on real time, a sleep while there is nothing new to show, the logic
// ticks that are due and a frame when there is something new. False once the run has ended.
// Throws InOutError when the stats line cannot be written.
bool MainLoopStep(Game& game, Platform& platform, RealTime& clock);

// Seconds from `now` until the next tick that may change something is due (a timer's end, the
// hint's suggestion); 0 or less while something moves, infinity when nothing ever falls due
// before the next key.
double SecondsUntilDue(const Game& game, const RealTime& clock, double now);

// Nothing moves or counts down, and the last change is on the screen: until the next key, no
// tick changes anything and no frame is drawn, but for the hint's suggestion after half a minute
// of thought (the page's tests ask this after every key).
bool AtRest(const Game& game, const RealTime& clock);

// Runs the game until it ends. Throws InOutError when the stats line cannot be written.
void RunMainLoop(Game& game, Platform& platform);

}  // namespace vumo
