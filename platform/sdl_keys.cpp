/*
 * Turns SDL's key-down and text events into the key presses the game reads. A key may raise both
 * events, so KeyDown answers for keypad digits and the keys in the table, and Text for typed
 * characters. They share the last keypad digit, by which Text knows the text KeyDown has already
 * answered for; this works only if events arrive in their original order.
 */
#include "sdl_keys.h"

#include <string>

namespace vumo {
namespace {

// The keys that type no text; each gives its KeyId's code (CodeOfKey).
struct ControlKey {
    SDL_Keycode sym;
    KeyId key;
};
constexpr ControlKey kControlKeys[] = {
    {SDLK_ESCAPE, KeyId::kEscape},
    {SDLK_RETURN, KeyId::kReturn},
    {SDLK_BACKSPACE, KeyId::kBackspace},
    {SDLK_TAB, KeyId::kTab},
    {SDLK_PAGEUP, KeyId::kPageUp},
    {SDLK_PAGEDOWN, KeyId::kPageDown},
    {SDLK_F2, KeyId::kF2},
    {SDLK_UP, KeyId::kUp},
    {SDLK_DOWN, KeyId::kDown},
    {SDLK_LEFT, KeyId::kLeft},
    {SDLK_RIGHT, KeyId::kRight},
};

// The keypad's digit keys, in SDL's order of scancodes: 1 to 9, then 0.
constexpr SDL_Scancode kKeypadFirst = SDL_SCANCODE_KP_1;
constexpr SDL_Scancode kKeypadZero = SDL_SCANCODE_KP_0;
// KeypadDigit's range test and subtraction rely on these ten scancodes being consecutive.
static_assert(kKeypadZero == kKeypadFirst + 9);

}  // namespace

std::optional<char> KeypadDigit(SDL_Scancode scancode) {
    if (scancode < kKeypadFirst || scancode > kKeypadZero) return std::nullopt;
    // Zero comes last, so the sum below would make it '1' + 9, a colon. Keypad 8 is kKeypadFirst +
    // 7 and gives '8'.
    if (scancode == kKeypadZero) return '0';
    return static_cast<char>('1' + (scancode - kKeypadFirst));
}

std::optional<KeyPress> SdlKeyReader::KeyDown(SDL_Scancode scancode, SDL_Keycode sym) {
    // Without NumLock no text follows a keypad digit; a digit left here would swallow the same
    // digit typed next on the main row.
    keypadText_ = 0;
    // Comes before the table, where keypad 9 without NumLock would match as Page Up.
    if (const std::optional<char> digit = KeypadDigit(scancode)) {
        keypadText_ = *digit;
        return KeyPress{static_cast<unsigned char>(*digit), KeyId::kCharacter};
    }
    for (const ControlKey& k : kControlKeys) {
        if (k.sym == sym) return KeyPress{CodeOfKey(k.key), k.key};
    }
    return std::nullopt;
}

std::vector<KeyPress> SdlKeyReader::Text(const char* text) {
    std::vector<KeyPress> keys;
    const char typed = keypadText_;
    keypadText_ = 0;
    if (typed != 0 && std::string(text) == std::string(1, typed)) return keys;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        uint32_t code = *s;
        int extra = 0;
        // The lead byte tells how many bytes follow and gives the top bits: C3 A9 starts as 3,
        // then (3 << 6) | 0x29 is 233.
        if (code >= 0xF0) {
            code &= 0x07;
            extra = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            extra = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            extra = 1;
        }
        ++s;
        // The closing zero is no continuation byte, so a sequence cut short ends here without
        // reading past the text.
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra, ++s) code = (code << 6) | (*s & 0x3F);
        // Other characters cannot reach a game that reads 8-bit codes.
        if (code < 256) keys.push_back(KeyPress{code, KeyIdOfCode(code)});
    }
    return keys;
}

}  // namespace vumo
