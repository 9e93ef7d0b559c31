// Rust source text to tokens, as the compiler's lexer hands them to a
// procedural macro: multi-character operators split into joint punctuation,
// lifetimes as a joint `'` and an identifier, doc comments as `doc`
// attributes, literals as their exact source text. Every token gets a base
// span id (1, 2, ... in source order; a group takes three: its whole extent,
// its opening and its closing delimiter) and the source map records where
// each id lies, so diagnostics can be placed at `FILE:LINE:COL`. The
// edition decides the few places where the compiler cuts text differently.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "result.h"
#include "std_str.h"
#include "token.h"

namespace zx {

// Lines and columns count from 1; columns count characters, not bytes. The
// end is the position just past the last character.
struct SourceLocation {
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t end_line = 0;
  uint32_t end_column = 0;
};

struct SourceMap {
  std::vector<SourceLocation> locations;  // base id i at [i - 1]

  // Where a span points: a join or located-at span at its start. None for the
  // call site and for ids this map never handed out.
  const SourceLocation* locate(Span span) const;
};

// What changes with the edition, as the compiler lexes it:
// - 2015 and 2018 cut the same way: an identifier glued to `#`, `"` or `'`
//   is just an identifier (`impl#generics` is `impl` `#` `generics`), `c"x"`
//   and `cr#"x"#` are the identifier `c`/`cr` and what follows, and `'r#a`
//   is the lifetime `'r`, `#`, `a`. Raw identifiers, raw strings and byte
//   strings are the same in every edition.
// - 2021 reserves those prefixes ("prefix `impl` is unknown") and adds C
//   strings and raw lifetimes.
// - 2024 also reserves guarded strings (`#"x"#`, `##"x"##`) and every run of
//   two or more `#` at the start of a token.
enum class Edition : uint8_t { Rust2015, Rust2018, Rust2021, Rust2024 };

// "2015", "2018", "2021" or "2024"; nothing for any other text.
std::optional<Edition> parse_edition(std::string_view text);
std::string_view edition_name(Edition edition);

// Lexes a whole file. `map` is filled in whether or not lexing succeeds: the
// span of a lexing error is one of its ids too.
Result<TokenStream> lex(std::string_view source, SourceMap& map,
                        Edition edition = Edition::Rust2021);

}  // namespace zx
