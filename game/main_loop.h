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

#include <cstdint>

namespace vumo {

class Platform;
struct Game;

inline constexpr int32_t kTicksPerSecond = 60;
// The longest the loop sleeps at a time. SDL's wait takes up its wait again after a signal, so
// a quit signal is seen only when the sleep ends.
inline constexpr double kLongestSleepSeconds = 0.25;

// Runs the game until it ends. Throws InOutError when the stats line cannot be written.
void RunMainLoop(Game& game, Platform& platform);

}  // namespace vumo
