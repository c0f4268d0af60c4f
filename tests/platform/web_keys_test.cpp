#include "platform/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vumo {
namespace {

// The page's key names (KeyboardEvent.key) as the game reads them: what types a character of 8
// bits is that character, the keys that type no text are those of the desktop, the page keeps
// everything else.
TEST(PageKeys, KeyNamesAreTheCharactersTheyTypeOrTheKeysTheyName) {
    struct Case {
        std::string name;
        std::optional<uint32_t> code;  // none: the page keeps the key
        KeyId key = KeyId::kCharacter;
    };
    const Case cases[] = {
        {"r", 'r'},
        {"7", '7'},
        {" ", ' '},
        {"R", 'R'},
        {"\xC3\xA9", 0xE9},              // é: two bytes of UTF-8, Latin-1
        {"\xC2\xA0", 0xA0},              // the first two-byte character
        {"\xC4\x80", std::nullopt},      // U+0100: past Latin-1
        {"\xE2\x82\xAC", std::nullopt},  // €: three bytes
        {"\xC3", std::nullopt},          // a lone lead byte
        {"\xE9", std::nullopt},          // a single byte past ASCII is no UTF-8
        {"\xC3\x29", std::nullopt},      // a lead byte without its follower
        {"", std::nullopt},
        {"Shift", std::nullopt},
        {"Home", std::nullopt},
        {"Escape", 9, KeyId::kTab},  // the page opens the list: it has no program to quit
        {"Enter", 13, KeyId::kReturn},
        {"Backspace", 8, KeyId::kBackspace},
        {"Tab", 9, KeyId::kTab},
        {"PageUp", CodeOfKey(KeyId::kPageUp), KeyId::kPageUp},
        {"PageDown", CodeOfKey(KeyId::kPageDown), KeyId::kPageDown},
        {"F2", CodeOfKey(KeyId::kF2), KeyId::kF2},
        {"ArrowUp", CodeOfKey(KeyId::kUp), KeyId::kUp},
        {"ArrowDown", CodeOfKey(KeyId::kDown), KeyId::kDown},
        {"ArrowLeft", CodeOfKey(KeyId::kLeft), KeyId::kLeft},
        {"ArrowRight", CodeOfKey(KeyId::kRight), KeyId::kRight},
        {"escape", std::nullopt},  // names are matched as the page spells them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        const std::optional<Event> event = PageKeyEvent(c.name);
        ASSERT_EQ(event.has_value(), c.code.has_value());
        if (!event) continue;
        EXPECT_EQ(event->type, EventType::kKey);
        EXPECT_EQ(event->code, *c.code);
        // A character is read as the desktop reads its code.
        EXPECT_EQ(event->key, c.key == KeyId::kCharacter ? KeyIdOfCode(*c.code) : c.key);
    }
}

TEST(PageKeys, PointerEventsCarryTheirFieldsAndUnknownActionsAreDropped) {
    const std::optional<Event> drag = PagePointerEvent(1, 0, 1, -20, 640);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->type, EventType::kPointer);
    EXPECT_EQ(drag->pointer, (Pointer{PointerAction::kMove, 0, 1, -20, 640}));
    const std::optional<Event> up = PagePointerEvent(2, 2, 0, 5, 6);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->pointer, (Pointer{PointerAction::kUp, 2, 0, 5, 6}));
    const std::optional<Event> wheel = PagePointerEvent(3, 0, 0, 7, 8, kShiftModifier, -2);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->pointer, (Pointer{PointerAction::kWheel, 0, 0, 7, 8, kShiftModifier, -2}));
    for (const auto& [action, button] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, -1}}) {
        EXPECT_FALSE(PagePointerEvent(action, button, 0, 0, 0)) << action << " " << button;
    }
}

}  // namespace
}  // namespace vumo
