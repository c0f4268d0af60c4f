/*
 * Turns the text of a run script into a list of commands and gives up at the first malformed line
 * by throwing, so a caller gets a whole script or none. ReadScript loads the file and hands its
 * text to ParseScript, which chooses a branch by the first word of a line and fills one
 * ScriptCommand. Pointer lines go on to ParsePointer. The buttons held are the one thing carried
 * from line to line, so the same "move" line can give different events depending on the lines
 * before it.
 */
#include "script.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "model/text_fields.h"

namespace vumo {
namespace {

// Throws and never returns, so the branches below need no way out after calling it. A bad third
// line of run.txt gives "run.txt:3: " and the reason.
[[noreturn]] void Fail(const std::string& name, int line, const std::string& what) {
    throw ScriptError(name + ":" + std::to_string(line) + ": " + what);
}

// A whole decimal number, all of text, that fits in out.
template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign, and a minus only for a signed Number:
    // "tick -1" fails because the count is unsigned. A number too large sets ec.
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Without the test of ptr, "12x" would pass as 12.
    return ec == std::errc() && ptr == end;
}

constexpr std::pair<std::string_view, PointerAction> kPointerActions[] = {
    {"down", PointerAction::kDown},
    {"move", PointerAction::kMove},
    {"up", PointerAction::kUp},
    {"wheel", PointerAction::kWheel}};
constexpr std::pair<std::string_view, uint32_t> kPointerButtons[] = {
    {"left", kPrimaryButton}, {"middle", kMiddleButton}, {"right", kSecondaryButton}};

// The words of text between single blanks; an empty one where two blanks meet or at an end.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    for (;;) {
        // With no blank left, find gives npos, which min turns into the text's size; that ends the
        // loop after the last word. Empty text gives one empty word.
        const size_t end = std::min(text.find(' ', pos), text.size());
        words.push_back(text.substr(pos, end - pos));
        if (end == text.size()) return words;
        pos = end + 1;
    }
}

// "ACTION X Y [N] [BUTTON] [shift]" into pointer, its buttons following from those held before;
// false when malformed.
bool ParsePointer(std::string_view arg, uint32_t& held, Pointer& pointer) {
    const std::vector<std::string_view> words = Words(arg);
    // A doubled blank shows up as an empty word, so "down 4  5" is refused here.
    if (words.size() < 3 ||
        std::any_of(words.begin(), words.end(), [](std::string_view w) { return w.empty(); }))
        return false;
    const auto known = std::find_if(std::begin(kPointerActions), std::end(kPointerActions),
                                    [&](const auto& a) { return a.first == words[0]; });
    if (known == std::end(kPointerActions) || !ParseNumber(words[1], pointer.x) ||
        !ParseNumber(words[2], pointer.y)) {
        return false;
    }
    pointer.action = known->second;
    size_t next = 3;
    if (pointer.action == PointerAction::kWheel) {
        if (words.size() < 4 || !ParseNumber(words[3], pointer.wheel)) return false;
        next = 4;
    }
    pointer.button = kPrimaryButton;
    bool buttonNamed = false;
    // The optional words may come in either order, "right shift" or "shift right", but each kind
    // only once. The wheel takes no button, so there only "shift" passes.
    for (; next < words.size(); ++next) {
        const auto button = std::find_if(std::begin(kPointerButtons), std::end(kPointerButtons),
                                         [&](const auto& b) { return b.first == words[next]; });
        if (button != std::end(kPointerButtons) && !buttonNamed &&
            pointer.action != PointerAction::kWheel) {
            pointer.button = button->second;
            buttonNamed = true;
        } else if (words[next] == "shift" && (pointer.modifiers & kShiftModifier) == 0) {
            pointer.modifiers |= kShiftModifier;
        } else {
            return false;
        }
    }
    // A move names no button: it reports those held.
    if (pointer.action == PointerAction::kMove && buttonNamed) return false;
    // held changes only once the whole line has proved good, and before it is copied: a "down"
    // reports its own button as held, an "up" no longer does. After left down, right down and left
    // up, only the right bit remains.
    if (pointer.action == PointerAction::kDown) held |= ButtonBit(pointer.button);
    if (pointer.action == PointerAction::kUp) held &= ~ButtonBit(pointer.button);
    pointer.buttons = held;
    return true;
}

}  // namespace

std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& name) {
    std::vector<ScriptCommand> commands;
    uint32_t buttonsHeld = 0;  // the pointer's buttons, as the "pointer" lines so far leave them
    int lineNumber = 0;
    for (const std::string_view line : TextLines(text)) {
        // Counted before blank and comment lines are skipped, so that the number matches the line
        // in the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

        // Only a blank ends the command word. A tab does not, and a line starting with a blank has
        // an empty word; both end as unknown commands, even " # note".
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
            // Names are tried first, which hides no single character because every name has at
            // least two.
            if (const NamedKey* named = FindNamedKey(arg)) {
                command.value = named->code;
                command.key = named->key;
            } else if (arg.size() == 1) {
                // Through unsigned char a byte above 127 keeps its value, 0xE9 becoming 233, where
                // a signed char would widen to a huge code.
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
                     "\"pointer\" needs down, move, up or wheel, a position X Y (and the wheel's "
                     "notches), then optionally left, middle or right and shift: " +
                         Excerpt(line));
            }
        } else if (word == "tick" || word == "frame") {
            command.op = word == "tick" ? ScriptOp::Tick : ScriptOp::Frame;
            command.value = 1;
            // Tested by the blank and not by arg, so a bare "tick" keeps the count 1 while "tick "
            // with nothing after it is an error. A count of 0 is accepted.
            if (space != std::string_view::npos && !ParseNumber(arg, command.value)) {
                Fail(name, lineNumber,
                     "\"" + std::string(word) + "\" takes an optional count: " + Excerpt(line));
            }
        } else if (word == "shot") {
            command.op = ScriptOp::Shot;
            if (arg.empty()) Fail(name, lineNumber, "\"shot\" needs a file name");
            // The path is the whole rest of the line, blanks included. It is copied because arg
            // only views the script's text, which ReadScript drops when it returns.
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
    // Only an empty path gives no script; an empty file gives one that is already at its end.
    if (path.empty()) return std::nullopt;
    const Result<std::string> text = ReadFileText(path);
    if (!text) throw ScriptError(path + ": cannot read the script: " + text.Error().message);
    return Script(ParseScript(*text, path));
}

}  // namespace vumo
