// The token model: group bookkeeping of the builders, string literal
// escapes, and the text form (spacing, groups, invisible groups, spans not
// shown, deep nesting without recursion).
#include "token.h"

#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace zx {
namespace {

// Entries sit at indexes 0 to 5: a, outer group, b, inner group, inner End, outer End. A len is
// the distance between a group and its End, so the outer pair (1 and 5) both hold 4 and the inner
// pair (3 and 4) hold 1.
TEST(TokenStream, OpenAndCloseKeepLenOnBothEnds) {
  TokenStream s;
  s.ident("a", Span::base(1));
  size_t outer = s.open(Delimiter::Parenthesis, Span::base(2), Span::base(3));
  s.ident("b", Span::base(5));
  size_t inner = s.open(Delimiter::Bracket, Span::base(6));
  s.close(inner);
  s.close(outer, Span::base(4));
  ASSERT_EQ(s.size(), 6u);
  const Token& g = s.tokens[outer];
  const Token& end = s.tokens[5];
  EXPECT_EQ(g.len, 4u);
  EXPECT_EQ(end.kind, Token::Kind::End);
  EXPECT_EQ(end.len, 4u);
  EXPECT_EQ(end.delimiter, Delimiter::Parenthesis);
  EXPECT_EQ(end.span, Span::base(4));
  EXPECT_EQ(s.tokens[inner].len, 1u);
  // The inner group was closed without a span, so its End carries the one given to open.
  EXPECT_EQ(s.tokens[inner + 1].span, Span::base(6));
}

// Moving a stream onto another moves its entries as bytes, texts on the heap
// included: they must survive the source and be released once.
TEST(TokenStream, AppendMovedSplicesEntries) {
  const std::string long_name(40, 'x');
  TokenStream out;
  out.ident("first", Span::base(1));
  {
    // The inner scope destroys the source before out is read, so a text it still owned would
    // already be released by then.
    TokenStream moved;
    moved.ident(to_str(long_name), Span::base(2));
    moved.group(Delimiter::Brace, Span::base(3), lex_ok("a b"));
    out.append(std::move(moved));
    EXPECT_TRUE(moved.empty());
  }
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(str(to_string(out)), "first " + long_name + " { a b }");
  // The entries are first, the long name, the group, a, b and End, which puts the group at 2 and
  // its End at 5.
  EXPECT_EQ(out.tokens[2].len, 3u);
  // Into an empty stream, the storage itself is taken.
  TokenStream empty;
  empty.append(std::move(out));
  EXPECT_EQ(empty.size(), 6u);
  EXPECT_EQ(str(empty.tokens[1].text), long_name);
}

TEST(TokenStream, AppendAndGroupCopyWholeTrees) {
  TokenStream inner = lex_ok("x (y [z]) w");
  TokenStream s;
  s.ident("a", Span::call_site());
  s.group(Delimiter::Brace, Span::base(9), inner);
  // Lens are relative, so the copied groups still find their ends.
  for (size_t i = 0; i < s.size(); ++i) {
    const Token& t = s.tokens[i];
    if (t.kind == Token::Kind::Group) {
      // Fatal on failure, because the next checks index with this sum.
      ASSERT_LT(i + t.len, s.size());
      EXPECT_EQ(s.tokens[i + t.len].kind, Token::Kind::End);
      EXPECT_EQ(s.tokens[i + t.len].len, t.len);
    }
  }
  EXPECT_EQ(to_string(s), "a { x (y [z]) w }");
  TokenStream copy;
  // The parenthesis opens at index 3 and its End is at 8, so the half-open range 3 to 9 holds both
  // ends of each group in it.
  copy.append(s.tokens.data() + 3, s.tokens.data() + 9);  // `(y [z])` whole
  EXPECT_EQ(to_string(copy), "(y [z])");
}

TEST(StringLiteral, EscapesAsRustDoes) {
  struct Case {
    // A std::string, since one value has a zero byte in the middle, where a plain C string would
    // end.
    std::string value;
    const char* literal;
  };
  // Control characters without a short escape become lowercase hex. The last two cases tell apart
  // a printable two-byte character, which stays as it is, and U+0085, which is escaped by its code
  // point and not byte by byte.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("nul\0!", 5), R"("nul\0!")"},
      {"\x1b[0m", R"("\u{1b}[0m")"},
      {"del\x7f", R"("del\u{7f}")"},
      {"it's {x}", R"("it's {x}")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"c1\xc2\x85", R"("c1\u{85}")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(string_literal(to_str(c.value)), c.literal) << c.literal;
  }
}

TEST(ToString, RendersSourceText) {
  struct Case {
    const char* source;
    const char* text;
  };
  // Spacing is rebuilt from the tokens, not kept from the source: joint punctuation stays
  // together, as in the closing >>, while / and * written apart must not merge into a comment
  // opener. Braces get inner spaces unless empty; parentheses and brackets get none.
  const Case cases[] = {
      {"a::b", "a :: b"},
      {"x -> y => z", "x -> y => z"},
      {"&'a mut T", "& 'a mut T"},
      {"Vec<Vec<T>>", "Vec < Vec < T >>"},
      {"f(x, y)", "f (x , y)"},
      {"{ a }", "{ a }"},
      {"{}", "{}"},
      {"[1, 2]", "[1 , 2]"},
      {"x / *p", "x / * p"},
      {"#[doc = \"d\"]", "# [doc = \"d\"]"},
      {"r#type", "r#type"},
      {"b\"x\" 'c' 1.5e3f64", "b\"x\" 'c' 1.5e3f64"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_string(lex_ok(c.source)), c.text) << c.source;
  }
}

// Joint before an identifier still gives a space, as in "- x"; the quote is the exception, since
// 'a has to read as one lifetime.
TEST(ToString, JointSpacingGluesOnlyWhatItCanGlue) {
  TokenStream s;
  s.punct('-', Spacing::Joint, Span::call_site());
  s.ident("x", Span::call_site());
  s.punct('?', Spacing::Alone, Span::call_site());
  s.punct('.', Spacing::Alone, Span::call_site());
  s.punct('\'', Spacing::Joint, Span::call_site());
  s.ident("a", Span::call_site());
  EXPECT_EQ(to_string(s), "- x ? . 'a");
}

TEST(ToString, InvisibleGroupsShowTheirContents) {
  TokenStream s;
  s.ident("a", Span::call_site());
  s.group(Delimiter::None, Span::call_site(), lex_ok("b c"));
  s.ident("d", Span::call_site());
  size_t paren = s.open(Delimiter::Parenthesis, Span::call_site());
  s.group(Delimiter::None, Span::call_site(), lex_ok("e"));
  s.close(paren);
  EXPECT_EQ(to_string(s), "a b c d (e)");
}

TEST(ToString, SpansAreNotPartOfTheText) {
  TokenStream a = lex_ok("impl<T: Clone> X for Y<T> {}");
  TokenStream b = a;
  for (Token& t : b.tokens) {
    t.span = Span::call_site();
    // A group holds a separate span for its opening delimiter, so changing t.span alone would
    // leave that one untested.
    if (t.is_group()) t.group.open = Span::base(77);
  }
  EXPECT_EQ(to_string(a), to_string(b));
}

TEST(ToString, DeepNestingIsIterative) {
  TokenStream s;
  std::vector<size_t> open;
  for (int i = 0; i < 200000; ++i)
    open.push_back(s.open(Delimiter::Parenthesis, Span::call_site()));
  // The last index pushed is the innermost open group, so popping from the back closes groups in
  // nesting order.
  while (!open.empty()) {
    s.close(open.back());
    open.pop_back();
  }
  Text text = to_string(s);
  // 200000 opening and 200000 closing characters, with no spaces between them.
  EXPECT_EQ(text.size(), 400000u);
  EXPECT_EQ(text.substr(0, 3), "(((");
}

}  // namespace
}  // namespace zx
