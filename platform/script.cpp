#include "script.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "model/text_fields.h"

namespace vumo {
namespace {

[[noreturn]] void Fail(const std::string& name, int line, const std::string& what) {
    throw ScriptError(name + ":" + std::to_string(line) + ": " + what);
}

// A whole decimal number, all of text, that fits in out.
template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Keys the script names by a word: those without a character, and those hard to write alone.
struct NamedKey {
    std::string_view name;
    uint32_t code;
    KeyId key;
};

constexpr NamedKey kNamedKeys[] = {{"esc", kEscapeCode, KeyId::kEscape},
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

const NamedKey* FindNamedKey(std::string_view word) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == word) return &named;
    }
    return nullptr;
}

constexpr std::pair<std::string_view, PointerAction> kPointerActions[] = {
    {"down", PointerAction::kDown}, {"move", PointerAction::kMove}, {"up", PointerAction::kUp}};

// "ACTION X Y" into pointer, its buttons following from those held before; false when malformed.
bool ParsePointer(std::string_view arg, uint32_t& held, Pointer& pointer) {
    const size_t first = arg.find(' ');
    const size_t second = first == std::string_view::npos ? first : arg.find(' ', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view action = arg.substr(0, first);
    const auto known = std::find_if(std::begin(kPointerActions), std::end(kPointerActions),
                                    [&](const auto& a) { return a.first == action; });
    if (known == std::end(kPointerActions) ||
        !ParseNumber(arg.substr(first + 1, second - first - 1), pointer.x) ||
        !ParseNumber(arg.substr(second + 1), pointer.y)) {
        return false;
    }
    pointer.action = known->second;
    pointer.button = kPrimaryButton;
    if (pointer.action == PointerAction::kDown) held |= ButtonBit(kPrimaryButton);
    if (pointer.action == PointerAction::kUp) held &= ~ButtonBit(kPrimaryButton);
    pointer.buttons = held;
    return true;
}

}  // namespace

std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& name) {
    std::vector<ScriptCommand> commands;
    uint32_t buttonsHeld = 0;  // the pointer's buttons, as the "pointer" lines so far leave them
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

        const size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        // The argument is everything after the first blank; "key" takes it verbatim so that
        // "key  " (a blank as the key) stays possible.
        const std::string_view arg =
            space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);

        ScriptCommand command;
        command.line = lineNumber;
        if (word == "key") {
            command.op = ScriptOp::Key;
            if (const NamedKey* named = FindNamedKey(arg)) {
                command.value = named->code;
                command.key = named->key;
            } else if (arg.size() == 1) {
                command.value = static_cast<unsigned char>(arg[0]);
                command.key = KeyIdOfCode(command.value);
            } else {
                Fail(name, lineNumber,
                     "\"key\" needs one character or a key name (esc, space, ...): " +
                         Excerpt(line));
            }
        } else if (word == "code") {
            command.op = ScriptOp::Key;
            if (!ParseNumber(arg, command.value) || command.value > 255) {
                Fail(name, lineNumber, "\"code\" needs a decimal code 0-255: " + Excerpt(line));
            }
            command.key = KeyIdOfCode(command.value);
        } else if (word == "pointer") {
            command.op = ScriptOp::Pointer;
            if (!ParsePointer(arg, buttonsHeld, command.pointer)) {
                Fail(name, lineNumber,
                     "\"pointer\" needs down, move or up and a position X Y: " + Excerpt(line));
            }
        } else if (word == "tick" || word == "frame") {
            command.op = word == "tick" ? ScriptOp::Tick : ScriptOp::Frame;
            command.value = 1;
            if (space != std::string_view::npos && !ParseNumber(arg, command.value)) {
                Fail(name, lineNumber,
                     "\"" + std::string(word) + "\" takes an optional count: " + Excerpt(line));
            }
        } else if (word == "shot") {
            command.op = ScriptOp::Shot;
            if (arg.empty()) Fail(name, lineNumber, "\"shot\" needs a file name");
            command.path = std::string(arg);
        } else if (word == "stats") {
            command.op = ScriptOp::Stats;
            if (!arg.empty()) Fail(name, lineNumber, "\"stats\" takes no argument");
        } else {
            Fail(name, lineNumber, "unknown command: " + Excerpt(line));
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

std::optional<Script> ReadScript(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::string text, reason;
    if (!ReadFileText(path, text, reason)) {
        throw ScriptError(path + ": cannot read the script: " + reason);
    }
    return Script(ParseScript(text, path));
}

}  // namespace vumo
