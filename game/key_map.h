#pragma once
// The game's actions by name, and the player's own keys for them: the text file "keys" beside
// the progress file (KeyMapPath), one "ACTION KEY" a line. KEY is one character ("r", "7") or a
// key's name as the headless script writes it (space, bksp, tab, enter, esc, pgdn, pgup, f2, up,
// down, left, right). An action named in the file acts on the keys the file gives it and no
// longer on its own (list it with its own key too to keep that); a key the file gives an action
// acts as that action whatever it did before; every other key acts as ever. Blank lines and
// lines starting with '#' are ignored; a bad line is reported with its line number and ignored.
// The mouse's caps and the gamepad act as the actions' own keys, whatever the file says.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/panel_caps.h"

namespace vumo {

inline constexpr size_t kKeyMapMaxBytes = 4096;  // a longer file is refused whole
inline constexpr size_t kKeyMapMaxLines = 100;   // lines past these are reported and ignored

struct GameAction {
    std::string_view name;
    GameKey key;  // the key that acts as it without a key file
};

// Every game action, with the key the panel shows for it.
inline constexpr std::array<GameAction, 28> kGameActions{{
    {"tilt-back", CharacterKey('7')},
    {"tilt-front", CharacterKey('3')},
    {"roll-right", CharacterKey('9')},
    {"roll-left", CharacterKey('1')},
    {"turn-left", CharacterKey('4')},
    {"turn-right", CharacterKey('6')},
    {"slide-right", CharacterKey('r')},
    {"slide-left", CharacterKey('l')},
    {"slide-up", CharacterKey('u')},
    {"slide-down", CharacterKey('d')},
    {"slide-front", CharacterKey('f')},
    {"slide-back", CharacterKey('b')},
    {"set", CharacterKey(' ')},
    {"take-back", ControlKey(KeyId::kBackspace)},
    {"next-piece", CharacterKey('n')},
    {"hint", CharacterKey('h')},
    {"warning", CharacterKey('a')},
    {"look-left", ControlKey(KeyId::kLeft)},
    {"look-right", ControlKey(KeyId::kRight)},
    {"look-up", ControlKey(KeyId::kUp)},
    {"look-down", ControlKey(KeyId::kDown)},
    {"front-view", CharacterKey('0')},
    {"list", ControlKey(KeyId::kTab)},
    {"choose", ControlKey(KeyId::kReturn)},
    {"next-puzzle", ControlKey(KeyId::kPageDown)},
    {"previous-puzzle", ControlKey(KeyId::kPageUp)},
    {"restart", ControlKey(KeyId::kF2)},
    {"quit", ControlKey(KeyId::kEscape)},
}};

// The keyboard's keys as the file changes them.
struct KeyMap {
    std::vector<std::pair<GameKey, GameKey>> keys;  // a key and the action's key it acts as
    std::vector<GameKey> released;                  // actions' own keys the file took from them
};

// The file's text as a key map; each bad line adds "keys:LINE: WHAT" to problems.
KeyMap ParseKeyMap(std::string_view text, std::vector<std::string>& problems);

// The key the game takes for a key of the keyboard: the action's key it acts as; none when it
// no longer acts.
std::optional<GameKey> MapKey(const KeyMap& map, GameKey key);

// The key file beside progressFile.
std::filesystem::path KeyMapPath(const std::filesystem::path& progressFile);

// The key file at path: none there is no key map and no problem; one that cannot be read or is
// too long adds its reason to problems and is ignored whole.
KeyMap LoadKeyMap(const std::filesystem::path& path, std::vector<std::string>& problems);

}  // namespace vumo
