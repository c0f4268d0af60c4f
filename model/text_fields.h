#pragma once
// Comma-separated fields, the run-time library's integer conversion, hexadecimal colours,
// and the line reader both text formats share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace vumo {

// What TextLines does with a CR just before a line's LF.
enum class LineCr {
    kDrop,  // a CR LF file reads as an LF one (a CR that ends the text goes too)
    kKeep,  // the CR stays part of the line, for a reader that counts or refuses it
};

// The lines of a text whose lines end at LF, without the LF: a last line without LF counts, no
// line follows a last LF, and an empty text has none.
std::vector<std::string_view> TextLines(std::string_view text, LineCr cr = LineCr::kDrop);

// Takes the first field off line: the text before the first comma (the comma is dropped),
// or the whole line when there is none.
void NextField(std::string& line, std::string& field);

// The run-time library's integer conversion: leading blanks (code 32 only), then a decimal
// number with optional sign, or a hexadecimal one with "$", "x", "X", "0x" or "0X" prefix
// (at most 32 bits, taken as int32). Nothing may follow. Throws ConvertError with
// "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view text);

// NextField, then StrToInt on the field (the field is gone from line even when it fails).
int32_t NextInt(std::string& line);

// Hexadecimal digits, upper-cased; every character shifts in four bits, non-digits add 0.
uint32_t HexValue(std::string_view text);

// 0xRRGGBB into the 5/6/5 channels of the render buffer.
void SplitColor(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);

// A text file read line by line: a line ends at CR, optionally followed by LF (a bare LF is
// part of the line); a Ctrl-Z (code 26) or the end of the file ends the text. Reading past the
// end gives empty lines.
class TextReader {
  public:
    explicit TextReader(std::string text);
    bool AtEnd() const;
    std::string ReadLine();
    int LineNumber() const { return lineNumber_; }  // 1-based number of the last line read

  private:
    std::string text_;
    size_t pos_ = 0;
    int lineNumber_ = 0;
};

// The number of the line (as TextReader counts them) that holds the text's first LF without a
// CR before it, or 0 when there is none. Such a file reads as fewer, longer lines.
int FirstBareLineFeedLine(std::string_view text);

// The largest text file a loader reads (a scene, the face library, a headless script): far
// above any real one (a full N = 20 scene is under 1 MB), and small enough that no file can
// exhaust memory.
inline constexpr size_t kMaxTextFileBytes = size_t{64} << 20;

// How much of a text a message quotes: a longer text is cut (see Excerpt).
inline constexpr size_t kExcerptLength = 80;

// The length of the well-formed UTF-8 sequence that starts at text[pos], or 0 when none does.
size_t Utf8SequenceLength(std::string_view text, size_t pos);

// What an excerpt makes of the bytes from 128 up.
enum class HighBytes {
    kText,  // 8-bit text, as a scene's own (UTF-8 or Latin-1): kept as they are
    kUtf8,  // text that must be UTF-8: its characters kept, any other byte written as \xHH
};

// Text as a message quotes it: control characters but the tab written as \n, \r or \xHH, so
// that a quote always stays on one line, and at most kExcerptLength characters of that, a longer
// text ending in "... (N characters)" with N its whole length.
std::string Excerpt(std::string_view text, HighBytes high = HighBytes::kText);

// At most maxBytes from the start of the regular file at path. The reason fails it when the file
// cannot be opened or read, or is no regular file (a folder, a FIFO, a device): such a file is
// never read, and opening it never waits.
Result<std::string> ReadFilePrefix(const std::string& path, size_t maxBytes);

// The whole regular file at path. Fails as ReadFilePrefix does, or when the file holds more than
// kMaxTextFileBytes.
Result<std::string> ReadFileText(const std::string& path);

}  // namespace vumo
