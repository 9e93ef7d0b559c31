// Errors as values. A fallible call returns Result<T>: its value or one
// compile error (an ordered, non-empty list of messages with span ranges).
// The value is reachable only after checking; ZX_TRY plays Rust's `?`.
// Result is instantiated for every returned type and destroyed at every
// ZX_TRY, so it is a plain tagged union: the value in place, the error behind
// a pointer whose allocation, moves and release all live in result.cpp.
#pragma once

#include <new>

#include "move.h"
#include "span.h"
#include "text.h"
#include "vec.h"

namespace zx {

struct ErrorMessage {
  Span start;
  Span end;
  Text text;
};

struct Error {
  Vec<ErrorMessage> messages;
};

Error error_at(Span span, Text text);
Error error_spanned(Span start, Span end, Text text);
// For constant messages: the string is built here, not at every caller.
Error error_at(Span span, const char* text);
Error error_spanned(Span start, Span end, const char* text);

// A broken internal invariant. It must never unwind into the compiler, so it
// ends the process rather than throwing; the bridge is the only caller that
// could see it and there it would be a bug in this engine, not in user code.
[[noreturn]] void assert_failed() noexcept;
#define ZX_ASSERT(cond)                 \
  do {                                  \
    if (!(cond)) ::zx::assert_failed(); \
  } while (0)

struct Unit {};

// The error a failed Result owns, boxed, copied and released out of line.
Error* box_error(Error&& error);
Error* copy_error(const Error* error);
void drop_error(Error* error) noexcept;

// An error on its way up through ZX_TRY: the box passes from one Result to
// the next without being copied or reallocated.
struct Failure {
  Error* error;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) noexcept : state_(State::Value) { new (&value_) T(zx::move(value)); }
  Result(Error error) : error_(box_error(zx::move(error))), state_(State::Failed) {}
  Result(Failure failure) noexcept : error_(failure.error), state_(State::Failed) {}
  Result(Result&& other) noexcept { take(zx::move(other)); }
  Result(const Result& other) { copy(other); }
  Result& operator=(Result&& other) noexcept {
    if (this != &other) {
      reset();
      take(zx::move(other));
    }
    return *this;
  }
  Result& operator=(const Result& other) {
    if (this != &other) {
      reset();
      copy(other);
    }
    return *this;
  }
  ~Result() { reset(); }

  // Nothing below allocates or throws: marked so, a ZX_TRY needs no unwind
  // path of its own around them.
  bool ok() const noexcept { return state_ == State::Value; }
  explicit operator bool() const noexcept { return ok(); }

  const T& value() const& noexcept {
    ZX_ASSERT(ok());
    return value_;
  }
  T& value() & noexcept {
    ZX_ASSERT(ok());
    return value_;
  }
  T take_value() && noexcept {
    ZX_ASSERT(ok());
    return zx::move(value_);
  }
  const Error& error() const noexcept {
    ZX_ASSERT(state_ == State::Failed);
    return *error_;
  }
  Error take_error() && {
    ZX_ASSERT(state_ == State::Failed);
    return zx::move(*error_);
  }
  // Hands the error on, leaving this Result empty. Only ZX_TRY and ZX_CHECK
  // call it, right after seeing !ok() on a Result of their own, so it cannot
  // have been passed on before.
  Failure pass_error() && noexcept {
    state_ = State::Passed;
    return Failure{error_};
  }

 private:
  enum class State : unsigned char { Value, Failed, Passed };

  void reset() noexcept {
    if (state_ == State::Value) {
      value_.~T();
    } else if (state_ == State::Failed) {
      drop_error(error_);
    }
    state_ = State::Passed;
  }
  void take(Result&& other) noexcept {
    state_ = other.state_;
    if (state_ == State::Value) {
      new (&value_) T(zx::move(other.value_));
    } else {
      error_ = other.error_;
      other.state_ = State::Passed;
    }
  }
  // The state is set last: should a copy throw, this Result stays empty.
  void copy(const Result& other) {
    if (other.state_ == State::Value) {
      new (&value_) T(other.value_);
    } else if (other.state_ == State::Failed) {
      error_ = copy_error(other.error_);
    }
    state_ = other.state_;
  }

  union {
    T value_;
    Error* error_;
  };
  State state_;
};

using Status = Result<Unit>;
inline Status success() {
  return Unit{};
}

}  // namespace zx

#define ZX_CONCAT_(a, b) a##b
#define ZX_CONCAT(a, b) ZX_CONCAT_(a, b)

// ZX_TRY(auto x, f()); declares x from the value or returns the error.
#define ZX_TRY(lhs, expr) ZX_TRY_IMPL_(ZX_CONCAT(zx_try_, __LINE__), lhs, expr)
#define ZX_TRY_IMPL_(tmp, lhs, expr)                \
  auto tmp = (expr);                                \
  if (!tmp.ok()) return zx::move(tmp).pass_error(); \
  lhs = zx::move(tmp).take_value()

// ZX_CHECK(f()); returns the error, if any.
#define ZX_CHECK(expr)                                            \
  do {                                                            \
    auto zx_check_ = (expr);                                      \
    if (!zx_check_.ok()) return zx::move(zx_check_).pass_error(); \
  } while (0)
