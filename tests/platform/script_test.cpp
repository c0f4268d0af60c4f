/*
 * Feeds script text to ParseScript and compares the commands that come back, field by field, with
 * tables written by hand. Accepted text must yield its commands in order, each with the number of
 * the line it came from, while a malformed line must throw a ScriptError that names script and
 * line. Pointer lines depend on those before them, since the buttons held carry over from line to
 * line. The last test hands parsed commands to a Script and reads them through its single position
 * until it runs out.
 */
#include "platform/script.h"

#include <gtest/gtest.h>

namespace vumo {
namespace {

// Leaves key at ScriptCommand's default, which is what the tables expect for plain characters and
// for commands that are no keys.
ScriptCommand Cmd(ScriptOp op, uint32_t value, int line, std::string path = {}) {
    ScriptCommand c;
    c.op = op;
    c.value = value;
    c.line = line;
    c.path = std::move(path);
    return c;
}

// For keys with an identity of their own; code is 0 where the key has no character, as for the
// arrows.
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
        "key enter\n"
        "key left\n"
        "key right";
    // The argument starts after one space, so "key" with two spaces is the space key, the same as
    // "key space". A code is mapped to its key where it has one: "code 8" equals "key bksp", while
    // "code 110" stays a character. A bare "tick" or "frame" means 1, but an explicit "frame 0"
    // keeps its 0.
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
        KeyCmd(13, KeyId::kReturn, 24),   KeyCmd(0, KeyId::kLeft, 25),
        KeyCmd(0, KeyId::kRight, 26)};
    std::vector<ScriptCommand> got = ParseScript(text, "s.txt");
    // A shot's value is not part of what is checked here; clearing it lets the whole-vector
    // comparison cover its path and line.
    for (auto& c : got) {
        if (c.op == ScriptOp::Shot) c.value = 0;
    }
    EXPECT_EQ(got, expected);
}

TEST(Script, MalformedLinesNameTheScriptAndLine) {
    // Each entry breaks one rule: words are case-sensitive, a code ends at 255, numbers must be
    // whole and fit, separators are single spaces, and a button may follow "down" or "up" but not
    // "move" or "wheel".
    const char* bad[] = {"kye r",
                         "key",
                         "key rr",
                         "key ESC",
                         "code",
                         "code 256",
                         "code x",
                         "tick -1",
                         "tick 1 2",
                         "frame a",
                         "shot",
                         "shot ",
                         "stats 1",
                         "tick ",
                         "Key r",
                         "frame 99999999999",
                         "key PGDN",
                         "key f3",
                         "key Space",
                         "key TAB",
                         "key Left",
                         "key return",
                         "pointer",
                         "pointer down",
                         "pointer down 1",
                         "pointer down 1 2 3",
                         "pointer press 1 2",
                         "pointer Down 1 2",
                         "pointer down x 2",
                         "pointer down 1.5 2",
                         "pointer down 1 +2",
                         "pointer up 99999999999 0",
                         "pointer move 1  2",
                         "pointer down 1 2 ",
                         "pointer down 1 2 rigth",
                         "pointer down 1 2 right left",
                         "pointer down 1 2 shift shift",
                         "pointer move 1 2 right",
                         "pointer wheel 1 2",
                         "pointer wheel 1 2 x",
                         "pointer wheel 1 2 1 right",
                         "Pointer down 1 2"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        const std::string text = std::string("tick\n\n") + line + "\r\nframe\n";
        try {
            ParseScript(text, "play.txt");
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            // rfind from position 0 can match only at the start, so this checks the message's
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind("play.txt:3: ", 0), 0u) << e.what();
        }
    }
}

