#pragma once
// The platform: everything the program needs from the machine, behind one small contract that
// the intro and the game share. One platform lives from the first intro frame to the end of the
// game, so there is one window, opened once and never closed and reopened in between.
//
//   - the screen: an 800x600 RGB565 picture (rows of exactly 800 pixels), shown full-screen,
//     scaled to fit with its aspect kept and centred on black;
//   - events: keys, the pointer (the mouse; see Pointer), gamepads (see PadInput), the window's
//     close command, the end of the run, and (headless only) the script's steps;
//   - sound: a queue of interleaved signed 16-bit samples in the format the output was first
//     opened with (the intro's film, or the game's sounds when the intro had none);
//   - the clock and a short wait;
//   - the error box.
//
// Three implementations, chosen once by MakePlatform (platform.cpp, with what they share):
//   - SDL2 (platform_sdl.cpp, the default): a borderless full-screen window on the desktop (the
//     monitor's mode is never changed), or a plain 800x600 window with VUMO_WINDOWED=1.
//   - headless (platform_headless.cpp, VUMO_SCRIPT=FILE): no window, no sound, no real time; the
//     script's lines (see script.h) become events and the screen is a picture in memory that the
//     script's "shot" writes.
//   - the browser (platform_web.cpp with platform_web.js, the emscripten build): the page's
//     canvas, keys, pointer and Web Audio; the page runs the loops one step per display frame, so
//     nothing waits there.
//
// Rules every implementation keeps:
//   - All calls come from the program's one thread.
//   - Once the program has called CatchQuitSignals, SIGTERM, SIGINT and SIGHUP end the run as
//     Escape would (also while an error box waits): the next Poll returns kQuit, and a loop that
//     runs a script's counted step looks at QuitSignalled() between its repetitions.
//   - Every resource is owned by the platform and released when it is destroyed (SDL's video
//     subsystem aside: it stays up to the end of the process, see platform_sdl.cpp).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"

