// Templates for generated code: Rust source text with named holes `$name`,
// read into tokens that all carry one given span, with each hole replaced by
// its value's own tokens (an absent value writes nothing). So a generator
// reads like the code it writes:
//   quote(out, span, "impl $ig ::core::fmt::Display for $ty $tg {}", {{"ig", ig}, ...});
// Template text is this engine's own constant text; it holds identifiers,
// punctuation, groups, lifetimes and unsuffixed integers only.
#pragma once

#include <initializer_list>

#include "optional.h"
#include "str.h"
#include "token.h"

namespace zx {

// A value handed over as an rvalue is moved into the output where the
// template uses it once, and copied where it is used more than once.
struct Hole {
  Str name;
  const TokenStream* stream = nullptr;
  const Token* token = nullptr;
  TokenStream* owned = nullptr;

  Hole(Str n, const TokenStream& s) : name(n), stream(&s) {}
  Hole(Str n, TokenStream&& s) : name(n), stream(&s), owned(&s) {}
  Hole(Str n, const Token& t) : name(n), token(&t) {}
  Hole(Str n, const Optional<TokenStream>& s) : name(n), stream(s ? &*s : nullptr) {}
  Hole(Str n, Optional<TokenStream>&& s)
      : name(n), stream(s ? &*s : nullptr), owned(s ? &*s : nullptr) {}
};

void quote(TokenStream& out, Span span, Str tmpl, std::initializer_list<Hole> holes = {});
TokenStream quote(Span span, Str tmpl, std::initializer_list<Hole> holes = {});

}  // namespace zx
