#include "quote.h"

#include <gtest/gtest.h>

#include "bridge.h"
#include "support.h"

namespace zx {
namespace {

TEST(Quote, SpacingGroupsAndHoles) {
  TokenStream ty;
  ty.ident("E", Span::base(7));
  Optional<TokenStream> absent;
  TokenStream out = quote(
      Span::base(3), "impl<'a> ::core::fmt::Display for $ty $absent { fn f(&self) -> u8 { 0 } }",
      {{"ty", ty}, {"absent", absent}});
  EXPECT_EQ(to_string(out),
            to_string(quote(Span::call_site(),
                            "impl<'a> ::core::fmt::Display for E { fn f(&self) -> u8 { 0 } }")));
  // Every written token carries the template's span; a hole keeps its own.
  for (const Token& t : out.tokens) {
    if (t.is_ident("E")) {
      EXPECT_EQ(t.span, Span::base(7));
    } else if (t.kind != Token::Kind::End) {
      EXPECT_EQ(t.span, Span::base(3)) << t.text << t.ch;
    }
  }
  // `::` and `->` are joint then alone; `<` before a lifetime is alone, the apostrophe joint.
  std::vector<std::pair<char, Spacing>> puncts;
  for (const Token& t : out.tokens)
    if (t.kind == Token::Kind::Punct) puncts.emplace_back(t.ch, t.spacing);
  ASSERT_GE(puncts.size(), 5u);
  EXPECT_EQ(puncts[0], std::make_pair('<', Spacing::Alone));
  EXPECT_EQ(puncts[1], std::make_pair('\'', Spacing::Joint));
  EXPECT_EQ(puncts[2], std::make_pair('>', Spacing::Alone));
  EXPECT_EQ(puncts[3], std::make_pair(':', Spacing::Joint));
  EXPECT_EQ(puncts[4], std::make_pair(':', Spacing::Alone));
}

// A stream handed over to be moved is moved where its hole appears once and
// copied where it appears more than once, so every use gets its tokens.
TEST(Quote, MovedHolesKeepEveryUse) {
  TokenStream once = quote(Span::base(1), "a::b");
  TokenStream twice = quote(Span::base(2), "(c, d)");
  Optional<TokenStream> maybe = quote(Span::base(3), "e");
  TokenStream out =
      quote(Span::call_site(), "$twice $once => $twice; $maybe $twice",
            {{"once", std::move(once)}, {"twice", std::move(twice)}, {"maybe", std::move(maybe)}});
  EXPECT_EQ(to_string(out), "(c , d) a :: b => (c , d) ; e (c , d)");
  EXPECT_EQ(out.tokens[0].len, 4u);
  EXPECT_EQ(out.tokens[0].span, Span::base(2));
}

bool same_entries(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Token& x = a.tokens[i];
    const Token& y = b.tokens[i];
    const bool has_text = x.kind == Token::Kind::Ident || x.kind == Token::Kind::Literal;
    if (x.kind != y.kind || x.span != y.span || x.len != y.len || x.delimiter != y.delimiter ||
        (x.kind == Token::Kind::Punct && (x.ch != y.ch || x.spacing != y.spacing)) ||
        (has_text && x.text != y.text) ||
        (x.kind == Token::Kind::Group && x.group.open != y.group.open)) {
      return false;
    }
  }
  return true;
}

// At the call site a template's hole-free stretches become Run entries. They
// must stand for exactly the tokens the template reads into, and the bridge
// must send them exactly as it sends those tokens: same records, same run
// boundaries, same text.
TEST(Quote, RunsStandForTheTemplatesTokens) {
  TokenStream located;
  located.ident("field", Span::base(9));
  TokenStream plain;
  plain.ident("T", Span::call_site());
  TokenStream joint_end;  // ends in a joint character, as no template does
  joint_end.punct(':', Spacing::Joint, Span::call_site());
  const char* templates[] = {
      "impl ::core::fmt::Display for X { fn fmt(&self) -> u8 { 0 } }",
      "a::b $located c::d",
      "fn f<'a>(x: &'a str) -> &'static str { x }",
      "#[allow(unused)] #![inner] $located",
      "#![inner] a b c",
      "{ $located } x + y + z",
      "self.0.as_ref()?.get::<u8>() $plain ::x::y",
      "(a, b,) [c; 4] {} $located [d]",
      "a b c",                 // three entries: read as tokens
      "r#type a b c d",        // a raw identifier: never text
      "1usize + 2 + 3 + 4",    // a suffixed number: never text
      "$joint_end :: a :: b",  // joined across the hole
      "$plain $plain",
      "",
  };
  for (const char* t : templates) {
    TokenStream with_runs = quote(
        Span::call_site(), t, {{"located", located}, {"plain", plain}, {"joint_end", joint_end}});
    const TokenStream tokens = materialize(with_runs);
    // The same template with every stretch read as tokens, as it is away
    // from the call site, then moved to the call site.
    TokenStream read =
        quote(Span::base(1), t, {{"located", located}, {"plain", plain}, {"joint_end", joint_end}});
    for (Token& token : read.tokens) {
      if (token.span == Span::base(1)) token.span = Span::call_site();
      if (token.kind == Token::Kind::Group && token.group.open == Span::base(1)) {
        token.group.open = Span::call_site();
      }
    }
    EXPECT_FALSE(has_runs(tokens)) << t;
    EXPECT_TRUE(same_entries(tokens, read)) << t;
    EXPECT_EQ(std_vector(encode_tokens(with_runs)), std_vector(encode_tokens(tokens))) << t;
    EXPECT_EQ(str(to_string(with_runs)), str(to_string(tokens))) << t;
  }
  // Long stretches are runs, short ones and those with a raw identifier are not.
  EXPECT_TRUE(has_runs(quote(Span::call_site(), "a::b $located c::d", {{"located", located}})));
  EXPECT_FALSE(has_runs(quote(Span::call_site(), "a b c")));
  EXPECT_FALSE(has_runs(quote(Span::call_site(), "r#type a b c d")));
  EXPECT_FALSE(has_runs(quote(Span::base(1), "a::b::c::d")));
}

// A template read once fills as one read at each use does, at the call site
// (Run entries included) and away from it, every time it is used.
TEST(Quote, ReadOnceFillsAsReadAtEachUse) {
  TokenStream located;
  located.ident("field", Span::base(9));
  auto same = [&](const Template& once, Str text) {
    for (int use = 0; use < 2; ++use) {
      for (Span span : {Span::call_site(), Span::base(1)}) {
        TokenStream a = quote(span, once, {{"located", located}});
        TokenStream b = quote(span, text, {{"located", located}});
        EXPECT_EQ(has_runs(a), has_runs(b)) << str(text);
        EXPECT_TRUE(same_entries(materialize(std::move(a)), materialize(std::move(b))))
            << str(text);
      }
    }
  };
  static const Template kImpl(
      "impl ::core::fmt::Display for X { fn fmt(&self) -> u8 { $located } }");
  same(kImpl, kImpl.source);
  static const Template kTwice("$located.get::<'a, u8>()? + $located");
  same(kTwice, kTwice.source);
  static const Template kShort("a b");
  same(kShort, kShort.source);
  static const Template kEmpty("");
  same(kEmpty, kEmpty.source);
}

}  // namespace
}  // namespace zx
