/*
 * Checks how identifiers that may carry an r# prefix compare, hash, print, parse and turn into
 * local names, and how members, which hold either such an identifier or a numeric index, follow
 * the same rules. The builders below make values directly from text and a chosen span, so a test
 * can tell whether a span was kept, replaced or ignored. Only the parsing test runs source text
 * through the lexer and a token buffer first. The tests share no state, and most walk a table of
 * cases, tracing the current one so that a failure names its input.
 */
#include "unraw.h"

#include <gtest/gtest.h>

#include "lexer.h"

namespace zx {
namespace {

// The default span differs from the call site, so a result that lost its span cannot pass for one
// that kept it.
IdentUnraw name(std::string_view text, Span span = Span::base(9)) {
  return IdentUnraw(ident_token(to_str(text), span));
}

MemberUnraw named(std::string text, Span span = Span::base(9)) {
  return MemberUnraw{name(std::move(text), span)};
}

MemberUnraw unnamed(uint32_t index, Span span = Span::call_site()) {
  return MemberUnraw{Unnamed{index, span}};
}

TEST(IdentUnraw, ComparesWithoutRawPrefix) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of a <=> b
  } cases[] = {
      {"source", "r#source", 0},
      {"r#source", "r#source", 0},
      {"a", "b", -1},
      {"B", "a", -1},
      {"r#z", "y", 1},
      {"r#z", "z", 0},
      {"ab", "a", 1},
      {"_a", "a", -1},
  };
  // Order goes by the text without r#, character by character: B is 66 and a is 97, so B comes
  // first, and _ at 95 also sorts before a. For r#z against y, z is compared with y, which gives
  // 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // The two sides get different spans, so the equal cases also show that a span takes no part in
    // comparing.
    IdentUnraw a = name(c.a, Span::base(1));
    IdentUnraw b = name(c.b, Span::base(2));
    EXPECT_EQ(a < b ? -1 : b < a ? 1 : 0, c.order);
    EXPECT_EQ(a == b, c.order == 0);
    EXPECT_EQ(named(c.a) == named(c.b), c.order == 0);
    // Equal members must hash alike, or a hash table would miss source when it holds r#source.
    // Unequal ones may collide, so nothing is asked of them.
    if (c.order == 0) {
      EXPECT_EQ(named(c.a).hash(), named(c.b).hash());
    }
  }
}

// Unlike ==, equals_text does not strip r# from either side.
TEST(IdentUnraw, TextEqualityIsAsWritten) {
  EXPECT_FALSE(name("r#source").equals_text("source"));
  EXPECT_TRUE(name("r#source").equals_text("r#source"));
  EXPECT_TRUE(name("source").equals_text("source"));
  EXPECT_FALSE(name("source").equals_text("r#source"));
  EXPECT_TRUE(named("r#source").equals_text("r#source"));
  EXPECT_FALSE(named("r#source").equals_text("source"));
}

TEST(IdentUnraw, DisplayAndCopy) {
  Text out;
  name("r#source").display(out);
  EXPECT_EQ(out, "source");
  IdentUnraw original = name("r#type", Span::base(4));
  IdentUnraw copy = original;
  EXPECT_EQ(copy.ident().text, "r#type");
  EXPECT_EQ(copy.ident().span, Span::base(4));
  // Changing the copy's span must leave the original at base 4.
  copy.set_span(Span::base(5));
  EXPECT_EQ(copy.ident().span, Span::base(5));
  EXPECT_EQ(original.ident().span, Span::base(4));
}

