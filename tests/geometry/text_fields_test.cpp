/*
 * Pins down the text helpers that split lines into fields, convert numbers and colours, and break
 * a text into lines, along with the error box's handler. Most tests run tables of input and
 * expected result, so the edge cases stand side by side. NextInt is checked for both of its
 * effects, the number returned and the text left in the line, because callers read field after
 * field from the same string.
 */
#include "geometry/text_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/error_box.h"
#include "geometry/errors.h"

namespace vumo {
namespace {

TEST(NextField, TakesTextBeforeFirstCommaAndDropsTheComma) {
    struct Case {
        std::string line, field, rest;
    };
    const Case cases[] = {
        {"a,b,c", "a", "b,c"}, {"a,", "a", ""}, {",b", "", "b"},
        {"abc", "abc", ""},    {"", "", ""},    {" a ,b", " a ", "b"},
    };
    for (const Case& c : cases) {
        // The stale value shows that an empty field overwrites what was there before.
        std::string line = c.line, field = "stale";
        NextField(line, field);
        EXPECT_EQ(field, c.field) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Hexadecimal is marked by $, x or 0x and fills all 32 bits, so $FFFFFFFF is -1. Leading zeros
    // do not count towards overflow: the nine digits of $000000001 are accepted.
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+5", 5},
        {"  42", 42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$10", 16},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0XaB", 171},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {" $3", 3},
        {"$000000001", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsEverythingElseQuotingTheWholeField) {
    // Leading spaces are allowed, but a leading tab or a trailing space is not, nor is a sign
    // before a hexadecimal prefix. 2147483648 and $100000000 are each one past the largest value
    // their form can hold.
    const char* bad[] = {"",    "   ",         "-",          "+",   "$",          "0x",   "x",
                         "7 ",  "\t7",         "1a",         "12;", "2147483648", "-$10", "+$1",
                         "- 5", "-2147483649", "$100000000", "1,2", "0x 1",       "1e3"};
    for (const char* text : bad) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(NextInt, TakesTheFieldOffEvenWhenConversionFails) {
    std::string line = "12,34";
    EXPECT_EQ(NextInt(line), 12);
    EXPECT_EQ(line, "34");
    EXPECT_EQ(NextInt(line), 34);
    EXPECT_EQ(line, "");

    line = " 7,x";
    EXPECT_EQ(NextInt(line), 7);
    EXPECT_EQ(line, "x");

    line = "7 ,x";
    // EXPECT_THROW checks only the type, so the inner handler compares the message and rethrows.
    EXPECT_THROW(
        {
            try {
                NextInt(line);
            } catch (const ConvertError& e) {
                EXPECT_STREQ(e.what(), "'7 ' is not a valid integer value");
                throw;
            }
        },
        ConvertError);
    // The field was removed before its conversion failed, so the next read starts at x.
    EXPECT_EQ(line, "x");

    line = "";
    try {
        NextInt(line);
        ADD_FAILURE() << "empty line accepted";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

TEST(HexValue, ShiftsForEveryCharacterAndNeverFails) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Each character shifts the value left by four bits, and one that is no hex digit adds 0. A
    // trailing space thus turns FF0 into 0xFF00, and the ninth digit of 123456789 pushes the
    // leading 1 out.
    const Case cases[] = {
        {"FF8000", 0xFF8000},
        {"ff8000", 0xFF8000},
        {" FF0", 0xFF0},
        {"FF0 ", 0xFF00},
        {"F0G0", 0xF000},
        {"123456789", 0x23456789},
        {"#FF0000", 0xFF0000},
        {"", 0},
        {"zz", 0},
        {"FFFFFFFF", 0xFFFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(HexValue(c.text), c.value) << c.text;
}

TEST(SplitColor, TakesTheTopBitsOfEachChannel) {
    struct Case {
        uint32_t colour;
        int red, green, blue;
    };
    // Red and blue keep their top five bits, green its top six. For 0x123456, 0x12 >> 3 is 2, 0x34
    // >> 2 is 13 and 0x56 >> 3 is 10. The byte above red is ignored.
    const Case cases[] = {
        {0xFFFFFF, 31, 63, 31}, {0x808080, 16, 32, 16}, {0x123456, 2, 13, 10},
        {0x00FF00, 0, 63, 0},   {0x070307, 0, 0, 0},    {0xAB000000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t r = 99, g = 99, b = 99;
        SplitColor(c.colour, r, g, b);
        EXPECT_EQ(r, c.red) << std::hex << c.colour;
        EXPECT_EQ(g, c.green) << std::hex << c.colour;
        EXPECT_EQ(b, c.blue) << std::hex << c.colour;
    }
}

TEST(TextReader, EndsLinesAtCrWithOptionalLfAndTextAtCtrlZ) {
    // The literal is split after \x1A because the a and f of "after" would otherwise be read as
    // more hex digits of the escape. The lone LF between c and d stays inside its line, while CR
    // CR LF ends two lines, the second one empty.
    TextReader reader(
        "a\r\nb\rc\nd\r\r\ne\x1A"
        "after\r\n");
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c\nd", "", "e"}));
    EXPECT_EQ(reader.LineNumber(), 5);
    // Past the end: empty lines, still counted.
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(reader.LineNumber(), 6);

    // A last line without a line end is still returned whole.
    TextReader noFinalEnd("x\r\ny");
    EXPECT_EQ(noFinalEnd.ReadLine(), "x");
    EXPECT_EQ(noFinalEnd.ReadLine(), "y");
    EXPECT_TRUE(noFinalEnd.AtEnd());
}

// The result counts lines from 1, and 0 means that no bare LF was found. In the third text two CR
// LF pairs come first, which gives 3.
TEST(FirstBareLineFeedLine, FindsTheLineHoldingAnLfWithoutCr) {
    EXPECT_EQ(FirstBareLineFeedLine("a\r\nb\r\n"), 0);
    EXPECT_EQ(FirstBareLineFeedLine("a\nb\n"), 1);
    EXPECT_EQ(FirstBareLineFeedLine("a\r\nb\r\nc\nd"), 3);
    EXPECT_EQ(FirstBareLineFeedLine("a\r\n\x1A\n"), 0);  // after Ctrl-Z nothing is read
}

TEST(ErrorBox, GoesThroughTheInstalledHandlerUntilItIsRemoved) {
    std::vector<std::string> shown;
    SetErrorBoxHandler([&](const std::string& message) { shown.push_back(message); });
    ErrorBox("first");
    ErrorBox("second");
    // With no handler installed the message goes to standard error, so the third one must appear
    // there and not in shown.
    SetErrorBoxHandler(nullptr);
    ::testing::internal::CaptureStderr();
    ErrorBox("third");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    EXPECT_NE(err.find("third"), std::string::npos);
}

}  // namespace
}  // namespace vumo
