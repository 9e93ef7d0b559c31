// Finding the places where the compiler would run the `Error` derive: every
// struct, enum or union, at any depth, whose derive attributes list a path
// ending in `Error`, and the tokens the derive would receive for it.
#pragma once

#include <vector>

#include "buffer.h"

namespace zx {

struct DeriveSite {
  // The derive's path inside the attribute (`Error`, `zorvex::Error`): where
  // the compiler places a derive's call site.
  Span call_site;
  // The `#` of the derive attribute.
  Span attribute;
  // False when the attribute is on something other than a type definition,
  // which the compiler refuses without running the derive.
  bool applicable = true;
  // The definition with its attributes and doc comments but without its
  // derive attributes, as the compiler hands it over.
  TokenStream input;
};

// In source order. Macro bodies are skipped: what they produce is unknown
// until they are expanded.
std::vector<DeriveSite> find_derive_sites(const TokenBuffer& buffer);

}  // namespace zx
