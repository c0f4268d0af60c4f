#pragma once
// The headless run script (VUMO_SCRIPT=FILE): one command a line, consumed in order by whoever
// owns the screen at the time (the intro first, then the game's main loop).
//
//   key C      one key-down with the single character C ("key r", "key 7", "key R")
//   key esc    one key-down with code 27
//   key space  one key-down with code 32;  key bksp  one key-down with code 8 (Backspace)
//   key pgdn   Page Down, key pgup  Page Up, key f2  F2, key up, key down, key left,
//              key right  the arrow keys: keys without a character (code 0)
//   key tab    Tab (code 9);  key enter  Return (code 13)
//   code N     one key-down with decimal character code N (0-255)
//   pointer down X Y, pointer move X Y, pointer up X Y
//              the primary button (the left mouse button) goes down, the pointer moves, the
//              button goes up, at pixel (X, Y) of the 800x600 picture (whole numbers, negative
//              ones too: a drag may leave the picture); a move reports the buttons held from
//              their "down" to their "up". After the position of a "down" or "up", "middle" or
//              "right" names another button ("left" the primary one), and "shift" (after any
//              action) holds Shift with it: "pointer down 400 300 right", "pointer move 450 300
//              shift"
//   pointer wheel X Y N
//              the wheel turns N notches at (X, Y), positive away from the player ("shift" may
//              follow)
//   tick [N]   N game-logic ticks (default 1)
//   frame [N]  N frames, each drawn and flipped (default 1)
//   shot PATH  the display after the last flip as an 800x600 8-bit RGB PNG
//   stats      one line on standard output: "stats frames=F renders=R" (flips so far, scene
//              renders so far)
//
// Blank lines and lines whose first character is '#' are ignored; a trailing CR is dropped.
// Any other line is an error that names its line number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/errors.h"
#include "platform/platform.h"

namespace vumo {

// A malformed script or one that cannot be read. The program ends with kScriptErrorExitCode.
class ScriptError : public VumoError {
  public:
    using VumoError::VumoError;
};

inline constexpr int kScriptErrorExitCode = 2;
inline constexpr uint32_t kEscapeCode = 27;

enum class ScriptOp { Key, Pointer, Tick, Frame, Shot, Stats };

struct ScriptCommand {
    ScriptOp op = ScriptOp::Tick;
    uint32_t value = 1;             // Key: the character code; Tick, Frame: the count
    KeyId key = KeyId::kCharacter;  // Key: which key (PageUp, PageDown and F2 have code 0)
    Pointer pointer{};              // Pointer only
    std::string path;               // Shot only
    int line = 0;                   // 1-based line in the script
    friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;
};

// Keys named by a word (the script's "key" lines, the game's key file): those without a
// character, and those hard to write alone.
struct NamedKey {
    std::string_view name;
    uint32_t code;
    KeyId key;
};

inline constexpr NamedKey kNamedKeys[] = {{"esc", kEscapeCode, KeyId::kEscape},
                                          {"space", ' ', KeyId::kCharacter},
                                          {"bksp", 8, KeyId::kBackspace},
                                          {"pgdn", 0, KeyId::kPageDown},
                                          {"pgup", 0, KeyId::kPageUp},
                                          {"f2", 0, KeyId::kF2},
                                          {"tab", 9, KeyId::kTab},
                                          {"enter", 13, KeyId::kReturn},
                                          {"up", 0, KeyId::kUp},
                                          {"down", 0, KeyId::kDown},
                                          {"left", 0, KeyId::kLeft},
                                          {"right", 0, KeyId::kRight}};

// The key named word; none for another word.
constexpr const NamedKey* FindNamedKey(std::string_view word) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == word) return &named;
    }
    return nullptr;
}

// Parses a whole script. Throws ScriptError "<name>:<line>: <what is wrong>".
std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& name);

// A parsed script with a read position shared by every consumer: the program has one, which the
// headless platform reads for the intro and then for the game.
class Script {
  public:
    Script() = default;
    explicit Script(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

    bool AtEnd() const { return next_ >= commands_.size(); }
    // The next command without consuming it; none at the end.
    const ScriptCommand* Peek() const { return AtEnd() ? nullptr : &commands_[next_]; }
    // Consumes and returns the next command; none at the end.
    const ScriptCommand* Next() { return AtEnd() ? nullptr : &commands_[next_++]; }

  private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
};

// The script at path (VUMO_SCRIPT), read and parsed; none for an empty path. Throws ScriptError
// when the file cannot be read or is malformed.
std::optional<Script> ReadScript(const std::string& path);

}  // namespace vumo
