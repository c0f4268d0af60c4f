/*
 * Takes the text of a data file apart into lines, comma-separated fields and numbers. ReadFileText
 * fetches the bytes, TextReader hands out lines in order and counts them, and NextField or NextInt
 * eats a line from the front. StrToInt is strict and throws ConvertError, while HexValue accepts
 * any characters.
 */
#include "text_fields.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "errors.h"

namespace vumo {

namespace {

constexpr char kCtrlZ = 26;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

// "5,6,7" gives field "5" and leaves "6,7". The last field empties the line, and further calls
// then give empty fields, on which NextInt throws.
void NextField(std::string& line, std::string& field) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) {
        field = std::move(line);
        line.clear();
        return;
    }
    field.assign(line, 0, comma);
    line.erase(0, comma + 1);
}

int32_t StrToInt(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // Only leading spaces are skipped; one after the digits is refused as a bad character.
    const std::string_view rest = text.substr(pos);

    // Hexadecimal: a prefix and no sign; the bit pattern of up to 32 bits is the value.
    size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        prefix = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        prefix = 2;
    }
    if (prefix != 0) {
        const std::string_view digits = rest.substr(prefix);
        if (digits.empty()) ThrowNotAnInteger(text);
        uint64_t value = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) ThrowNotAnInteger(text);
            value = value * 16 + static_cast<uint64_t>(d);
            // Checked after each digit, so that value cannot overflow 64 bits however long the
            // text is.
            if (value > 0xFFFFFFFFu) ThrowNotAnInteger(text);
        }
        // The bits are kept, not the magnitude: "$FFFFFFFF" becomes -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    // Decimal: optional sign, then digits within the int32 range.
    size_t i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
        negative = rest[i] == '-';
        ++i;
    }
    if (i == rest.size()) ThrowNotAnInteger(text);
    // The negative side reaches one further: "-2147483648" passes, "2147483648" throws.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c < '0' || c > '9') ThrowNotAnInteger(text);
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) ThrowNotAnInteger(text);
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

int32_t NextInt(std::string& line) {
    std::string field;
    NextField(line, field);
    return StrToInt(field);
}

uint32_t HexValue(std::string_view text) {
    uint32_t v = 0;
    for (char c : text) {
        // "1G2" therefore gives 0x102, and beyond eight characters the earliest digits fall out at
        // the top.
        v <<= 4;  // every character shifts, even one that is no digit
        const int d = HexDigit(c);
        if (d >= 0) v += static_cast<uint32_t>(d);
    }
    return v;
}

void SplitColor(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
    // Keeps the top 5, 6 and 5 bits of the three bytes: 0xFF8040 gives 31, 32 and 8.
    red = static_cast<uint8_t>((colour >> 19) & 0x1F);
    green = static_cast<uint8_t>((colour >> 10) & 0x3F);
    blue = static_cast<uint8_t>((colour >> 3) & 0x1F);
}

TextReader::TextReader(std::string text) : text_(std::move(text)) {
    const size_t stop = text_.find(kCtrlZ);
    if (stop != std::string::npos) text_.resize(stop);
}

bool TextReader::AtEnd() const {
    return pos_ >= text_.size();
}

std::string TextReader::ReadLine() {
    // Counted even at the end of the text, where the line returned is empty.
    ++lineNumber_;
    if (AtEnd()) return {};
    const size_t cr = text_.find('\r', pos_);
    if (cr == std::string::npos) {
        std::string line = text_.substr(pos_);
        pos_ = text_.size();
        return line;
    }
    std::string line = text_.substr(pos_, cr - pos_);
    pos_ = cr + 1;
    // Only a line feed right after the carriage return belongs to the line end; a bare one stays
    // inside the line.
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
}

// Numbers lines as TextReader does and stops at the same Ctrl-Z: "a\r\nb\nc" gives 2, and 0 means
// there is no bare line feed.
int FirstBareLineFeedLine(std::string_view text) {
    const size_t stop = text.find(kCtrlZ);
    if (stop != std::string_view::npos) text = text.substr(0, stop);
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            ++line;
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            return line;
        }
    }
    return 0;
}

bool ReadFileText(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    // Cleared so that an older failure is not reported; EIO stands in when the library sets no
    // errno.
    errno = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, n);
        // A short read means either the end or an error, and ferror below tells them apart.
        if (n < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        error = std::strerror(errno != 0 ? errno : EIO);
        // Drops the part already read, so a failed call leaves text empty.
        text.clear();
        return false;
    }
    return true;
}

}  // namespace vumo
