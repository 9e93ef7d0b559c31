// The entry: parse the definition, then let the driver expand it. A syntax
// error is the whole output; every later error goes through the fallback.
// Every way out of zorvex_derive_error is a buffer of tokens: a C++
// exception or a malformed input becomes a compile error at the call site.
#include "lib.h"

#include "arena.h"
#include "bridge.h"
#include "expand.h"
#include "syntax.h"
#include "unwind.h"

namespace zx {

TokenStream to_compile_error(const Error& error) {
  TokenStream out;
  for (const ErrorMessage& m : error.messages) {
    out.puncts("::", m.start);
    out.ident("core", m.start);
    out.puncts("::", m.start);
    out.ident("compile_error", m.start);
    out.punct('!', Spacing::Alone, m.start);
    size_t brace = out.open(Delimiter::Brace, m.end);
    out.literal(string_literal(m.text), m.end);
    out.close(brace);
  }
  return out;
}

TokenStream derive_error_runs(TokenStream input) {
  TokenBuffer buffer = make_buffer(zx::move(input));
  ParseStream stream(Cursor::begin(buffer));
  Result<DeriveInput> node = parse_derive_input(stream);
  if (!node) return to_compile_error(node.error());
  return derive(node.value());
}

TokenStream derive_error(TokenStream input) {
  return materialize(derive_error_runs(zx::move(input)));
}

namespace {

zorvex_buffer encode_error(const Error& error) {
  return hand_over(encode_tokens(to_compile_error(error)));
}

struct InternalError {
  const char* what;
  zorvex_buffer result;
};

void encode_internal_error(void* context) {
  auto* call = static_cast<InternalError*>(context);
  call->result =
      encode_error(error_at(Span::call_site(), Text("zorvex: internal error: ") + call->what));
}

zorvex_buffer internal_error(const char* what) {
  InternalError call{what, zorvex_buffer{nullptr, 0}};
  if (!run_guarded(encode_internal_error, &call, nullptr)) return zorvex_buffer{nullptr, 0};
  return call.result;
}

struct HostCall {
  const uint8_t* data;
  size_t len;
  zorvex_buffer result;
};

void run_host_call(void* context) {
  auto* call = static_cast<HostCall*>(context);
  Vec<InputLeaf> leaves;
  Result<TokenStream> input = decode_input(call->data, call->len, &leaves);
  if (!input.ok()) {
    call->result = encode_error(input.error());
    return;
  }
  call->result = hand_over(encode_tokens(derive_error_runs(zx::move(input).take_value()), &leaves));
}

}  // namespace

}  // namespace zx

extern "C" zorvex_buffer zorvex_derive_error(const uint8_t* data, size_t len) {
  zx::HostCall call{data, len, zorvex_buffer{nullptr, 0}};
  const char* what = nullptr;
  bool done = false;
  {
    // Everything the derive makes is gone when it returns: the answer is a
    // malloc'd copy, and what an exception left behind goes with the arena.
    zx::Arena arena;
    done = zx::run_guarded(zx::run_host_call, &call, &what);
  }
  if (done) return call.result;
  return zx::internal_error(what);
}