TEST(IdentUnraw, ToLocal) {
  struct Case {
    const char* written;
    const char* local;
    bool own_span;  // otherwise the call site
  } cases[] = {
      {"source", "source", true},      {"r#source", "source", true},
      {"type", "r#type", false},       {"r#type", "r#type", false},
      {"r#async", "r#async", false},   {"yield", "r#yield", false},
      {"unsized", "r#unsized", false}, {"self", "self", true},
      {"Self", "Self", true},          {"super", "super", true},
      {"crate", "crate", true},        {"_", "_", true},
      {"union", "union", true},        {"r#union", "union", true},
      {"default", "default", true},    {"raw", "raw", true},
      {"r#raw", "raw", true},          {"Type", "Type", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // A word that needs r# as a local name takes the call site as its span, even when it was
    // written raw already, as r#type is. The others lose any r# and keep their own span, here base
    // 6.
    Token local = name(c.written, Span::base(6)).to_local();
    EXPECT_TRUE(local.is_ident());
    EXPECT_EQ(local.text, c.local);
    EXPECT_EQ(local.span, c.own_span ? Span::base(6) : Span::call_site());
  }
}

TEST(IdentUnraw, EveryReservedWordBecomesRawUnlessItCannot) {
  const char* words[] = {
      "abstract", "as",      "async",  "await",   "become",   "box",    "break", "const",
      "continue", "do",      "dyn",    "else",    "enum",     "extern", "false", "final",
      "fn",       "for",     "if",     "impl",    "in",       "let",    "loop",  "macro",
      "match",    "mod",     "move",   "mut",     "override", "priv",   "pub",   "ref",
      "return",   "static",  "struct", "trait",   "true",     "try",    "type",  "typeof",
      "unsafe",   "unsized", "use",    "virtual", "where",    "while",  "yield",
  };
  for (const char* word : words) {
    SCOPED_TRACE(word);
    EXPECT_EQ(name(word).to_local().text, to_str(std::string("r#") + word));
  }
}

TEST(IdentUnraw, ParseAcceptsKeywords) {
  struct Case {
    const char* source;
    const char* parsed;  // null: fails
  } cases[] = {{"type", "type"}, {"r#source", "r#source"}, {"self", "self"},
               {"x", "x"},       {"1", nullptr},           {"\"s\"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SourceMap map;
    Result<TokenStream> tokens = lex(c.source, map);
    // The rejected inputs are well-formed literals, so lexing must succeed for them too; the
    // refusal has to come from IdentUnraw::parse.
    ASSERT_TRUE(tokens.ok());
    TokenBuffer buffer = make_buffer(std::move(tokens).take_value());
    ParseStream input(Cursor::begin(buffer));
    Result<IdentUnraw> parsed = IdentUnraw::parse(input);
    ASSERT_EQ(parsed.ok(), c.parsed != nullptr);
    if (parsed.ok()) {
      EXPECT_EQ(parsed.value().ident().text, c.parsed);
      EXPECT_TRUE(input.is_empty());
    }
  }
}

TEST(MemberUnraw, UnnamedComparesByIndexOnly) {
  EXPECT_EQ(unnamed(0, Span::call_site()), unnamed(0, Span::base(3)));
  EXPECT_EQ(unnamed(0, Span::call_site()).hash(), unnamed(0, Span::base(3)).hash());
  EXPECT_FALSE(unnamed(0) == unnamed(1));
  EXPECT_FALSE(unnamed(0).equals_text("0"));
  // An index never equals a name, whichever side it stands on, even where the name _0 looks like
  // the index 0.
  EXPECT_FALSE(unnamed(0) == named("_0"));
  EXPECT_FALSE(named("_0") == unnamed(0));
  EXPECT_FALSE(named("a") == named("b"));
}

TEST(MemberUnraw, SpanDisplayAndTokens) {
  struct Case {
    MemberUnraw member;
    const char* display;
    Token::Kind kind;
    const char* emitted;
    // The two spans differ only for r#type: the member reports its own span, but the keyword is
    // emitted at the call site, as to_local does.
    Span span;  // of the member, and of what is emitted
    Span emitted_span;
  } cases[] = {
      {unnamed(7, Span::base(3)), "7", Token::Kind::Literal, "7", Span::base(3), Span::base(3)},
      {unnamed(4294967295u, Span::base(3)), "4294967295", Token::Kind::Literal, "4294967295",
       Span::base(3), Span::base(3)},
      {named("r#type", Span::base(8)), "type", Token::Kind::Ident, "r#type", Span::base(8),
       Span::call_site()},
      {named("r#source", Span::base(8)), "source", Token::Kind::Ident, "source", Span::base(8),
       Span::base(8)},
      {named("path", Span::base(8)), "path", Token::Kind::Ident, "path", Span::base(8),
       Span::base(8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(c.member.to_string(), c.display);
    EXPECT_EQ(c.member.span(), c.span);
    TokenStream out;
    c.member.to_tokens(out);
    // Stops the test here on a wrong count, since the lines below index the first token.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.tokens[0].kind, c.kind);
    EXPECT_EQ(out.tokens[0].text, c.emitted);
    EXPECT_EQ(out.tokens[0].span, c.emitted_span);
  }
}

}  // namespace
}  // namespace zx
