/*
 * Turns the text of a key file into two lists and translates pressed keys through them. LoadKeyMap
 * reads the file and passes its text to ParseKeyMap, which records the key that stands in for an
 * action's own key and the own keys thereby given up. MapKey then needs only those lists. Problems
 * are appended to the caller's vector, and the good lines still count.
 */
#include "game/key_map.h"

#include <algorithm>
#include <system_error>

#include "model/text_fields.h"
#include "platform/script.h"

namespace vumo {
namespace {

const GameAction* FindAction(std::string_view name) {
    for (const GameAction& action : kGameActions) {
        if (action.name == name) return &action;
    }
    return nullptr;
}

std::optional<GameKey> ParseKeyName(std::string_view word) {
    if (const NamedKey* named = FindNamedKey(word)) return GameKey{named->code, named->key};
    // A space must be written by its name, since the bare character separates the fields; an empty
    // word ends here too.
    if (word.size() != 1 || word[0] == ' ') return std::nullopt;
    // Through unsigned char, a byte above 127 keeps its value instead of turning into a huge code
    // by sign extension.
    const auto code = static_cast<uint32_t>(static_cast<unsigned char>(word[0]));
    return GameKey{code, KeyIdOfCode(code)};
}

}  // namespace

KeyMap ParseKeyMap(std::string_view text, std::vector<std::string>& problems) {
    KeyMap map;
    size_t lineNumber = 0;
    for (const std::string_view line : TextLines(text)) {
        ++lineNumber;
        const std::string where = "keys:" + std::to_string(lineNumber) + ": ";
        // Blank lines and comments count towards the limit as well.
        if (lineNumber > kKeyMapMaxLines) {
            problems.push_back(where + "more than " + std::to_string(kKeyMapMaxLines) +
                               " lines; the rest is ignored");
            break;
        }
        if (line.empty() || line.front() == '#') continue;
        // Only the first space splits the line, so a second one becomes part of the key's name and
        // the line is refused.
        const size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        const std::string_view keyName =
            space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        const GameAction* action = FindAction(name);
        const std::optional<GameKey> key = ParseKeyName(keyName);
        if (action == nullptr) {
            problems.push_back(where + "no such action: " + Excerpt(std::string(line)));
        } else if (!key) {
            problems.push_back(where + "needs one character or a key name (space, tab, ...): " +
                               Excerpt(std::string(line)));
        } else {
            // The last line for a key decides what it does.
            std::erase_if(map.keys, [&](const auto& entry) { return entry.first == *key; });
            map.keys.emplace_back(*key, action->key);
            if (std::find(map.released.begin(), map.released.end(), action->key) ==
                map.released.end()) {
                map.released.push_back(action->key);
            }
        }
    }
    return map;
}

// The list of keys is searched before the released ones, so an own key that is listed again still
// acts. The result is not mapped again: with "slide-right l" and "slide-left r", l gives r and r
// gives l.
std::optional<GameKey> MapKey(const KeyMap& map, GameKey key) {
    for (const auto& [from, to] : map.keys) {
        if (from == key) return to;
    }
    if (std::find(map.released.begin(), map.released.end(), key) != map.released.end())
        return std::nullopt;
    return key;
}

std::filesystem::path KeyMapPath(const std::filesystem::path& progressFile) {
    return progressFile.parent_path() / "keys";
}

KeyMap LoadKeyMap(const std::filesystem::path& path, std::vector<std::string>& problems) {
    std::error_code ec;
    // With ec, a path that cannot be examined counts as absent instead of throwing.
    if (!std::filesystem::exists(path, ec)) return {};
    // The one extra byte tells a file that is too long from one of exactly the limit.
    const Result<std::string> read = ReadFilePrefix(path.string(), kKeyMapMaxBytes + 1);
    if (!read) {
        problems.push_back("keys: " + Excerpt(path.string()) + " cannot be read (" +
                           read.Error().message + "); the keys stay as they are");
        return {};
    }
    const std::string& text = *read;
    if (text.size() > kKeyMapMaxBytes) {
        problems.push_back("keys: " + Excerpt(path.string()) + " is longer than " +
                           std::to_string(kKeyMapMaxBytes) + " bytes; the keys stay as they are");
        return {};
    }
    return ParseKeyMap(text, problems);
}

}  // namespace vumo
