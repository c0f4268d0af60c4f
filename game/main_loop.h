#pragma once
// The game's loop over the platform, the one the intro runs before it in the same window.
//
//   - On the desktop it runs on real time: the logic ticks that are due at 60 a second of game
//     time, then one frame. After a stall (a dragged window, a debugger) at most a quarter of a
//     second is made up, so the game never races to catch up.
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

// Runs the game until it ends. Throws InOutError when the stats line cannot be written.
void RunMainLoop(Game& game, Platform& platform);

}  // namespace vumo
