#pragma once
// The page's keys and pointer as the game reads them, apart from the browser: platform_web.cpp
// hands each keydown's name (KeyboardEvent.key) and each pointer event on the canvas to these and
// queues the events they give.

#include <optional>
#include <string_view>

#include "platform.h"

namespace vumo {

// The one character a key's name spells in UTF-8, when it is one of 8 bits: the key typed it.
// Names of other keys ("Shift", "Home") and characters past Latin-1 give none, as the
// desktop's text input gives nothing for them.
std::optional<uint32_t> TypedCharacter(std::string_view name);

// The key event of a page's key name: the character it types, or a key that types no text
// (Escape, Enter, Backspace, Tab, Page Up and Down, F2, the arrow keys) with its KeyId's code as
// on the desktop; none for any other key, which the page keeps.
std::optional<Event> PageKeyEvent(std::string_view name);

// The pointer event of the page's action (0 down, 1 move, 2 up, 3 the wheel: PointerAction), the
// button that changed, the buttons held (the contract's bits), the position in the picture's
// pixels, the modifiers (the contract's bits) and the wheel's notches; none for an action or
// button the contract has not.
std::optional<Event> PagePointerEvent(int action, int button, int buttons, int x, int y,
                                      int modifiers = 0, int wheel = 0);

}  // namespace vumo
