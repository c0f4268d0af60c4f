// The desktop's keys as SDL reports them: the keypad's digits act as the digit keys with NumLock
// on or off, and the real arrow and page keys stay what they are.

#include "platform/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vumo {
namespace {

// One SDL event: a key that went down (scancode and keycode) or the text it typed.
struct SdlEvent {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    const char* text = nullptr;  // an SDL_TEXTINPUT when set
};

SdlEvent Down(SDL_Scancode scancode, SDL_Keycode sym) {
    return {scancode, sym, nullptr};
}
SdlEvent Text(const char* text) {
    return {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, text};
}

std::vector<KeyPress> Read(const std::vector<SdlEvent>& events) {
    SdlKeyReader reader;
    std::vector<KeyPress> keys;
    for (const SdlEvent& e : events) {
        if (e.text) {
            for (const KeyPress& k : reader.Text(e.text)) keys.push_back(k);
        } else if (const std::optional<KeyPress> k = reader.KeyDown(e.scancode, e.sym)) {
            keys.push_back(*k);
        }
    }
    return keys;
}

KeyPress Char(char c) {
    return {static_cast<unsigned char>(c), KeyId::kCharacter};
}

TEST(SdlKeys, KeypadDigitsActAsDigitsWithNumLockOnOrOff) {
    struct Case {
        const char* what;
        std::vector<SdlEvent> events;
        std::vector<KeyPress> keys;
    };
    const Case cases[] = {
        // NumLock on: the key, then the digit it types; the digit comes once.
        {"keypad 9, NumLock on", {Down(SDL_SCANCODE_KP_9, SDLK_KP_9), Text("9")}, {Char('9')}},
        // NumLock off: SDL may name the key after its second meaning; no text follows.
        {"keypad 9, NumLock off, named Page Up",
         {Down(SDL_SCANCODE_KP_9, SDLK_PAGEUP)},
         {Char('9')}},
        {"keypad 3, NumLock off, named Page Down",
         {Down(SDL_SCANCODE_KP_3, SDLK_PAGEDOWN)},
         {Char('3')}},
        {"keypad 8 and 2, NumLock off, named as arrows",
         {Down(SDL_SCANCODE_KP_8, SDLK_UP), Down(SDL_SCANCODE_KP_2, SDLK_DOWN)},
         {Char('8'), Char('2')}},
        {"keypad 7 1 4 6 0, NumLock off",
         {Down(SDL_SCANCODE_KP_7, SDLK_HOME), Down(SDL_SCANCODE_KP_1, SDLK_END),
          Down(SDL_SCANCODE_KP_4, SDLK_LEFT), Down(SDL_SCANCODE_KP_6, SDLK_RIGHT),
          Down(SDL_SCANCODE_KP_0, SDLK_INSERT)},
         {Char('7'), Char('1'), Char('4'), Char('6'), Char('0')}},
        {"keypad 4 held down, NumLock on",
         {Down(SDL_SCANCODE_KP_4, SDLK_KP_4), Text("4"), Down(SDL_SCANCODE_KP_4, SDLK_KP_4),
          Text("4")},
         {Char('4'), Char('4')}},
        // NumLock off, then the digit row: its text is a key of its own.
        {"keypad 6 then the row's 6",
         {Down(SDL_SCANCODE_KP_6, SDLK_RIGHT), Down(SDL_SCANCODE_6, SDLK_6), Text("6")},
         {Char('6'), Char('6')}},
        {"the row's digits and letters come as text",
         {Down(SDL_SCANCODE_7, SDLK_7), Text("7"), Down(SDL_SCANCODE_R, SDLK_r), Text("r")},
         {Char('7'), Char('r')}},
        // The real page and arrow keys stay what they are.
        {"the real Page Up, Page Down and arrows",
         {Down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), Down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN),
          Down(SDL_SCANCODE_UP, SDLK_UP), Down(SDL_SCANCODE_DOWN, SDLK_DOWN)},
         {{0, KeyId::kPageUp}, {0, KeyId::kPageDown}, {0, KeyId::kUp}, {0, KeyId::kDown}}},
        {"Escape, Return, Backspace, Tab, F2",
         {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Down(SDL_SCANCODE_RETURN, SDLK_RETURN),
          Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Down(SDL_SCANCODE_TAB, SDLK_TAB),
          Down(SDL_SCANCODE_F2, SDLK_F2)},
         {{27, KeyId::kEscape},
          {13, KeyId::kReturn},
          {8, KeyId::kBackspace},
          {9, KeyId::kTab},
          {0, KeyId::kF2}}},
        // Latin-1 text is one key a character; what lies beyond 8 bits reaches no key.
        {"text beyond ASCII",
         {Text("\xC3\xA4\xE2\x82\xAC"
               "a")},
         {{0xE4}, Char('a')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KeyPress> keys = Read(c.events);
        ASSERT_EQ(keys.size(), c.keys.size());
        for (size_t n = 0; n < keys.size(); ++n) {
            EXPECT_EQ(keys[n].code, c.keys[n].code) << n;
            EXPECT_EQ(keys[n].key, c.keys[n].key) << n;
        }
    }
}

TEST(SdlKeys, OnlyTheKeypadsDigitKeysHaveADigit) {
    std::string digits;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        if (const std::optional<char> d = KeypadDigit(static_cast<SDL_Scancode>(s))) digits += *d;
    }
    EXPECT_EQ(digits, "1234567890");
}

}  // namespace
}  // namespace vumo
