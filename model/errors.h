#pragma once
// The errors the system raises. Each carries the message the player sees; the program entry
// maps the kind of error to an exit code.

#include <stdexcept>
#include <string>

namespace vumo {

// Any failure of the system's own. Unhandled, it ends the program (exit code 1 after start-up).
class VumoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;

    // Where a loader met the error: the file and its 1-based line (0 when no line applies).
    // The message stays as the player sees it; tools for scene authors read the location.
    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    bool HasLocation() const { return !file_.empty() || line_ != 0; }

    // Fills in whatever part of the location is not known yet; an inner loader that knew more
    // keeps its own.
    void Locate(const std::string& file, int line) {
        if (file_.empty()) file_ = file;
        if (line_ == 0) line_ = line;
    }

  private:
    std::string file_;
    int line_ = 0;
};

// A scene file whose section keyword is missing ("grundsteine expected"). The game shows it and
// goes on without the scene, where other load errors end the program.
class KeywordError : public VumoError {
  public:
    using VumoError::VumoError;
};

// The integer conversion failed: "'%s' is not a valid integer value".
class ConvertError : public VumoError {
  public:
    using VumoError::VumoError;
};

// A face template name that the library does not hold: "List index out of bounds (-1)".
class ListIndexError : public VumoError {
  public:
    using VumoError::VumoError;
};

// A file that exists but cannot be opened or read.
class InOutError : public VumoError {
  public:
    using VumoError::VumoError;
};

// A request for more memory than the system is willing to hold (an oversized grid).
class OutOfMemoryError : public VumoError {
  public:
    using VumoError::VumoError;
};

// A double that cannot become an int32 (NaN, infinite or out of range) in a transform.
class ArithmeticError : public VumoError {
  public:
    using VumoError::VumoError;
};

}  // namespace vumo
