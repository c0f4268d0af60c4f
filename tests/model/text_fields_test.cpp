/*
 * Checks the helpers that turn raw text into fields, numbers, colours, lines and whole files. Most
 * tests run a table of inputs through one helper and stream the input into the failure message, so
 * a failing row can be told apart. The helpers build on each other: NextInt shows the combined
 * effect of NextField and StrToInt, and conversion errors quote their field in the form Excerpt
 * gives. NextField, NextInt and TextReader consume their input, so successive calls on one object
 * depend on their order. Only the file test touches the disk, in a directory named after the
 * process id.
 */
#include "model/text_fields.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/errors.h"

namespace vumo {
namespace {

TEST(NextField, TakesTextBeforeFirstCommaAndDropsTheComma) {
    struct Case {
        std::string line, field, rest;
    };
    // Blanks belong to the field and are kept. "a," and "abc" both leave an empty rest, so the
    // rest alone does not tell a trailing empty field from no further field.
    const Case cases[] = {
        {"a,b,c", "a", "b,c"}, {"a,", "a", ""}, {",b", "", "b"},
        {"abc", "abc", ""},    {"", "", ""},    {" a ,b", " a ", "b"},
    };
    for (const Case& c : cases) {
        // The old content shows up if an empty field, as in ",b", leaves the output unassigned.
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
    // Leading spaces are skipped, and a sign goes with decimal digits only. Hexadecimal is read as
    // a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 the smallest integer. The value sets the
    // limit, not the digit count: the nine digits of $000000001 still give 1.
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
    // Spaces may lead but not trail, and a tab is no leading blank. 2147483648 is one past the
    // decimal range, and $100000000 needs a 33rd bit.
    const char* bad[] = {"",    "   ",         "-",          "+",   "$",          "0x",   "x",
                         "7 ",  "\t7",         "1a",         "12;", "2147483648", "-$10", "+$1",
                         "- 5", "-2147483649", "$100000000", "1,2", "0x 1",       "1e3"};
    for (const char* text : bad) {
        try {
            StrToInt(text);
            // Records the failure without leaving the function, so the remaining inputs are still
            // tried.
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
    EXPECT_THROW(
        {
            try {
                // The inner handler checks the message, then throws again so that EXPECT_THROW
                // still sees the exception.
                NextInt(line);
            } catch (const ConvertError& e) {
                EXPECT_STREQ(e.what(), "'7 ' is not a valid integer value");
                throw;
            }
        },
        ConvertError);
    // "7 " and its comma are gone although the conversion threw, so a caller that catches the
    // error goes on with the next field.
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
    // Each character shifts the value left by four bits, and one that is no hex digit adds zero:
    // "FF0 " becomes 0xFF00, while the blank leading " FF0" changes nothing. A ninth digit pushes
    // the first out at the top, so "123456789" leaves 0x23456789.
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
    // Red and blue keep five bits, green six. 0x123456 splits into 0x12 >> 3 = 2, 0x34 >> 2 = 13
    // and 0x56 >> 3 = 10. The byte above red is ignored, as 0xAB000000 shows.
    const Case cases[] = {
        {0xFFFFFF, 31, 63, 31}, {0x808080, 16, 32, 16}, {0x123456, 2, 13, 10},
        {0x00FF00, 0, 63, 0},   {0x070307, 0, 0, 0},    {0xAB000000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // 99 is beyond the largest result, 63, so a channel left unwritten cannot pass.
        uint8_t r = 99, g = 99, b = 99;
        SplitColor(c.colour, r, g, b);
        EXPECT_EQ(r, c.red) << std::hex << c.colour;
        EXPECT_EQ(g, c.green) << std::hex << c.colour;
        EXPECT_EQ(b, c.blue) << std::hex << c.colour;
    }
}

TEST(TextLines, EndsLinesAtLfAndDropsOrKeepsTheCrBeforeIt) {
    using Lines = std::vector<std::string_view>;
    const struct {
        std::string_view text;
        Lines dropped;  // LineCr::kDrop
        Lines kept;     // LineCr::kKeep
    } cases[] = {
        {"", {}, {}},
        {"\n", {""}, {""}},
        {"a\nb", {"a", "b"}, {"a", "b"}},    // a last line without LF counts
        {"a\nb\n", {"a", "b"}, {"a", "b"}},  // none follows a last LF
        {"a\r\n\r\nb\r\n", {"a", "", "b"}, {"a\r", "\r", "b\r"}},
        {"a\rb\r", {"a\rb"}, {"a\rb\r"}},  // a CR inside a line stays; one ending the text goes
        {"\n\n", {"", ""}, {"", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextLines(c.text), c.dropped) << Excerpt(c.text);
        EXPECT_EQ(TextLines(c.text, LineCr::kKeep), c.kept) << Excerpt(c.text);
    }
}

TEST(TextReader, EndsLinesAtCrWithOptionalLfAndTextAtCtrlZ) {
    // A CR ends a line and takes a following LF with it, while a lone LF stays inside "c\nd". In
    // "d\r\r\n" the first CR ends d and the second, with its LF, ends an empty line. The literal
    // is split because "\x1A" would otherwise take the "af" of "after" as more hex digits.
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

    TextReader noFinalEnd("x\r\ny");
    EXPECT_EQ(noFinalEnd.ReadLine(), "x");
    EXPECT_EQ(noFinalEnd.ReadLine(), "y");
    EXPECT_TRUE(noFinalEnd.AtEnd());
}

TEST(FirstBareLineFeedLine, FindsTheLineHoldingAnLfWithoutCr) {
    // Lines count from 1, and 0 means that no bare LF was found.
    EXPECT_EQ(FirstBareLineFeedLine("a\r\nb\r\n"), 0);
    EXPECT_EQ(FirstBareLineFeedLine("a\nb\n"), 1);
    EXPECT_EQ(FirstBareLineFeedLine("a\r\nb\r\nc\nd"), 3);
    EXPECT_EQ(FirstBareLineFeedLine("a\r\n\x1A\n"), 0);  // after Ctrl-Z nothing is read
}

TEST(Excerpt, KeepsMessagesShortAndOnOneLine) {
    struct Case {
        std::string text, excerpt;
    };
    const std::string eighty(80, 'a');
    // The limit of 80 applies to the excerpt, while the number in brackets is the length of the
    // whole text. After 79 letters the two characters of "\\n" would make 81, so the cut falls at
    // 79.
    const Case cases[] = {
        {"", ""},
        {"7 ", "7 "},
        {eighty, eighty},
        {eighty + "b", eighty + "... (81 characters)"},
        {"4\nx\r\t\x1A"
         "\x7F"
         "y",
         "4\\nx\\r\t\\x1A\\x7Fy"},
        // An escape that would cross the length is left out whole.
        {std::string(79, 'a') + "\n", std::string(79, 'a') + "... (80 characters)"},
        {"\xC3\xA4", "\xC3\xA4"},  // bytes from 128 up are text, as the file's own
    };
    for (const Case& c : cases) EXPECT_EQ(Excerpt(c.text), c.excerpt) << c.text;
    // Text that must be UTF-8 keeps its characters and escapes every other byte.
    const Case utf8Cases[] = {
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\x89PNG\r\n", "\\x89PNG\\r\\n"},
        {"a\xE4"
         "b\xC3",
         "a\\xE4b\\xC3"},                                       // Latin-1, a character cut short
        {"\xC0\x80\xED\xA0\x80", "\\xC0\\x80\\xED\\xA0\\x80"},  // overlong, surrogate
        {std::string(79, 'a') + "\xFF", std::string(79, 'a') + "... (80 characters)"},
    };
    // An escaped byte takes four characters here, so "\xFF" after 79 letters does not fit either.
    for (const Case& c : utf8Cases)
        EXPECT_EQ(Excerpt(c.text, HighBytes::kUtf8), c.excerpt) << c.text;
    // The integer error quotes an excerpt of its field, never a whole file read as one line.
    try {
        // 1 << 20 digits plus the LF and the x make the 1048578 characters reported.
        StrToInt(std::string(1 << 20, '1') + "\nx");
        ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "'" + std::string(80, '1') + "... (1048578 characters)' is not a valid integer value");
    }
}

TEST(ReadFileText, ReadsRegularFilesOnlyAndWithinTheLimit) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vumo_read_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string regular = (dir / "scene.vum").string();
    std::ofstream(regular, std::ios::binary) << "spielraumgroesse,4\r\n";
    const std::string fifo = (dir / "fifo.vum").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (dir / "large.vum").string();
    // The file has to exist before resize_file can set its length.
    std::ofstream(large).flush();
    std::filesystem::resize_file(large, kMaxTextFileBytes + 1);  // sparse: no disk is used
    const std::string atLimit = (dir / "limit.vum").string();
    std::ofstream(atLimit).flush();
    // Exactly the limit is still accepted; one byte more, as in large.vum, is refused.
    std::filesystem::resize_file(atLimit, kMaxTextFileBytes);

    const Result<std::string> read = ReadFileText(regular);
    ASSERT_TRUE(read) << read.Error().message;
    EXPECT_EQ(*read, "spielraumgroesse,4\r\n");
    const Result<std::string> full = ReadFileText(atLimit);
    ASSERT_TRUE(full) << full.Error().message;
    EXPECT_EQ(full->size(), kMaxTextFileBytes);

    struct Refused {
        std::string path, reason;
    };
    // The reason tells a directory from other non-regular files. /dev/zero never reaches an end,
    // so reading it to the end would not finish.
    const Refused refused[] = {
        {(dir / "missing.vum").string(), "No such file or directory"},
        {dir.string(), "Is a directory"},
        {fifo, "not a regular file"},  // opening it would wait for a writer for ever
        {"/dev/zero", "not a regular file"},
        {large, "larger than 64 MB, the limit"},
    };
    for (const Refused& r : refused) {
        const Result<std::string> failed = ReadFileText(r.path);
        EXPECT_FALSE(failed) << r.path;
        EXPECT_EQ(failed.Error().message, r.reason) << r.path;
    }

    // A prefix keeps to its bound whatever the file's size.
    const Result<std::string> prefix = ReadFilePrefix(regular, 5);
    ASSERT_TRUE(prefix) << prefix.Error().message;
    // Five of the file's 20 bytes.
    EXPECT_EQ(*prefix, "spiel");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vumo
