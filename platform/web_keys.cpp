#include "web_keys.h"

namespace vumo {
namespace {

// The page's names (KeyboardEvent.key) of the keys that type no text; each gives its KeyId's
// code (CodeOfKey), as on the desktop. Escape is the one exception: a page has no program to
// quit, so there Escape opens the puzzle list, and closes it again, as Tab does; the player is
// never left before a page whose game has ended.
struct NamedKey {
    std::string_view name;
    KeyId key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Escape", KeyId::kTab},     {"Enter", KeyId::kReturn},     {"Backspace", KeyId::kBackspace},
    {"Tab", KeyId::kTab},        {"PageUp", KeyId::kPageUp},    {"PageDown", KeyId::kPageDown},
    {"F2", KeyId::kF2},          {"ArrowUp", KeyId::kUp},       {"ArrowDown", KeyId::kDown},
    {"ArrowLeft", KeyId::kLeft}, {"ArrowRight", KeyId::kRight},
};

}  // namespace

std::optional<uint32_t> TypedCharacter(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(name[0]);
    if (name.size() == 1) {
        if (first < 0x80) return first;
        return std::nullopt;
    }
    // Two bytes: U+0080 to U+07FF, of which U+0080 to U+00FF is Latin-1.
    const auto second = static_cast<unsigned char>(name[1]);
    if (name.size() == 2 && (first & 0xE0) == 0xC0 && (second & 0xC0) == 0x80) {
        const uint32_t code = ((first & 0x1Fu) << 6) | (second & 0x3Fu);
        if (code < 256) return code;
    }
    return std::nullopt;
}

std::optional<Event> PageKeyEvent(std::string_view name) {
    if (const std::optional<uint32_t> code = TypedCharacter(name)) {
        return Event{EventType::kKey, *code, KeyIdOfCode(*code)};
    }
    for (const NamedKey& k : kNamedKeys) {
        if (k.name == name) return Event{EventType::kKey, CodeOfKey(k.key), k.key};
    }
    return std::nullopt;
}

std::optional<Event> PagePointerEvent(int action, int button, int buttons, int x, int y,
                                      int modifiers, int wheel) {
    if (action < 0 || action > static_cast<int>(PointerAction::kWheel) || button < 0) {
        return std::nullopt;
    }
    Event event{EventType::kPointer};
    event.pointer = Pointer{static_cast<PointerAction>(action), static_cast<uint32_t>(button),
                            static_cast<uint32_t>(buttons), x, y, static_cast<uint32_t>(modifiers),
                            wheel};
    return event;
}

}  // namespace vumo
