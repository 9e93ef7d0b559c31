// Errors as values. A fallible call returns Result<T>: its value or one
// compile error (an ordered, non-empty list of messages with span ranges).
// The value is reachable only after checking; ZX_TRY plays Rust's `?`.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "span.h"

namespace zx {

struct ErrorMessage {
  Span start;
  Span end;
  std::string text;
};

struct Error {
  std::vector<ErrorMessage> messages;
};

inline Error error_at(Span span, std::string text) {
  return Error{{ErrorMessage{span, span, std::move(text)}}};
}
inline Error error_spanned(Span start, Span end, std::string text) {
  return Error{{ErrorMessage{start, end, std::move(text)}}};
}

// A broken internal invariant. It must never unwind into the compiler, so it
// ends the process rather than throwing; the bridge is the only caller that
// could see it and there it would be a bug in this engine, not in user code.
[[noreturn]] inline void assert_failed() { std::abort(); }
#define ZX_ASSERT(cond)        \
  do {                         \
    if (!(cond)) ::zx::assert_failed(); \
  } while (0)

struct Unit {};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    ZX_ASSERT(ok());
    return std::get<0>(v_);
  }
  T& value() & {
    ZX_ASSERT(ok());
    return std::get<0>(v_);
  }
  T take_value() && {
    ZX_ASSERT(ok());
    return std::move(std::get<0>(v_));
  }
  const Error& error() const {
    ZX_ASSERT(!ok());
    return std::get<1>(v_);
  }
  Error take_error() && {
    ZX_ASSERT(!ok());
    return std::move(std::get<1>(v_));
  }

 private:
  std::variant<T, Error> v_;
};

using Status = Result<Unit>;
inline Status success() { return Unit{}; }

}  // namespace zx

#define ZX_CONCAT_(a, b) a##b
#define ZX_CONCAT(a, b) ZX_CONCAT_(a, b)

// ZX_TRY(auto x, f()); declares x from the value or returns the error.
#define ZX_TRY(lhs, expr) ZX_TRY_IMPL_(ZX_CONCAT(zx_try_, __LINE__), lhs, expr)
#define ZX_TRY_IMPL_(tmp, lhs, expr)       \
  auto tmp = (expr);                       \
  if (!tmp.ok()) return std::move(tmp).take_error(); \
  lhs = std::move(tmp).take_value()

// ZX_CHECK(f()); returns the error, if any.
#define ZX_CHECK(expr)                                  \
  do {                                                  \
    auto zx_check_ = (expr);                            \
    if (!zx_check_.ok()) return std::move(zx_check_).take_error(); \
  } while (0)
