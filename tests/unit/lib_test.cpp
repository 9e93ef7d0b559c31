/*
 * Checks the token streams that carry errors and derived code. One test builds an Error by hand
 * and compares the output of to_compile_error entry by entry, because both the spelling and the
 * spans matter. The other runs source text through lex and derive_error, then scans the flat
 * result for `compile_error` and `impl` identifiers to learn how many of each came out and in what
 * order.
 */
#include "lib.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "lexer.h"

namespace zx {
namespace {

// The exact eight token trees of one invocation: kinds, spacing and spans.
TEST(CompileErrorForm, EightTreesWithStartAndEndSpans) {
  // Each span has its own number, so swapped start and end spans, or spans shared between the two
  // messages, show up as a mismatch.
  const Span start = Span::base(4);
  const Span end = Span::base(5);
  Error error = error_spanned(start, end, "say \"hi\" \\ there");
  error.messages.push_back(ErrorMessage{Span::base(6), Span::base(6), "second"});
  TokenStream out = to_compile_error(error);

  struct Expected {
    Token::Kind kind;
    char ch;           // Punct
    Spacing spacing;   // Punct
    const char* text;  // Ident, Literal
    bool at_start;
  };
  // Spells `::core::compile_error!{ "..." }`. A group's End is an entry of its own, so the eight
  // trees take ten entries. The group and its literal carry the end span, hence at_start turns
  // false there.
  const Expected form[] = {
      {Token::Kind::Punct, ':', Spacing::Joint, "", true},
      {Token::Kind::Punct, ':', Spacing::Alone, "", true},
      {Token::Kind::Ident, 0, Spacing::Alone, "core", true},
      {Token::Kind::Punct, ':', Spacing::Joint, "", true},
      {Token::Kind::Punct, ':', Spacing::Alone, "", true},
      {Token::Kind::Ident, 0, Spacing::Alone, "compile_error", true},
      {Token::Kind::Punct, '!', Spacing::Alone, "", true},
      {Token::Kind::Group, 0, Spacing::Alone, "", false},
      {Token::Kind::Literal, 0, Spacing::Alone, R"("say \"hi\" \\ there")", false},
      {Token::Kind::End, 0, Spacing::Alone, "", false},
  };
  constexpr size_t N = std::size(form);
  ASSERT_EQ(out.size(), 2 * N);
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(i);
    const Token& t = out.tokens[i];
    const Expected& e = form[i];
    ASSERT_EQ(t.kind, e.kind);
    if (e.kind == Token::Kind::Punct) {
      EXPECT_EQ(t.ch, e.ch);
      EXPECT_EQ(t.spacing, e.spacing);
    }
    if (e.kind == Token::Kind::Ident || e.kind == Token::Kind::Literal) EXPECT_EQ(t.text, e.text);
    if (e.kind == Token::Kind::Group) {
      EXPECT_EQ(t.delimiter, Delimiter::Brace);
      EXPECT_EQ(t.group.open, end);
      // len is the distance from a group to its End: here the group is entry 7 and its End entry
      // 9.
      EXPECT_EQ(out.tokens[i + t.len].span, end);
    }
    if (e.kind != Token::Kind::End) EXPECT_EQ(t.span, e.at_start ? start : end);
  }
  // The second message follows at once, with its own spans.
  EXPECT_EQ(out.tokens[N].span, Span::base(6));
  EXPECT_EQ(out.tokens[N + 8].text, "\"second\"");
}

// What the entry returns for a definition it cannot parse, one it rejects
// and one it accepts.
TEST(DeriveError, SyntaxErrorAloneRejectionBeforeFallbackOrImpls) {
  struct Case {
    const char* source;
    const char* error;  // the one message expected, or null
    size_t impls;       // `impl` items after it
  } cases[] = {
      {"fn f() {}", "expected one of: `struct`, `enum`, `union`", 0},
      {"#[error(\"x\")] union U { a: u8 }", "union as errors are not supported", 2},
      {"#[error(\"x\")] #[from] struct S;",
       "not expected here; the #[from] attribute belongs on a specific field", 2},
      {"#[error(\"x\")] struct S;", nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SourceMap map;
    Result<TokenStream> tokens = lex(c.source, map);
    ASSERT_TRUE(tokens.ok());
    TokenStream out = derive_error(std::move(tokens).take_value());
    size_t errors = 0;
    size_t impls = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      const Token& t = out.tokens[i];
      if (t.is_ident("compile_error")) {
        ++errors;
        EXPECT_EQ(impls, 0u) << "an error after an impl";
        // The message literal sits three entries after `compile_error`, past the `!` and the
        // group, so the bound is checked before indexing.
        ASSERT_LT(i + 3, out.size());
        if (c.error) EXPECT_EQ(out.tokens[i + 3].text, string_literal(c.error));
      }
      if (t.is_ident("impl")) ++impls;
    }
    EXPECT_EQ(errors, c.error ? 1u : 0u);
    EXPECT_EQ(impls, c.impls);
    if (c.error) EXPECT_TRUE(out.tokens[0].is_punct(':'));
  }
}

}  // namespace
}  // namespace zx
