#pragma once
// The intro screen: before the game, "Vumo.avi" from the program's own folder plays full-screen
// in a 640x480 panel centred on black. Escape ends it at once, other keys do nothing, the
// video's end finishes it by itself. A video that cannot be played leaves "Video is not
// available..." in the panel until Escape. No error of the video ever reaches the game.
//
// On the desktop this is a borderless, always-on-top full-screen window with sound through SDL
// audio; under VUMO_SCRIPT it is driven by the script's lines before the game reads the rest.

#include <filesystem>

namespace vumo {

class Script;

enum class IntroEnd {
    kFinished,  // Escape, the window's close command, or the video's end: the game follows
    kQuit,      // the headless script ran out during the intro: the program ends (exit 0)
};

// "Vumo.avi" in the folder of the running executable, whatever the current folder is.
std::filesystem::path IntroVideoPath();

// Runs the intro on the active platform: headless when VUMO_SCRIPT is set, else the window.
IntroEnd RunIntro();

// The headless intro on the shared 800x600 display, driven by `script`:
//   key C / code N  Escape (27) ends the intro; other keys do nothing
//   frame [N]       shows the next N video frames (no video: redraws N times); asking for a
//                   frame past the video's end finishes the intro and drops the rest of N
//   shot PATH       writes the display as it stands
//   tick, stats     have nothing to drive during the intro and are passed over
// Throws what the shot writer throws (InOutError) when a shot cannot be written.
IntroEnd RunHeadlessIntro(Script& script, const std::filesystem::path& video);

// The desktop intro. Without a display it returns at once and leaves the complaint to the game.
IntroEnd RunWindowIntro(const std::filesystem::path& video);

}  // namespace vumo