namespace vumo {

class Script;

inline constexpr int32_t kScreenWidth = 800;
inline constexpr int32_t kScreenHeight = 600;

// Keys without a character of their own, and the control keys that have one. A key event
// carries both: the character code (0-255) and this identifier.
enum class KeyId : uint32_t {
    kCharacter = 0,  // a key that typed the character `code`
    kEscape,         // code 27
    kReturn,         // code 13
    kBackspace,      // code 8
    kTab,            // code 9
    kPageUp,         // code 0
    kPageDown,       // code 0
    kF2,             // code 0
    kUp,             // code 0: the arrow keys
    kDown,           // code 0
    kLeft,           // code 0
    kRight,          // code 0
};

// The control keys that have a character code.
struct KeyCode {
    KeyId key;
    uint32_t code;
};
inline constexpr KeyCode kKeyCodes[] = {
    {KeyId::kEscape, 27},
    {KeyId::kReturn, 13},
    {KeyId::kBackspace, 8},
    {KeyId::kTab, 9},
};

// The identifier of a key that types `code` (kCharacter for everything but the control keys).
constexpr KeyId KeyIdOfCode(uint32_t code) {
    for (const KeyCode& k : kKeyCodes) {
        if (k.code == code) return k.key;
    }
    return KeyId::kCharacter;
}
// The character code a key without a character gives: the control keys' own, 0 for the others
// (kCharacter has none either: its code is the character).
constexpr uint32_t CodeOfKey(KeyId key) {
    for (const KeyCode& k : kKeyCodes) {
        if (k.key == key) return k.code;
    }
    return 0;
}

// What a pointer event tells.
enum class PointerAction : uint32_t {
    kDown,   // `button` went down
    kMove,   // the pointer moved (with or without buttons held)
    kUp,     // `button` went up
    kWheel,  // the wheel turned `wheel` notches, positive away from the player
};

// The pointer's buttons, numbered as the page numbers them. `Pointer::buttons` holds bit
// (1 << button) for each button held.
inline constexpr uint32_t kPrimaryButton = 0;    // the left mouse button, a pen or a finger
inline constexpr uint32_t kMiddleButton = 1;     // the wheel
inline constexpr uint32_t kSecondaryButton = 2;  // the right mouse button

// The modifier keys held with a pointer event: `Pointer::modifiers` holds these bits.
inline constexpr uint32_t kShiftModifier = 1;

// One pointer event. Positions are pixels of the 800x600 picture, (0, 0) its top-left corner,
// wherever and however large the picture is shown (each platform maps its window or canvas
// through the picture's letterbox). While a button is held the platform keeps the pointer, so a
// drag goes on outside the picture with positions beyond its edges, negative ones too.
struct Pointer {
    PointerAction action = PointerAction::kMove;
    uint32_t button = kPrimaryButton;  // kDown, kUp: the button that went down or up
    uint32_t buttons = 0;              // the buttons held once this event has happened
    int32_t x = 0;
    int32_t y = 0;
    uint32_t modifiers = 0;  // kShiftModifier while Shift is held
    int32_t wheel = 0;       // kWheel: the notches turned
    friend bool operator==(const Pointer&, const Pointer&) = default;
};

// The bit of button in Pointer::buttons.
constexpr uint32_t ButtonBit(uint32_t button) {
    return 1u << button;
}

// A gamepad's controls, named by where they sit on a pad laid out like the common console ones
// (SDL's game controller and the page's standard gamepad have the same): the face buttons by
// their letters on that layout (A below, B right, X left, Y above), the shoulders and triggers,
// the d-pad, the stick clicks and the small buttons in the middle.
enum class PadButton : uint32_t {
    kA,
    kB,
    kX,
    kY,
    kBack,
    kGuide,
    kStart,
    kLeftStick,
    kRightStick,
    kLeftShoulder,
    kRightShoulder,
    kUp,
    kDown,
    kLeft,
    kRight,
    kLeftTrigger,  // the triggers count as buttons: pulled past half way
    kRightTrigger,
};
inline constexpr uint32_t kPadButtonCount = 17;

// The sticks' axes: -kPadAxisMax (left, up) to kPadAxisMax (right, down).
enum class PadAxis : uint32_t { kLeftX, kLeftY, kRightX, kRightY };
inline constexpr uint32_t kPadAxisCount = 4;
inline constexpr int32_t kPadAxisMax = 32767;

// One gamepad event. Every pad connected counts as one: the game does not tell them apart.
struct PadInput {
    enum class Kind : uint32_t { kButtonDown, kButtonUp, kAxis, kConnected, kDisconnected };
    Kind kind = Kind::kButtonDown;
    PadButton button = PadButton::kA;  // kButtonDown, kButtonUp
    PadAxis axis = PadAxis::kLeftX;    // kAxis
    int32_t value = 0;                 // kAxis: the axis' position now
    friend bool operator==(const PadInput&, const PadInput&) = default;
};

enum class EventType {
    kIdle,     // nothing pending (never headless): the loop runs on real time
    kKey,      // a key went down: code and key
    kPointer,  // the pointer: pointer
    kPad,      // a gamepad: pad
    kClose,    // the window's close command
    kQuit,     // the run ends: SIGTERM or SIGINT, or the headless script ran out
    kTick,     // headless: `count` game-logic ticks
    kFrame,    // headless: `count` frames
    kStats,    // headless: the "stats" line
};

struct Event {
    EventType type = EventType::kIdle;
    uint32_t code = 0;              // kKey: the character code
    KeyId key = KeyId::kCharacter;  // kKey
    uint32_t count = 0;             // kTick, kFrame
    Pointer pointer{};              // kPointer
    PadInput pad{};                 // kPad
};

// Interleaved signed 16-bit samples.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// `samples` in format `from` made into format `to`: channels copied from a mono source or
// mixed down to one, the rate changed by linear interpolation between neighbouring frames.
std::vector<int16_t> ConvertAudio(std::span<const int16_t> samples, AudioFormat from,
                                  AudioFormat to);

class Platform {
  public:
    virtual ~Platform() = default;

    // Starts the platform; fails with the reason when there is no display. Safe to repeat.
    virtual Result<void> Start() = 0;
    // Whether the screen can be opened for xRes x yRes at bits per pixel.
    virtual bool HasMode(int32_t xRes, int32_t yRes, int32_t bits) = 0;
    // Opens the screen, or fails with the reason. Once open it stays open: a second call does
    // nothing.
    virtual Result<void> OpenScreen() = 0;

