#pragma once
// Text output with the line ends the game's loaders expect: every line ends in CR LF.

#include <string>
#include <string_view>

namespace vumo::datagen {

class CrLfText {
  public:
    void Line(std::string_view line) {
        text_.append(line);
        text_.append("\r\n");
    }
    const std::string& Str() const { return text_; }

  private:
    std::string text_;
};

// Writes bytes to path exactly as given, through a temporary file beside it (PATH.<pid>.tmp)
// renamed when whole: a failed write leaves the old file unchanged. Throws VumoError naming the
// file and the reason.
void WriteFile(const std::string& path, std::string_view bytes);

}  // namespace vumo::datagen
