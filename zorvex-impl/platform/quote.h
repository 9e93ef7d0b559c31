// Templates for generated code: Rust source text with named holes `$name`,
// read into tokens that all carry one given span, with each hole replaced by
// its value's own tokens (an absent value writes nothing). So a generator
// reads like the code it writes:
//   quote(out, span, "impl $ig ::core::fmt::Display for $ty $tg {}", {{"ig", ig}, ...});
// Template text is this engine's own constant text; it holds identifiers,
// punctuation, groups, lifetimes and unsuffixed integers only.
//
// A template kept in a `static const Template` is read once, by its first
// fill, and every later fill writes what was read: reading is most of what a
// template costs, and the same few dozen are filled for every derive. What
// was read is published with one atomic exchange, so derives running on
// several threads at once agree on it, and is constant from then on.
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

// What a template is read into: steps that write a stretch of text as one
// Run entry (see token.h), write one token, fill a hole, or open or close a
// group.
struct TemplateStep {
  enum class Kind : uint8_t { Run, Ident, Literal, Punct, Hole, Open, Close };
  Kind kind = Kind::Punct;
  Delimiter delimiter = Delimiter::Parenthesis;  // Open
  Spacing spacing = Spacing::Alone;              // Punct
  char ch = 0;                                   // Punct
  bool used_again = false;                       // Hole: the template uses it again further on
  uint32_t entries = 0;                          // Run: the entries it stands for
  uint32_t skip = 0;                             // Run: the steps of its tokens, which follow it
  // Run: its text in the read's `text`; Ident, Literal and Hole (its name):
  // in the template.
  uint32_t at = 0;
  uint32_t size = 0;
};

// How deep a template may nest its groups.
constexpr size_t kMaxTemplateDepth = 32;

// What a template was read into.
struct TemplateRead {
  const TemplateStep* steps = nullptr;
  uint32_t count = 0;
  const char* text = nullptr;  // the Runs' text
  // The entries it writes besides its holes' own, at the call site (a Run
  // being one) and elsewhere.
  uint32_t site_entries = 0;
  uint32_t entries = 0;
};

// Reads `t` into `steps` and `text`, which have room for `2 * t.size() + 1`
// steps and `2 * t.size() + 1` characters.
TemplateRead read_template(Str t, TemplateStep* steps, char* text) noexcept;
// Writes the tokens of template `t`, every token with `span` but the holes'
// own.
void fill(TokenStream& out, Span span, Str t, const TemplateRead& read,
          std::initializer_list<Hole> holes);

class Template {
 public:
  // Keeps only the text, so that a static Template is initialized as
  // constant data, with nothing to run where it is declared.
  constexpr explicit Template(Str text) noexcept : source(text) {}
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  Str source;
  // What the text was read into: set once, by the first fill, and kept for
  // the life of the process (see quote.cpp).
  mutable const TemplateRead* read = nullptr;
};

// The text read into one block of its own, from the heap and never from an
// arena; null when out of memory.
const TemplateRead* read_template_block(Str t) noexcept;

void quote(TokenStream& out, Span span, Str tmpl, std::initializer_list<Hole> holes = {});
TokenStream quote(Span span, Str tmpl, std::initializer_list<Hole> holes = {});
void quote(TokenStream& out, Span span, const Template& t, std::initializer_list<Hole> holes = {});
TokenStream quote(Span span, const Template& t, std::initializer_list<Hole> holes = {});

}  // namespace zx
