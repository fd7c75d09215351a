#pragma once
// A value or a one-line error message, for the tools' fallible steps.
#include <optional>
#include <string>
#include <utility>

namespace zmx::tools {

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  static Result Fail(std::string message) {
    Result r;
    r.error_ = std::move(message);
    return r;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  const std::string& error() const { return error_; }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string error_;
};

// For steps that give nothing back but may fail.
struct Done {};
using Status = Result<Done>;
inline Status Ok() { return Status(Done{}); }

}  // namespace zmx::tools
