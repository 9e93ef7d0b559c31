// The entry: parse the definition, then let the driver expand it. A syntax
// error is the whole output; every later error goes through the fallback.
#include "lib.h"

#include "expand.h"
#include "syntax.h"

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

}  // namespace zx
