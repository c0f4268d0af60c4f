#pragma once
// The intro screen: before the game, "Vumo.avi" from the program's own folder plays full-screen
// in a 640x480 panel centred on black. Escape ends it at once, other keys do nothing, the
// video's end finishes it by itself. A video that cannot be played leaves "Video is not
// available..." in the panel until Escape. No error of the video ever reaches the game.
//
// The intro is one loop over the platform (platform/platform.h) that the game uses after
// it, in the same window: on the desktop the film's sound plays through the platform's audio
// queue and its play position is the clock the pictures follow (without sound, the video's own
// timestamps against real time are); headless, the script's lines drive it before the game
// reads the rest:
//   key C / code N  Escape (27) ends the intro; other keys do nothing
//   frame [N]       shows the next N video frames (no video: shows the screen N times); asking
//                   for a frame past the video's end finishes the intro and drops the rest of N
//   shot PATH       writes the screen as it stands
//   tick, stats     have nothing to drive during the intro and are passed over

#include <filesystem>

namespace vumo {

class Fonts;
class Platform;

enum class IntroEnd {
    kFinished,  // Escape, the window's close command, or the video's end: the game follows
    kQuit,      // SIGTERM or SIGINT, or the headless script ran out: the program ends (exit 0)
};

// "Vumo.avi" in the folder of the running executable, whatever the current folder is.
std::filesystem::path IntroVideoPath();

// Plays `video` on `platform`; the notice that shows without a film is drawn with fonts. Without a
// display it returns at once and leaves the complaint to the game. Throws what the shot writer
// throws (InOutError) when a shot cannot be written.
IntroEnd RunIntro(Platform& platform, const std::filesystem::path& video, Fonts& fonts);

}  // namespace vumo
