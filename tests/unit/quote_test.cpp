#include "quote.h"

#include <gtest/gtest.h>

#include "support.h"

namespace zx {
namespace {

TEST(Quote, SpacingGroupsAndHoles) {
  TokenStream ty;
  ty.ident("E", Span::base(7));
  Optional<TokenStream> absent;
  TokenStream out = quote(Span::base(3),
                          "impl<'a> ::core::fmt::Display for $ty $absent { fn f(&self) -> u8 { 0 } }",
                          {{"ty", ty}, {"absent", absent}});
  EXPECT_EQ(to_string(out), to_string(quote(Span::call_site(),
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

}  // namespace
}  // namespace zx
