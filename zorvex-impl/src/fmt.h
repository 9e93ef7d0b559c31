// Format strings: the named extra arguments of a message and its first
// positional one, and the rewriting of placeholders into generated locals
// (Display::expand_shorthand, declared in attr.h).
#pragma once

#include "optional.h"
#include "parse.h"
#include "str.h"
#include "unraw.h"
#include "vec.h"

namespace zx {

struct FmtArguments {
  Vec<IdentUnraw> named_args;  // sorted, no repeats (without raw prefix)
  Optional<TokenStream> first_positional;

  bool is_named(const IdentUnraw& name) const;
  bool is_named(Str unraw) const;  // a name without raw prefix
};

FmtArguments explicit_named_args(ParseStream& input);
Result<FmtArguments> try_explicit_named_args(ParseStream& input);
Result<FmtArguments> fallback_explicit_named_args(ParseStream& input);
bool is_syn_full();
TokenStream between(Cursor begin, Cursor end);

Str take_int(Str& rest);
Str take_ident(Str& rest);

}  // namespace zx
