// The derive's entry: input tokens of a type definition to output tokens,
// and the function the host calls with them on the wire.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge.h"
#include "result.h"
#include "token.h"

namespace zx {

// Takes the input over: the token buffer is built from it without a copy.
// The expansion as the bridge sends it, template text standing as Run
// entries (see token.h).
TokenStream derive_error_runs(TokenStream input);
// The same as plain tokens.
TokenStream derive_error(TokenStream input);
// One `::core::compile_error! { "..." }` per message, in order.
TokenStream to_compile_error(const Error& error);

}  // namespace zx

extern "C" {

// Runs the derive on one encoded input (header + tokens, see bridge.h) and
// returns the encoded output tokens. Never unwinds; the buffer must be
// released with zorvex_free.
zorvex_buffer zorvex_derive_error(const uint8_t* data, size_t len);
}
