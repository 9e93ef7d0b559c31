// The out-of-line half of Result: building, copying and releasing the boxed
// error, so that no Result<T> instantiation carries the code for an Error's
// vector of messages.
#include "result.h"

#include "libc.h"

namespace zx {

Error error_at(Span span, Text text) {
  Error error;
  error.messages.push_back(ErrorMessage{span, span, zx::move(text)});
  return error;
}

Error error_spanned(Span start, Span end, Text text) {
  Error error;
  error.messages.push_back(ErrorMessage{start, end, zx::move(text)});
  return error;
}

Error error_at(Span span, const char* text) {
  return error_at(span, Text(text));
}

Error error_spanned(Span start, Span end, const char* text) {
  return error_spanned(start, end, Text(text));
}

void assert_failed() noexcept {
  zx::abort();
}

Error* box_error(Error&& error) {
  return new Error(zx::move(error));
}

Error* copy_error(const Error* error) {
  return new Error(*error);
}

void drop_error(Error* error) noexcept {
  delete error;
}

}  // namespace zx
