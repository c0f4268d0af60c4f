/*
 * Turns raw file bytes into text, lines, fields and numbers, and turns bad input into messages
 * that can be quoted. ReadFileText bounds a file's size through ReadFilePrefix; its text can then
 * be cut by TextLines, at LF, or by TextReader, at CR. NextField and NextInt consume a line from
 * the left, so the order of calls is the order of the fields. Errors travel in two ways: number
 * conversion throws ConvertError, while file reading returns a Failure inside the Result.
 */
#include "model/text_fields.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/errors.h"

namespace vumo {

namespace {

constexpr char kCtrlZ = 26;

// Gives -1 for a non-digit, which StrToInt refuses and HexValue skips.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
    throw ConvertError("'" + Excerpt(text) + "' is not a valid integer value");
}

}  // namespace

// The views point into the caller's text, which must outlive them unchanged.
std::vector<std::string_view> TextLines(std::string_view text, LineCr cr) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        // Without another LF, find gives npos, the largest size_t, so min picks the end of the
        // text; pos then lands one past it and the loop stops.
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        if (cr == LineCr::kDrop && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// "a,,b" gives "a", then an empty field, then "b". An empty line also gives an empty field, so a
// caller can't tell a missing field from an empty one. line and field must be different strings.
void NextField(std::string& line, std::string& field) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) {
        field = std::move(line);
        // A moved-from string has unspecified contents, so it is emptied explicitly.
        line.clear();
        return;
    }
    field.assign(line, 0, comma);
    line.erase(0, comma + 1);
}

int32_t StrToInt(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const std::string_view rest = text.substr(pos);

    // Hexadecimal: a prefix and no sign; the bit pattern of up to 32 bits is the value.
    size_t prefix = 0;
    // The sign is looked for later, in the decimal branch, so "-$10" fails there at the "$", while
    // "x10" gives 16.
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
            // Checking after each digit keeps value within 32 bits before the next multiplication,
            // so a long input can't wrap the 64-bit sum. "$FFFFFFFF" passes and becomes -1.
            if (value > 0xFFFFFFFFu) ThrowNotAnInteger(text);
        }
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
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    // Holding the magnitude in 64 bits lets it be negated without overflow.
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

// An exhausted line yields an empty field, so asking for one number too many throws.
int32_t NextInt(std::string& line) {
    std::string field;
    NextField(line, field);
    return StrToInt(field);
}

// "1G2" gives 0x102: the G leaves a zero digit. With more than eight characters the earliest ones
// are shifted out.
uint32_t HexValue(std::string_view text) {
    uint32_t v = 0;
    for (char c : text) {
        v <<= 4;  // every character shifts, even one that is no digit
        const int d = HexDigit(c);
        if (d >= 0) v += static_cast<uint32_t>(d);
    }
    return v;
}

// Keeps the top bits of each 8-bit channel: 0xFF8040 gives red 31, green 32 and blue 8. The masks
// drop anything above bit 23.
void SplitColor(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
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

// The line number rises even for a read past the end. "a\rb\r\n" gives "a" and "b", with no empty
// line after the last ending.
std::string TextReader::ReadLine() {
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
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
}

// In "a\r\nb\nc" the CR LF pair moves the count to 2 and is skipped whole, so the LF after b
// returns 2.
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

// pos must lie inside text, as the lead byte is read unchecked.
size_t Utf8SequenceLength(std::string_view text, size_t pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A smaller second byte would be an overlong form of a shorter sequence; the F0 case is
        // alike, and F4 stops at U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads of the following bytes, which rely on it.
    if (pos + length > text.size()) return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    }
    return length;
}

std::string Excerpt(std::string_view text, HighBytes high) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t used = 0;  // characters of text taken
    while (used < text.size()) {
        const auto c = static_cast<unsigned char>(text[used]);
        const bool utf8 = c >= 128 && high == HighBytes::kUtf8;
        const size_t character = utf8 ? Utf8SequenceLength(text, used) : 0;
        const size_t length = character != 0 ? character : 1;
        std::string piece;
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (character != 0) {
            piece = text.substr(used, length);
        } else if ((c < 32 && c != '\t') || c == 127 || utf8) {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else {
            piece = std::string(1, static_cast<char>(c));
        }
        // A piece goes in whole or not at all, so no escape or recognised UTF-8 character is
        // split. The limit counts the escaped output; the closing note comes on top of it.
        if (out.size() + piece.size() > kExcerptLength) break;
        out += piece;
        used += length;
    }
    if (used < text.size()) out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

namespace {

// Closes the descriptor on every return path. A copy would close it twice, so keep a single owner.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

// The system's words for code.
Failure Fail(int code) {
    // A zero code would read as success, so it becomes a general I/O error.
    return {std::strerror(code != 0 ? code : EIO)};
}

}  // namespace

Result<std::string> ReadFilePrefix(const std::string& path, size_t maxBytes) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return Fail(errno);
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (fstat(file.fd, &info) != 0) return Fail(errno);
    if (S_ISDIR(info.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(info.st_mode)) return Failure{"not a regular file"};
    // A regular file reads the same with or without O_NONBLOCK; the size only sets aside
    // memory, the reads below keep to maxBytes even for a file that grows meanwhile.
    std::string data;
    data.reserve(std::min(maxBytes, static_cast<size_t>(std::max<off_t>(info.st_size, 0))));
    char buffer[1 << 16];
    while (data.size() < maxBytes) {
        // A read may return less than asked, hence the loop; each request is cut to what is still
        // allowed.
        const ssize_t n = read(file.fd, buffer, std::min(sizeof buffer, maxBytes - data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(errno);
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

Result<std::string> ReadFileText(const std::string& path) {
    // The one extra byte tells a file exactly at the limit from a larger one without reading the
    // rest.
    Result<std::string> text = ReadFilePrefix(path, kMaxTextFileBytes + 1);
    if (text && text->size() > kMaxTextFileBytes)
        return Failure{"larger than " + std::to_string(kMaxTextFileBytes >> 20) + " MB, the limit"};
    return text;
}

}  // namespace vumo
