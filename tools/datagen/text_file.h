#pragma once
// The text files of the data generator: the drawings and the campaign plan it reads, line by
// line, and the files it writes with the line ends the game's loaders expect (CR LF).

#include <string>
#include <string_view>

namespace vumo::datagen {

// The whole text of the file at path. Throws VumoError "PATH: reason" when it cannot be read.
std::string ReadTextFile(const std::string& path);

// Throws VumoError "SOURCE:LINE: what", located at the source file and its line.
[[noreturn]] void FailAt(const std::string& source, int line, const std::string& what);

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
