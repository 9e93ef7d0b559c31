// Cursors over the token buffer, above all on invisible groups: leaf
// lookups step through them and never stop on their ends, group lookups for
// Delimiter::None find them, and spans at the end come from the scope.
#include "buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support.h"

namespace zx {
namespace {

void add_none(TokenStream& s, const TokenStream& contents, uint32_t id) {
  s.group(Delimiter::None, Span::base(id), contents);
}

// `a «b «c»» «» d`, the invisible groups spanned 100, 101, 102.
TokenBuffer nested_invisible() {
  TokenStream inner;
  inner.ident("b", Span::base(2));
  add_none(
      inner,
      [] {
        TokenStream c;
        c.ident("c", Span::base(3));
        return c;
      }(),
      101);
  TokenStream s;
  s.ident("a", Span::base(1));
  add_none(s, inner, 100);
  add_none(s, TokenStream{}, 102);
  s.ident("d", Span::base(4));
  return make_buffer(std::move(s), Span::base(99));
}

std::string idents(Cursor c) {
  std::string out;
  while (auto leaf = c.ident()) {
    out += std_view(leaf->token->text);
    c = leaf->next;
    // Never at the End of a group entered transparently.
    if (!c.eof()) {
      EXPECT_NE(c.entry().kind, Token::Kind::End);
    }
  }
  EXPECT_TRUE(c.eof());
  return out;
}

TEST(Cursor, LeafLookupsStepThroughInvisibleGroups) {
  TokenBuffer buffer = nested_invisible();
  EXPECT_EQ(idents(Cursor::begin(buffer)), "abcd");
}

TEST(Cursor, InvisibleGroupsAreFoundOnlyByAskingForThem) {
  TokenBuffer buffer = nested_invisible();
  Cursor after_a = Cursor::begin(buffer).ident()->next;
  EXPECT_FALSE(after_a.group(Delimiter::Parenthesis));
  EXPECT_TRUE(after_a.any_group());
  auto group = after_a.group(Delimiter::None);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->token->span, Span::base(100));
  // Inside, the scope is the invisible group: its end is eof, with its span.
  EXPECT_EQ(idents(group->inside), "bc");
  Cursor end = group->inside.ident()->next.group(Delimiter::None)->next;
  EXPECT_TRUE(end.eof());
  EXPECT_EQ(end.span(), Span::base(100));
  // The whole tree, not its first leaf.
  EXPECT_EQ(after_a.token_tree()->token, group->token);
  EXPECT_EQ(group->next.ident()->token->text, "d");
}

TEST(Cursor, SpanAtTheEndIsTheScopesClosingDelimiter) {
  TokenStream s;
  size_t paren = s.open(Delimiter::Parenthesis, Span::base(1), Span::base(2));
  s.close(paren, Span::base(3));
  TokenBuffer buffer = make_buffer(std::move(s), Span::base(50));
  Cursor top = Cursor::begin(buffer);
  EXPECT_EQ(top.span(), Span::base(1));  // a group: its whole span
  auto group = top.group(Delimiter::Parenthesis);
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->inside.eof());
  EXPECT_EQ(group->inside.span(), Span::base(3));
  EXPECT_TRUE(group->next.eof());
  EXPECT_EQ(group->next.span(), Span::base(50));
}

TEST(Cursor, PrevSpanLooksBackWithinTheGroup) {
  TokenBuffer buffer = make_buffer(lex_ok("a (b c) d"));
  Cursor c = Cursor::begin(buffer);
  EXPECT_FALSE(c.prev_span());
  Cursor after_a = c.ident()->next;
  EXPECT_EQ(after_a.prev_span(), c.span());
  auto group = after_a.group(Delimiter::Parenthesis);
  EXPECT_EQ(group->next.prev_span(), group->token->span);
  EXPECT_FALSE(group->inside.prev_span());
  Cursor end = group->next.ident()->next;
  EXPECT_EQ(end.prev_span(), group->next.span());

  // Inside an invisible group entered transparently: the leaf before, and
  // past its end, the whole group.
  TokenBuffer invisible = nested_invisible();
  Cursor after_b = Cursor::begin(invisible).ident()->next.ident()->next;
  EXPECT_EQ(after_b.prev_span(), Span::base(2));
  Cursor after_c = after_b.ident()->next;
  EXPECT_EQ(after_c.prev_span(), Span::base(100));
}

