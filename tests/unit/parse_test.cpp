// The parse stream and the lookahead: exact messages and where they are
// placed, at a token, at a group's opening delimiter, or at the end of input
// on the enclosing closing delimiter.
#include "parse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support.h"

namespace zx {
namespace {

// Owns the token buffer that the streams and cursors of a test walk over, so it must outlive them.
// The unique_ptr keeps the buffer at one address when an Input is moved.
struct Input {
  std::unique_ptr<TokenBuffer> buffer;

  ParseStream stream() const { return ParseStream(Cursor::begin(*buffer)); }
  // The span of the nth token written `what`: an identifier, literal or
  // punctuation by its text, or "(" / ")" (and the others) for a group's
  // opening or closing delimiter.
  Span span_of(std::string_view what, int nth = 0) const {
    // Walks the entries in source order and counts nth down at each match. In `(42) ((x)) ()`, "("
    // with nth 2 is the one before `x`, while ")" with nth 3 is the last, because closing
    // delimiters count in the order they close.
    for (const Token& t : buffer->entries) {
      if (t.kind == Token::Kind::Group || t.kind == Token::Kind::End) {
        const bool open = t.kind == Token::Kind::Group;
        // Invisible groups have no written delimiter, so neither their start nor their end can
        // match.
        if (t.delimiter == Delimiter::None || what != delimiter_text(t.delimiter, open)) continue;
        if (nth-- == 0) return open ? t.group.open : t.span;  // an End's span is its closing delimiter
      } else if ((t.kind == Token::Kind::Punct && what.size() == 1 && t.ch == what[0]) ||
                 (t.kind != Token::Kind::Punct && t.text == to_str(what))) {
        if (nth-- == 0) return t.span;
      }
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a span must still
    // be returned.
    ADD_FAILURE() << "no token " << what;
    return Span::call_site();
  }
};

// Goes through lex_ok, so the source must be text that lexes; the errors under test come from
// parsing.
Input input(std::string_view source) {
  return Input{std::make_unique<TokenBuffer>(make_buffer(lex_ok(source)))};
}

// The inside of the first group of the input.
ParseStream inside_first_group(const Input& in) {
  // Steps over whole token trees until one is a group: for `f(a,)` it passes `f` and stops at the
  // parenthesis. The source must contain a group, as the loop does not test for the end of input.
  Cursor c = Cursor::begin(*in.buffer);
  while (!c.any_group()) c = c.token_tree()->next;
  return ParseStream(c.any_group()->inside);
}

// Drops the parsed value and keeps only success or the error, so that parsers with different
// result types fit the one function pointer type in the ConsumingMessages table.
template <class T>
Status dropped(Result<T> result) {
  if (result.ok()) return success();
  return std::move(result).take_error();
}

// Expects exactly one message that starts and ends at the same span. The ASSERT guards the
// indexing below it, and on failure it leaves only this helper, not the calling test.
void expect_error(const Error& error, std::string_view text, Span at) {
  ASSERT_EQ(error.messages.size(), 1u);
  EXPECT_EQ(str(error.messages[0].text), text);
  EXPECT_EQ(error.messages[0].start, at);
  EXPECT_EQ(error.messages[0].end, at);
}

// The attribute reader's lookahead over its three forms.
Error error_attribute_lookahead(const ParseStream& args) {
  // Each peek that fails adds its name to the lookahead, so error() lists the three forms in the
  // order they are tried here.
  Lookahead lookahead(args);
  EXPECT_FALSE(lookahead.peek_lit_str());
  EXPECT_FALSE(lookahead.peek_keyword("transparent"));
  EXPECT_FALSE(lookahead.peek_keyword("fmt"));
  return lookahead.error();
}

TEST(Lookahead, EmptyArgumentsAreReportedAtTheClosingParenthesis) {
  Input in = input("#[error()]");
  // Steps over `#`, enters the brackets, passes `error` and enters the empty parentheses. The
  // stream is at its end from the start, and the error has to land on the `)`.
  Cursor bracket = Cursor::begin(*in.buffer).punct()->next;
  Cursor paren = bracket.group(Delimiter::Bracket)->inside.ident()->next;
  ParseStream args(paren.group(Delimiter::Parenthesis)->inside);
  expect_error(error_attribute_lookahead(args),
               "unexpected end of input, expected one of: string literal, `transparent`, `fmt`",
               in.span_of(")"));
}

// The wording depends on how many alternatives failed: none gives a bare message, one gives
// "expected a", two are joined with "or", and three follow "expected one of:". At the end of a
// group the text starts with "unexpected end of input" instead.
TEST(Lookahead, MessagesNameWhatWasTried) {
  Input in = input("(42) ((x)) ()");
  Cursor c = Cursor::begin(*in.buffer);
  // A group's next is the cursor behind it, which is how the second and third groups are reached,
  // while inside enters it.
  auto first = c.group(Delimiter::Parenthesis);
  auto second = first->next.group(Delimiter::Parenthesis);
  auto third = second->next.group(Delimiter::Parenthesis);

  ParseStream at_42(first->inside);
  expect_error(error_attribute_lookahead(at_42),
               "expected one of: string literal, `transparent`, `fmt`", in.span_of("42"));

  // A group is reported at its opening delimiter.
  ParseStream at_group(second->inside);
  Lookahead two(at_group);
  EXPECT_FALSE(two.peek_ident());
  EXPECT_FALSE(two.peek_punct("::"));
  expect_error(two.error(), "expected identifier or `::`", in.span_of("(", 2));

  ParseStream empty(third->inside);
  Lookahead one(empty);
  EXPECT_FALSE(one.peek_group(Delimiter::Brace));
  expect_error(one.error(), "unexpected end of input, expected curly braces", in.span_of(")", 3));

  // With nothing tried there is no name to give, so the message only tells whether a token or the
  // end of input is in the way.
  Lookahead none(empty);
  expect_error(none.error(), "unexpected end of input", in.span_of(")", 3));
  Lookahead untried(at_42);
  expect_error(untried.error(), "unexpected token", in.span_of("42"));

  // Matching alternatives are not named.
  Lookahead matched(at_42);
  // A peek that succeeds leaves no name behind, so only the failed lifetime appears in the
  // message.
  EXPECT_TRUE(matched.peek_literal());
  EXPECT_FALSE(matched.peek_lifetime());
  expect_error(matched.error(), "expected lifetime", in.span_of("42"));
}

// The lookahead holds its own position. Parsing `a` moves the stream on to `b`, yet the error is
// still placed at `a`.
TEST(Lookahead, KeepsThePositionItWasMadeAt) {
  Input in = input("a b");
  ParseStream s = in.stream();
  Lookahead lookahead(s);
  EXPECT_FALSE(lookahead.peek_lifetime());
  ASSERT_TRUE(s.parse_ident().ok());
  expect_error(lookahead.error(), "expected lifetime", in.span_of("a"));
}

TEST(ParseStream, ErrorsAtTheEndUseTheEnclosingDelimiter) {
  Input in = input("f(a,)");
  ParseStream args = inside_first_group(in);
  ASSERT_TRUE(args.parse_ident().ok());
  ASSERT_TRUE(args.parse_punct(",").ok());
  Result<const Token*> ident = args.parse_ident();
  ASSERT_FALSE(ident.ok());
  expect_error(ident.error(), "unexpected end of input, expected identifier", in.span_of(")"));
  // At top level the end is the call site.
  ParseStream top = in.stream();
  // The top level of `f(a,)` is two token trees, `f` and the whole group, so the third parse meets
  // the end.
  ASSERT_TRUE(top.parse_token_tree().ok());
  ASSERT_TRUE(top.parse_token_tree().ok());
  expect_error(top.parse_token_tree().error(), "unexpected end of input, expected token tree",
               Span::call_site());
}

TEST(ParseStream, ConsumingMessages) {
  struct Case {
    const char* source;
    Status (*parse)(ParseStream&);
    const char* message;
    const char* at;
  };
  // In `: :` the space makes the first colon stand alone, so it does not join into `::`. A
  // lifetime such as `'a` starts with an apostrophe character, which is why the literal error for
  // it is placed at `'`.
  const Case cases[] = {
      {"type", [](ParseStream& s) { return dropped(s.parse_ident()); },
       "expected identifier, found keyword `type`", "type"},
      {"1", [](ParseStream& s) { return dropped(s.parse_ident()); }, "expected identifier", "1"},
      {": :", [](ParseStream& s) { return dropped(s.parse_punct("::")); }, "expected `::`", ":"},
      {"x", [](ParseStream& s) { return dropped(s.parse_keyword("fmt")); }, "expected `fmt`", "x"},
      {"b\"x\"", [](ParseStream& s) { return dropped(s.parse_lit_str()); },
       "expected string literal", "b\"x\""},
      {"-x", [](ParseStream& s) { return s.parse_lit(); }, "expected literal", "-"},
      {"[x]", [](ParseStream& s) { return dropped(s.parse_group(Delimiter::Parenthesis)); },
       "expected parentheses", "["},
      {"x", [](ParseStream& s) { return dropped(s.parse_any_group()); }, "expected delimiter", "x"},
      {"'a", [](ParseStream& s) { return dropped(s.parse_literal()); }, "expected literal", "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Input in = input(c.source);
    ParseStream s = in.stream();
    Status result = c.parse(s);
    ASSERT_FALSE(result.ok());
    expect_error(result.error(), c.message, in.span_of(c.at));
    // A failed parse must leave the stream where it was, so that a caller can try another rule.
    EXPECT_EQ(s.cursor(), in.stream().cursor());  // nothing consumed
  }
}

TEST(ParseStream, Peeks) {
  Input in = input("a::<b> 'c -1 true \"s\" r#\"raw\"# + =");
  ParseStream s = in.stream();
  EXPECT_TRUE(s.peek_ident());
  // ahead counts each character of `::` separately: `a` is 0, the colons are 1 and 2, `<` is 3,
  // and `'c` is 6.
  EXPECT_TRUE(s.ahead(1).peek_punct("::"));
  EXPECT_TRUE(s.ahead(3).peek_punct("<"));
  EXPECT_FALSE(s.ahead(1).peek_punct(":::"));
  ParseStream at_c = s.ahead(6);
  EXPECT_TRUE(at_c.peek_lifetime());
  EXPECT_FALSE(at_c.peek_punct("'"));
  ParseStream at_minus = at_c.ahead(1);  // the lifetime counts as one
  // peek_lit also accepts a minus sign with its number, and `true`, whereas peek_literal wants a
  // literal token right here. parse_lit below takes `-` and `1` together, which leaves the stream
  // at `true`.
  EXPECT_TRUE(at_minus.peek_lit());
  EXPECT_FALSE(at_minus.peek_literal());
  ASSERT_TRUE(at_minus.parse_lit().ok());
  EXPECT_TRUE(at_minus.peek_lit());  // true
  // `true` is a reserved word, so peek_ident refuses it and peek_any_ident takes it.
  EXPECT_FALSE(at_minus.peek_ident());
  EXPECT_TRUE(at_minus.peek_any_ident());
  ParseStream at_str = at_minus.ahead(1);
  EXPECT_TRUE(at_str.peek_lit_str());
  EXPECT_TRUE(at_str.ahead(1).peek_lit_str());
  ParseStream at_plus = at_str.ahead(2);
  EXPECT_TRUE(at_plus.peek_punct("+"));
  EXPECT_FALSE(at_plus.peek_punct("+="));  // `+` is alone
  // Only two tokens remain, so stepping five ahead stops at the end.
  EXPECT_TRUE(at_plus.ahead(5).is_empty());
}

TEST(ParseStream, InvisibleGroupsAreSteppedIntoByLeafRules) {
  TokenStream s;
  // Builds `x` inside a group without delimiters. The identifier rules look through the group,
  // peek_group(None) still sees it, and peek_any_group ignores it. Once `x` is parsed the stream
  // counts as empty, although the group's End entry follows.
  TokenStream inner;
  inner.ident("x", Span::base(2));
  s.group(Delimiter::None, Span::base(1), inner);
  TokenBuffer buffer = make_buffer(std::move(s));
  ParseStream stream{Cursor::begin(buffer)};
  EXPECT_TRUE(stream.peek_ident());
  EXPECT_TRUE(stream.peek_group(Delimiter::None));
  EXPECT_FALSE(stream.peek_any_group());
  Result<const Token*> x = stream.parse_ident();
  ASSERT_TRUE(x.ok());
  EXPECT_EQ(x.value()->span, Span::base(2));
  EXPECT_TRUE(stream.is_empty());
}

TEST(ExpectEnd, ReportsTheFirstTokenLeftOver) {
  Input in = input("(transparent, x)");
  ParseStream args = inside_first_group(in);
  ASSERT_TRUE(args.parse_keyword("transparent").ok());
  // The comma is still there, so the stream is not at its end. Once the comma and `x` are
  // consumed, the same check succeeds.
  Status end = expect_end(args);
  ASSERT_FALSE(end.ok());
  expect_error(end.error(), "unexpected token", in.span_of(","));
  ASSERT_TRUE(args.parse_punct(",").ok());
  ASSERT_TRUE(args.parse_ident().ok());
  EXPECT_TRUE(expect_end(args).ok());
}

TEST(ExpectEnd, LooksInsideLeftoverInvisibleGroups) {
  TokenStream s;
  s.group(Delimiter::None, Span::base(1), TokenStream{});
  TokenStream holds_y;
  holds_y.group(Delimiter::None, Span::base(2), TokenStream{});
  holds_y.ident("y", Span::base(3));
  // Copied before the second group is appended, so only_empty holds a single empty group, which
  // counts as the end of input. The full stream hides `y` behind another empty group, and the
  // error must carry the span of `y`, not that of a group around it.
  TokenStream only_empty = s;
  s.group(Delimiter::None, Span::base(4), holds_y);
  TokenBuffer empty_buffer = make_buffer(std::move(only_empty));
  EXPECT_TRUE(expect_end(ParseStream(Cursor::begin(empty_buffer))).ok());
  TokenBuffer buffer = make_buffer(std::move(s));
  Status end = expect_end(ParseStream(Cursor::begin(buffer)));
  ASSERT_FALSE(end.ok());
  expect_error(end.error(), "unexpected token", Span::base(3));
}

TEST(ReservedWords, ExactlyTheKeywordsTheIdentifierRuleRejects) {
  const char* words =
      "_ abstract as async await become box break const continue crate do dyn else enum "
      "extern false final fn for if impl in let loop macro match mod move mut override priv "
      "pub ref return Self self static struct super trait true try type typeof unsafe "
      "unsized use virtual where while yield";
  int count = 0;
  std::string_view rest = words;
  while (!rest.empty()) {
    // For the last word find returns npos, and substr(0, npos) takes all that is left; the line
    // that advances rest then empties it, which ends the loop.
    size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    EXPECT_TRUE(is_reserved_word(to_str(word))) << word;
    ++count;
    rest = space == std::string_view::npos ? "" : rest.substr(space + 1);
  }
  EXPECT_EQ(count, 52);
  // Near misses: a raw identifier, different case, a longer word that starts with a keyword, the
  // empty string, and words such as `union` that are still accepted as identifiers.
  for (const char* word :
       {"union", "r#type", "macro_rules", "default", "gen", "raw", "Type", "", "continues", "s"}) {
    EXPECT_FALSE(is_reserved_word(word)) << word;
  }
}

}  // namespace
}  // namespace zx
