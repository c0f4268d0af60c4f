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
