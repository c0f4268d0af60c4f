#pragma once
// The key caps of the control panel (data/steuerung.dat): where each lies in the panel's 200x600
// image, which is also where it lies in the 800x600 picture (the panel is the picture's left
// strip), and the key it stands for. The panel's generator (tools/datagen/panel.cpp) draws every
// cap at its place here, and a click on a cap acts as its key (game/pointer_play.h).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace vumo {

// A key as the keyboard gives it: the character code and which key it was.
struct GameKey {
    uint32_t code = 0;
    KeyId key = KeyId::kCharacter;
    friend bool operator==(const GameKey&, const GameKey&) = default;
};

constexpr GameKey CharacterKey(char c) {
    return GameKey{static_cast<unsigned char>(c), KeyId::kCharacter};
}
constexpr GameKey ControlKey(KeyId key) {
    return GameKey{CodeOfKey(key), key};
}

inline constexpr int32_t kCapHeight = 19;

// One cap: its text, its box (left, top, width; kCapHeight high) and its keys. A cap with several
// keys (the arrows') is split into as many equal parts, left to right.
struct PanelCap {
    std::string_view text;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    std::array<GameKey, 4> keys{};
    uint32_t keyCount = 1;
};

// The arrows' cap shows ←↑↓→ and is split in that order.
inline constexpr std::array<PanelCap, 24> kPanelCaps{{
    {"7", 14, 85, 20, {CharacterKey('7')}},
    {"9", 100, 85, 20, {CharacterKey('9')}},
    {"4", 14, 106, 20, {CharacterKey('4')}},
    {"6", 100, 106, 20, {CharacterKey('6')}},
    {"1", 14, 127, 20, {CharacterKey('1')}},
    {"3", 100, 127, 20, {CharacterKey('3')}},
    {"r", 14, 173, 20, {CharacterKey('r')}},
    {"l", 38, 173, 20, {CharacterKey('l')}},
    {"u", 14, 194, 20, {CharacterKey('u')}},
    {"d", 38, 194, 20, {CharacterKey('d')}},
    {"f", 14, 215, 20, {CharacterKey('f')}},
    {"b", 38, 215, 20, {CharacterKey('b')}},
    {"Space", 14, 261, 50, {CharacterKey(' ')}},
    {"Bksp", 14, 282, 42, {ControlKey(KeyId::kBackspace)}},
    {"n", 14, 303, 20, {CharacterKey('n')}},
    {"h", 14, 324, 20, {CharacterKey('h')}},
    {"a", 14, 345, 20, {CharacterKey('a')}},
    {"\u2190\u2191\u2193\u2192",
     14,
     406,
     42,
     {ControlKey(KeyId::kLeft), ControlKey(KeyId::kUp), ControlKey(KeyId::kDown),
      ControlKey(KeyId::kRight)},
     4},
    {"0", 14, 442, 20, {CharacterKey('0')}},
    {"Tab", 14, 488, 34, {ControlKey(KeyId::kTab)}},
    {"PgDn", 14, 509, 42, {ControlKey(KeyId::kPageDown)}},
    {"PgUp", 14, 530, 42, {ControlKey(KeyId::kPageUp)}},
    {"F2", 14, 551, 26, {ControlKey(KeyId::kF2)}},
    {"Esc", 14, 572, 34, {ControlKey(KeyId::kEscape)}},
}};

// The cap drawn with text; none for a text no cap has.
constexpr const PanelCap* FindPanelCap(std::string_view text) {
    for (const PanelCap& cap : kPanelCaps) {
        if (cap.text == text) return &cap;
    }
    return nullptr;
}

// The key of the cap at pixel (x, y) of the picture; none off the caps.
constexpr std::optional<GameKey> PanelKeyAt(int32_t x, int32_t y) {
    for (const PanelCap& cap : kPanelCaps) {
        if (x < cap.left || x >= cap.left + cap.width || y < cap.top || y >= cap.top + kCapHeight) {
            continue;
        }
        const auto part =
            static_cast<uint32_t>((x - cap.left) * static_cast<int32_t>(cap.keyCount) / cap.width);
        return cap.keys[part];
    }
    return std::nullopt;
}

}  // namespace vumo
