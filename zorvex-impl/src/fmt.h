// Format strings: the named extra arguments of a message and its first
// positional one, and the rewriting of placeholders into generated locals
// (Display::expand_shorthand, declared in attr.h).
#pragma once

#include <optional>
#include <string_view>

#include "parse.h"
#include "unraw.h"
#include "vec.h"

namespace zx {

struct FmtArguments {
  Vec<IdentUnraw> named_args;  // sorted, no repeats (without raw prefix)
  std::optional<TokenStream> first_positional;

  bool is_named(const IdentUnraw& name) const;
  bool is_named(std::string_view unraw) const;  // a name without raw prefix
};

FmtArguments explicit_named_args(ParseStream& input);
Result<FmtArguments> try_explicit_named_args(ParseStream& input);
Result<FmtArguments> fallback_explicit_named_args(ParseStream& input);
bool is_syn_full();
TokenStream between(Cursor begin, Cursor end);

std::string_view take_int(std::string_view& rest);
std::string_view take_ident(std::string_view& rest);

}  // namespace zx
