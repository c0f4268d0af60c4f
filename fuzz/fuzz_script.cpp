// Arbitrary bytes as a headless run script. The reader either refuses the text with a message
// that names the line, or gives commands that hold what the game relies on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/script.h"

// Parses the bytes, then checks every command before the list is moved into the Script that is
// drained at the end. Only ScriptError is caught, so any other exception ends the run as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<vumo::ScriptCommand> commands;
    try {
        commands = vumo::ParseScript(text, "fuzz.script");
    } catch (const vumo::ScriptError& error) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (std::string_view(error.what()).rfind("fuzz.script:", 0) != 0) {
            vumo::fuzz::Fail("script error without the script's name and line");
        }
        return 0;
    }
    int lastLine = 0;
    for (const vumo::ScriptCommand& c : commands) {
        // Starting from 0, this demands line numbers of at least 1 that strictly rise, so two
        // commands on one line fail too.
        if (c.line <= lastLine) vumo::fuzz::Fail("command lines out of order");
        lastLine = c.line;
        if (c.op == vumo::ScriptOp::Key && c.value > 255) vumo::fuzz::Fail("key code past 255");
        if (c.op == vumo::ScriptOp::Shot && c.path.empty()) vumo::fuzz::Fail("shot without path");
        const bool held = (c.pointer.buttons & vumo::ButtonBit(vumo::kPrimaryButton)) != 0;
        const vumo::PointerAction action = c.pointer.action;
        if (c.op == vumo::ScriptOp::Pointer && ((action == vumo::PointerAction::kDown && !held) ||
                                                (action == vumo::PointerAction::kUp && held))) {
            vumo::fuzz::Fail("a pointer's button not held after its down, or held after its up");
        }
    }
    vumo::Script script(std::move(commands));
    // Drains the script; afterwards AtEnd and Peek must both agree that nothing is left.
    while (script.Next() != nullptr) {
    }
    if (!script.AtEnd() || script.Peek() != nullptr) vumo::fuzz::Fail("script does not end");
    return 0;
}
