#pragma once
// Just enough JSON writing for one report line.

#include <string>
#include <string_view>

namespace vumo {

// text as a JSON string literal, quotes included. Valid UTF-8 passes through; any other byte
// is taken as Latin-1 (the files are 8-bit text) and written as a \u escape, so the output is
// always valid JSON.
std::string JsonString(std::string_view text);

}  // namespace vumo
