#pragma once
// Text for the report's JSON strings, which must be valid UTF-8.

#include <string>
#include <string_view>

namespace vumo {

// text as valid UTF-8: well-formed sequences pass through, any other byte is taken as Latin-1
// (the files are 8-bit text) and written as the UTF-8 of that character.
std::string Utf8OrLatin1(std::string_view text);

}  // namespace vumo