TEST(Cursor, CollectStopsInsideAnInvisibleGroup) {
  TokenBuffer buffer = nested_invisible();
  Cursor begin = Cursor::begin(buffer);
  Cursor after_b = begin.ident()->next.ident()->next;
  EXPECT_EQ(to_string(collect(begin, after_b)), "a b");
  Cursor end = after_b.ident()->next.ident()->next;
  EXPECT_TRUE(end.eof());
  TokenStream all = collect(begin, end);
  EXPECT_EQ(all.size(), buffer.entries.size() - 1);
  EXPECT_TRUE(collect(after_b, after_b).empty());
}

TEST(Cursor, LifetimesAndApostrophes) {
  TokenBuffer buffer = make_buffer(lex_ok("'a b"));
  Cursor c = Cursor::begin(buffer);
  EXPECT_FALSE(c.punct());  // the apostrophe only starts a lifetime
  auto lifetime = c.lifetime();
  ASSERT_TRUE(lifetime);
  EXPECT_EQ(lifetime->ident->text, "a");
  EXPECT_EQ(lifetime->next.ident()->token->text, "b");
  EXPECT_EQ(c.skip()->ident()->token->text, "b");
  EXPECT_FALSE(lifetime->next.ident()->next.skip());
}

// Empty invisible groups, alone and nested, vanish for leaf lookups from
// every position among them, but never past the end of the scope.
TEST(Cursor, RunsOfEmptyInvisibleGroups) {
  // `«» ««»» «««x»»» ( «» ) y`
  TokenStream s;
  add_none(s, TokenStream{}, 100);
  TokenStream holds_empty;
  add_none(holds_empty, TokenStream{}, 101);
  add_none(s, holds_empty, 102);
  TokenStream x;
  x.ident("x", Span::base(1));
  TokenStream holds_x;
  add_none(holds_x, x, 103);
  TokenStream holds_holds_x;
  add_none(holds_holds_x, holds_x, 104);
  add_none(s, holds_holds_x, 105);
  size_t paren = s.open(Delimiter::Parenthesis, Span::base(2));
  add_none(s, TokenStream{}, 106);
  s.close(paren);
  s.ident("y", Span::base(3));
  TokenBuffer buffer = make_buffer(std::move(s));
  Cursor c = Cursor::begin(buffer);
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    auto leaf = c.ident();
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->token->text, "x");
    auto group = leaf->next.group(Delimiter::Parenthesis);
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->inside.ident());
    EXPECT_TRUE(group->inside.skip() == nullopt);
    EXPECT_EQ(group->next.ident()->token->text, "y");
    ASSERT_TRUE(c.group(Delimiter::None));
    c = c.group(Delimiter::None)->next;
  }
}

// Looking ahead at each of many empty invisible groups in turn, as an
// argument scan does when it steps over them one tree at a time: each look
// once walked the whole rest of the run, minutes for this many.
TEST(Cursor, LookaheadOverManyEmptyInvisibleGroupsIsLinear) {
  constexpr int N = 200000;
  TokenStream s;
  for (int i = 0; i < N; ++i) add_none(s, TokenStream{}, 100);
  s.ident("x", Span::base(1));
  TokenBuffer buffer = make_buffer(std::move(s));
  const auto start = std::chrono::steady_clock::now();
  Cursor c = Cursor::begin(buffer);
  int steps = 0;
  while (auto group = c.group(Delimiter::None)) {
    ASSERT_TRUE(c.ident());
    c = group->next;
    ++steps;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(steps, N);
  EXPECT_EQ(c.ident()->token->text, "x");
  EXPECT_LT(elapsed.count(), 2.0);
}

}  // namespace
}  // namespace zx
