/*
 * Walks the bytes once, copying whole UTF-8 sequences and re-encoding stray bytes one at a time.
 */
#include "json.h"

#include "model/text_fields.h"

namespace vumo {

std::string Utf8OrLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        const size_t length = c < 0x80 ? 1 : Utf8SequenceLength(text, pos);
        if (length == 0) {
            // The byte's top two bits go into the lead byte, the low six into the next: 0xE4
            // becomes 0xC3 0xA4.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

}  // namespace vumo
