#pragma once
// SDL's key events as the game reads them, apart from any window: the desktop platform hands
// every SDL_KEYDOWN and SDL_TEXTINPUT to a reader in the order they come and gives the game the
// keys the reader returns.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform.h"

namespace vumo {

struct KeyPress {
    uint32_t code = 0;  // the character code, or CodeOfKey(key)
    KeyId key = KeyId::kCharacter;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The digit ('0' to '9') of a key of the numeric keypad, none for any other key. SDL names the
// keypad's keys after NumLock (keypad 9 is Page Up without it, keypad 8 the up arrow); the game
// takes them for their digits either way.
std::optional<char> KeypadDigit(SDL_Scancode scancode);

class SdlKeyReader {
  public:
    // A key went down: a keypad digit, whatever NumLock says, or a key that types no text (Escape,
    // Return, Backspace, Tab, Page Up and Down, F2, the arrow keys); none for the others, whose
    // SDL_TEXTINPUT carries them.
    std::optional<KeyPress> KeyDown(SDL_Scancode scancode, SDL_Keycode sym);
    // The characters of an SDL_TEXTINPUT (UTF-8), each one that fits in 8 bits (Latin-1). The
    // text a keypad digit types with NumLock on, which comes right after its key, is dropped:
    // KeyDown gave the digit already.
    std::vector<KeyPress> Text(const char* text);

  private:
    char keypadText_ = 0;  // the digit the last key went down with, while its text may follow
};

}  // namespace vumo
