// Scaffolding the unit tests share: source text in, the values the engine
// works on out. A helper that meets input it cannot lex or parse records a
// test failure and hands back an empty value, so one bad case shows up as a
// failure of its own test and the run goes on.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "buffer.h"
#include "lexer.h"
#include "syntax.h"
#include "token.h"

namespace zx {

// The engine's vector as a std::vector, for comparing with an expected one.
template <class T>
std::vector<T> std_vector(const Vec<T>& v) {
  return std::vector<T>(v.begin(), v.end());
}

// The engine's text as the tests' own strings, and in gtest's messages.
inline std::string str(Str text) {
  return std::string(text.data(), text.size());
}
std::ostream& operator<<(std::ostream& os, const Text& text);
std::ostream& operator<<(std::ostream& os, Str text);

// The tokens of `source`; empty when it does not lex.
TokenStream lex_ok(std::string_view source);
TokenStream lex_ok(std::string_view source, SourceMap& map);

// The printed form of source text, so expectations do not depend on how the
// printer spaces tokens.
std::string printed(std::string_view source);

// Rendered with every punctuation character alone: spacing depends on how a
// token was produced (`>:` lexed is joint, generated it is not) and means
// nothing to the compiler outside operators, which the templates spell out.
std::string render(TokenStream stream);

// Source text rendered as `render` renders generated tokens.
std::string text(std::string_view source);

// A literal token with this text, as the lexer makes one.
Token literal_token(std::string_view text, Span span = Span::call_site());

// How a delimiter is written, opening or closing; empty for an invisible
// group, which each dump marks in its own way.
std::string_view delimiter_text(Delimiter delimiter, bool open);

// A parsed definition and what it borrows from: the tree points into the
// buffer, and the map places the buffer's spans in the source. Handed out on
// the heap, since moving it would leave those pointers behind.
struct Definition {
  SourceMap map;
  TokenBuffer buffer;
  DeriveInput node;  // empty when the source does not parse
};

std::unique_ptr<Definition> parse_definition(std::string_view source);

// A definition and the model built from it, which borrows from its tree.
struct Built {
  Definition def;
  const DeriveInput* tree = nullptr;        // &def.node once it parsed
  std::optional<Result<ast::Input>> model;  // present exactly when `tree` is
};

std::unique_ptr<Built> build(std::string_view source);

}  // namespace zx
