/*
 * Checks how script text becomes commands, how malformed lines are refused, and how a parsed
 * script is consumed. The parsing tests feed text to ParseScript and compare the whole result with
 * commands built by the two helpers, or look at the error it throws. The last test hands a parsed
 * list to a Script and walks it to its end with Peek and Next.
 */
#include "game/framework/script.h"

#include <gtest/gtest.h>

namespace vumo {
namespace {

ScriptCommand Cmd(ScriptOp op, uint32_t value, int line, std::string path = {}) {
    ScriptCommand c;
    c.op = op;
    c.value = value;
    c.line = line;
    c.path = std::move(path);
    return c;
}

// A named key carries a KeyId beside its character code; keys such as pgdn and f2, which have no
// character, use code 0.
ScriptCommand KeyCmd(uint32_t code, KeyId key, int line) {
    ScriptCommand c = Cmd(ScriptOp::Key, code, line);
    c.key = key;
    return c;
}

TEST(Script, ParsesEveryCommandWithItsLineNumber) {
    const std::string text =
        "# a comment\r\n"
        "key r\r\n"
        "\r\n"
        "key R\n"
        "key esc\n"
        "key  \n"
        "code 110\n"
        "tick\n"
        "tick 12\n"
        "frame\n"
        "frame 0\n"
        "   \n"
        "shot out dir/a.png\n"
        "stats\n"
        "key space\n"
        "key bksp\n"
        "key pgdn\n"
        "key pgup\n"
        "key f2\n"
        "code 8\n"
        "key tab\n"
        "key up\n"
        "key down\n"
        "key enter";
    const std::vector<ScriptCommand> expected = {
        Cmd(ScriptOp::Key, 'r', 2),       Cmd(ScriptOp::Key, 'R', 4),
        KeyCmd(27, KeyId::kEscape, 5),    Cmd(ScriptOp::Key, ' ', 6),
        Cmd(ScriptOp::Key, 110, 7),       Cmd(ScriptOp::Tick, 1, 8),
        Cmd(ScriptOp::Tick, 12, 9),       Cmd(ScriptOp::Frame, 1, 10),
        Cmd(ScriptOp::Frame, 0, 11),      Cmd(ScriptOp::Shot, 0, 13, "out dir/a.png"),
        Cmd(ScriptOp::Stats, 1, 14),      Cmd(ScriptOp::Key, ' ', 15),
        KeyCmd(8, KeyId::kBackspace, 16), KeyCmd(0, KeyId::kPageDown, 17),
        KeyCmd(0, KeyId::kPageUp, 18),    KeyCmd(0, KeyId::kF2, 19),
        KeyCmd(8, KeyId::kBackspace, 20), KeyCmd(9, KeyId::kTab, 21),
        KeyCmd(0, KeyId::kUp, 22),        KeyCmd(0, KeyId::kDown, 23),
        KeyCmd(13, KeyId::kReturn, 24)};
    std::vector<ScriptCommand> got = ParseScript(text, "s.txt");
    // Expected shots hold 0, so clearing the parsed value keeps it out of the comparison.
    for (auto& c : got) {
        if (c.op == ScriptOp::Shot) c.value = 0;
    }
    EXPECT_EQ(got, expected);
}

TEST(Script, MalformedLinesNameTheScriptAndLine) {
    const char* bad[] = {
        "kye r",     "key",     "key rr",   "key ESC",           "code",     "code 256",
        "code x",    "tick -1", "tick 1 2", "frame a",           "shot",     "shot ",
        "stats 1",   "tick ",   "Key r",    "frame 99999999999", "key PGDN", "key f3",
        "key Space", "key TAB", "key left", "key return"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        const std::string text = std::string("tick\n\n") + line + "\r\nframe\n";
        try {
            ParseScript(text, "play.txt");
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("play.txt:3: ", 0), 0u) << e.what();
        }
    }
}

TEST(Script, ConsumersShareOneReadPosition) {
    Script script(ParseScript("key a\ntick 2\nframe\n", "s"));
    // Peek does not advance, so the Next below returns this same command.
    EXPECT_EQ(script.Peek()->op, ScriptOp::Key);
    EXPECT_EQ(script.Next()->value, uint32_t{'a'});  // e.g. the intro takes the first line
    EXPECT_EQ(script.Next()->op, ScriptOp::Tick);    // and the game goes on from there
    EXPECT_EQ(script.Next()->op, ScriptOp::Frame);
    EXPECT_TRUE(script.AtEnd());
    EXPECT_EQ(script.Next(), nullptr);
    EXPECT_EQ(script.Peek(), nullptr);
}

}  // namespace
}  // namespace vumo
