#pragma once
// The outcome of work that may fail in a way the caller recovers from (a file that cannot be
// saved, a puzzle that does not load): the value, or what went wrong in words a player can read.
// Failures that end the program stay exceptions (errors.h).

#include <optional>
#include <string>
#include <utility>

namespace vumo {

// What went wrong, as the player is told.
struct Failure {
    std::string message;
};

template <typename T, typename E = Failure>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    Result(E error) : error_(std::move(error)) {}  // NOLINT: an error is a failure

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // The value; only on success.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The value, or fallback on failure.
    T ValueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }

    // The error; only on failure.
    const E& Error() const { return error_; }

  private:
    std::optional<T> value_;
    E error_{};
};

// Work that has no value beyond having been done.
template <typename E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E error) : ok_(false), error_(std::move(error)) {}  // NOLINT: an error is a failure

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const E& Error() const { return error_; }

  private:
    bool ok_ = true;
    E error_{};
};

}  // namespace vumo