    // The next event, kIdle when none is pending.
    virtual Event Poll() = 0;
    // Shows an 800x600 picture; it stays on the screen until the next one.
    virtual void Present(std::span<const uint16_t> picture) = 0;
    // The picture last presented, where the platform keeps it (headless); empty otherwise.
    virtual std::span<const uint16_t> Shown() const = 0;

    // Opens the sound output; false where there is none. Once open it stays open in the
    // format it was opened with: a later call for another format is false.
    virtual bool OpenAudio(AudioFormat format) = 0;
    // The format the sound output was opened with; none while it is not open.
    virtual std::optional<AudioFormat> AudioOutput() const = 0;
    // Appends samples to what plays; they follow what is queued without a gap.
    virtual void QueueAudio(std::span<const int16_t> samples) = 0;
    // Seconds of sound queued and not yet played.
    virtual double QueuedAudioSeconds() const = 0;
    // Drops every queued sample: the sound stops at once.
    virtual void ClearAudio() = 0;

    // Seconds since some fixed moment of this run.
    virtual double Now() const = 0;
    // Waits up to `seconds`, less when an event arrives.
    virtual void Wait(double seconds) = 0;

    // A modal box titled "Error" on the desktop, a line "Error: <message>" on standard error
    // when headless. The message always reaches standard error.
    virtual void ShowErrorBox(const std::string& message) = 0;
};

// What the program's environment says to the platform (the program entry reads it).
struct PlatformSettings {
    bool windowed = false;       // VUMO_WINDOWED=1: a plain window, not the full screen
    std::string videoDriver;     // SDL_VIDEODRIVER: an invisible driver asked for by name is one
    std::string headlessMode;    // VUMO_HEADLESS_MODE "WxHxBITS": the headless screen's mode
    bool rendererNamed = false;  // SDL_RENDER_DRIVER set: any accelerated renderer it gives is used
};

std::unique_ptr<Platform> MakeSdlPlatform(const PlatformSettings& settings = {});
std::unique_ptr<Platform> MakeWebPlatform();
// The browser's: the page has delivered keys or pointer events that the game has not polled yet.
bool WebKeysPending();
// The browser's: pauses the page's loop, so that the browser calls nothing once a display frame,
// until the page delivers a key or a pointer event or `seconds` have passed (infinity: until the
// event). Nothing while keys are pending or for no time.
void RestWebLoop(double seconds);
// The headless platform over `script`, which must outlive it.
// mode: "WxHxBITS" for a screen mode other than the game's (PlatformSettings::headlessMode).
std::unique_ptr<Platform> MakeHeadlessPlatform(Script& script, const std::string& mode = {});

// The platform of a run: in the browser the page's; elsewhere headless over the script when
// there is one (which must outlive it), else SDL.
std::unique_ptr<Platform> MakePlatform(Script* script, const PlatformSettings& settings);

// A file the program keeps between runs (the progress) has just been written. The browser's
// file system is gone with the page, so the page copies the file into its own storage; elsewhere
// the file system keeps it and this does nothing.
void KeepFile(const std::filesystem::path& path);
// Before the program reads a kept file (at the start, and before it writes the file anew): in the
// browser the page puts its storage's newest copy back in the file system when that is not what
// this page last put there or kept (the first visit's copy, or one another tab of the page has
// saved since); the page also does so whenever another tab saves a file fetched here. Only the
// files fetched here are ever read from the storage. Elsewhere this does nothing.
void FetchKeptFile(const std::filesystem::path& path);

// From the first call of this on, SIGTERM, SIGINT and SIGHUP only set a flag that QuitSignalled
// reads; should the process still run three seconds after the first of them (a wait inside a
// library that never looks at the flag), it ends with the run's exit code: 0, as Escape ends
// it, unless SetQuitExitCode has named another (an error box of an error that ends the run).
// SIGALRM is that timer's: nothing else in the program may use it.
void CatchQuitSignals();
void SetQuitExitCode(int code);
bool QuitSignalled();

}  // namespace vumo
