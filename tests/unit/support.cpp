// The shared test scaffolding; failures are non-fatal expectations, so a
// helper can run inside a loop over cases and leave the rest of them to run.
#include "support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace zx {
namespace {

// Lexes and parses `source` into `def`; false, with a failure recorded,
// when it does not lex or parse.
bool parse_into(Definition& def, std::string_view source) {
  def.buffer = make_buffer(lex_ok(source, def.map));
  ParseStream input(Cursor::begin(def.buffer));
  Result<DeriveInput> node = parse_derive_input(input);
  EXPECT_TRUE(node.ok()) << source << ": " << (node.ok() ? "" : node.error().messages[0].text);
  if (!node.ok()) return false;
  def.node = std::move(node).take_value();
  return true;
}

}  // namespace

TokenStream lex_ok(std::string_view source, SourceMap& map) {
  Result<TokenStream> tokens = lex(source, map);
  EXPECT_TRUE(tokens.ok()) << source;
  return tokens.ok() ? std::move(tokens).take_value() : TokenStream{};
}

TokenStream lex_ok(std::string_view source) {
  SourceMap map;
  return lex_ok(source, map);
}

std::ostream& operator<<(std::ostream& os, const Text& text) {
  return os << std_view(text);
}

std::ostream& operator<<(std::ostream& os, Str text) {
  return os << std_view(text);
}

std::string printed(std::string_view source) {
  return str(to_string(lex_ok(source)));
}

std::string render(TokenStream stream) {
  stream = materialize(std::move(stream));
  for (Token& t : stream.tokens) t.spacing = Spacing::Alone;
  return str(to_string(stream));
}

std::string text(std::string_view source) {
  return render(lex_ok(source));
}

Token literal_token(std::string_view text, Span span) {
  Token t;
  t.kind = Token::Kind::Literal;
  t.text = to_str(text);
  t.span = span;
  return t;
}

std::string_view delimiter_text(Delimiter delimiter, bool open) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return open ? "(" : ")";
    case Delimiter::Brace:
      return open ? "{" : "}";
    case Delimiter::Bracket:
      return open ? "[" : "]";
    case Delimiter::None:
      break;
  }
  return "";
}

std::unique_ptr<Definition> parse_definition(std::string_view source) {
  auto def = std::make_unique<Definition>();
  parse_into(*def, source);
  return def;
}

std::unique_ptr<Built> build(std::string_view source) {
  auto b = std::make_unique<Built>();
  if (!parse_into(b->def, source)) return b;
  b->tree = &b->def.node;
  b->model.emplace(ast::Input::from_syn(*b->tree));
  return b;
}

}  // namespace zx