// A drag as the script writes it: each line's pointer event, with the primary button held from
// its "down" to its "up".
TEST(Script, PointerLinesGiveTheEventAndTheButtonHeld) {
    const std::vector<ScriptCommand> got = ParseScript(
        "pointer move 5 6\n"
        "pointer down 300 200\n"
        "pointer move -40 900\n"
        "pointer up 0 0\n"
        "pointer move 1 2\n"
        "pointer up 3 4\n",
        "s");
    const uint32_t held = ButtonBit(kPrimaryButton);
    // The held mask is taken after the line's own change: a "down" already includes its button, an
    // "up" no longer does.
    const Pointer want[] = {
        {PointerAction::kMove, kPrimaryButton, 0, 5, 6},
        {PointerAction::kDown, kPrimaryButton, held, 300, 200},
        {PointerAction::kMove, kPrimaryButton, held, -40, 900},
        {PointerAction::kUp, kPrimaryButton, 0, 0, 0},
        {PointerAction::kMove, kPrimaryButton, 0, 1, 2},
        {PointerAction::kUp, kPrimaryButton, 0, 3, 4},  // an "up" without a "down" holds nothing
    };
    // Must stop the test on a mismatch, as the loop indexes want by got's size.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].op, ScriptOp::Pointer);
        EXPECT_EQ(got[i].pointer, want[i]);
        EXPECT_EQ(got[i].line, static_cast<int>(i) + 1);
    }
}

// The other buttons and Shift: each button is held from its own "down" to its own "up", and a
// move reports every button held.
TEST(Script, PointerLinesNameButtonsShiftAndTheWheel) {
    const std::vector<ScriptCommand> got = ParseScript(
        "pointer down 1 2 right\n"
        "pointer down 3 4 shift\n"
        "pointer move 5 6 shift\n"
        "pointer up 7 8 right\n"
        "pointer up 9 10 left shift\n"
        "pointer down 11 12 middle\n"
        "pointer wheel 13 14 -3\n"
        "pointer wheel 15 16 2 shift\n",
        "s");
    const uint32_t right = ButtonBit(kSecondaryButton);
    const uint32_t left = ButtonBit(kPrimaryButton);
    const uint32_t middle = ButtonBit(kMiddleButton);
    // Buttons add up and leave one by one: right, then right and left, then left alone once right
    // goes up. Middle is never released, so both wheel lines still report it. Shift counts just
    // for the line that names it, hence none on the fourth. A line without a button name carries
    // the primary button.
    const Pointer want[] = {
        {PointerAction::kDown, kSecondaryButton, right, 1, 2},
        {PointerAction::kDown, kPrimaryButton, right | left, 3, 4, kShiftModifier},
        {PointerAction::kMove, kPrimaryButton, right | left, 5, 6, kShiftModifier},
        {PointerAction::kUp, kSecondaryButton, left, 7, 8},
        {PointerAction::kUp, kPrimaryButton, 0, 9, 10, kShiftModifier},
        {PointerAction::kDown, kMiddleButton, middle, 11, 12},
        {PointerAction::kWheel, kPrimaryButton, middle, 13, 14, 0, -3},
        {PointerAction::kWheel, kPrimaryButton, middle, 15, 16, kShiftModifier, 2},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].pointer, want[i]);
    }
}

TEST(Script, ConsumersShareOneReadPosition) {
    Script script(ParseScript("key a\ntick 2\nframe\n", "s"));
    // Peek does not advance, so the Next after it returns this same command.
    EXPECT_EQ(script.Peek()->op, ScriptOp::Key);
    EXPECT_EQ(script.Next()->value, uint32_t{'a'});  // e.g. the intro takes the first line
    EXPECT_EQ(script.Next()->op, ScriptOp::Tick);    // and the game goes on from there
    EXPECT_EQ(script.Next()->op, ScriptOp::Frame);
    EXPECT_TRUE(script.AtEnd());
    // Reading past the end is allowed and gives null, so callers can loop until then.
    EXPECT_EQ(script.Next(), nullptr);
    EXPECT_EQ(script.Peek(), nullptr);
}

}  // namespace
}  // namespace vumo
