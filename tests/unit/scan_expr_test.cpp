#include "scan_expr.h"

#include <gtest/gtest.h>

#include <string>

#include "buffer.h"
#include "support.h"

namespace zx {
namespace {

// Scans from the start of `tokens` and returns where the scan stopped, or
// the error's text.
struct Scanned {
  bool ok = false;
  std::string error;
  Span error_span;
  bool at_end = false;
  bool at_comma_then_next = false;
};

Scanned scan(const TokenBuffer& buffer) {
  ParseStream input(Cursor::begin(buffer));
  Status status = scan_expr(input);
  Scanned out;
  if (!status.ok()) {
    out.error = std_view(status.error().messages[0].text);
    out.error_span = status.error().messages[0].start;
    return out;
  }
  out.ok = true;
  out.at_end = input.is_empty();
  if (auto comma = input.cursor().punct(); comma && comma->token->ch == ',') {
    auto next = comma->next.ident();
    out.at_comma_then_next = next && next->token->text == "next";
  }
  return out;
}

// Each is one whole expression: scanning it alone ends at the end of the
// stream, and scanning it followed by `, next` ends at that comma, not at a
// comma of its own.
constexpr std::string_view EXPRESSIONS[] = {
    "a",
    "a.b.c",
    "f(x, y)",
    "v[0]",
    "x as u8",
    "x as u8 + 1",
    "x?",
    "x.await",
    "x.0",
    "x.0.1",
    "x.f::<T>(1, 2)",
    "x.f::<T, U>()",
    "a + b * c",
    "a = b",
    "a += 1",
    "a <<= 1",
    "a != b",
    "a == b",
    "a && !b || c",
    "a < b",
    "name!(x, y)",
    "name! { x, y }",
    "-1",
    "-1.5",
    "!x",
    "*p",
    "&x",
    "&mut x",
    "&raw const x",
    "&raw mut x",
    "#[attr] x",
    "..",
    "a..",
    "a..b",
    "..=b",
    "a..=b",
    "_",
    "true",
    "\"text\"",
    "'c'",
    "::std::f()",
    "<T as Trait>::f()",
    "Vec::<u8>::new()",
    "(a, b)",
    "[1, 2, 3]",
    "S { x: 1, y: 2 }",
    "S { x: 1, y: 2 }.x",
    "if a { b } else if c { d } else { e }",
    "if a { b }",
    "if let Some(x) = y { x } else { 0 }",
    "if S == t { 1 } else { 2 }",
    "match x { A => 1, B => 2 }",
    "match x { A => 1, B => 2 }.len()",
    "while let Some(x) = it.next() {}",
    "while a < b { a += 1; }",
    "for x in v { }",
    "for (i, x) in v.iter().enumerate() { }",
    "|a, b| a + b",
    "|a, b| if a { b } else { c }",
    "move |x| x",
    "|| 0",
    "|x| -> u8 { x }",
    "async move { 1 }",
    "async { 1 }",
    "async move |x| x",
    "for<'a> |x: &'a u8| x",
    "'outer: loop { break 'outer 1 }",
    "loop { break }",
    "loop {}",
    "return",
    "return 5",
    "yield x",
    "continue",
    "continue 'a",
    "break",
    "break 'a",
    "unsafe { f() }",
    "const { 1 }",
    "{ a, b }",
    "static || 1",
    // A raw keyword is a plain name: a struct literal, not a `match`.
    "r#match { a: 1 }",
    "x.r#type",
};

TEST(ScanExpr, ConsumesOneWholeExpression) {
  for (std::string_view expr : EXPRESSIONS) {
    SCOPED_TRACE(std::string(expr));
    TokenBuffer alone = make_buffer(lex_ok(expr));
    Scanned scanned = scan(alone);
    EXPECT_TRUE(scanned.ok) << scanned.error;
    EXPECT_TRUE(scanned.at_end);

    TokenBuffer followed = make_buffer(lex_ok(std::string(expr) + ", next"));
    scanned = scan(followed);
    EXPECT_TRUE(scanned.ok) << scanned.error;
    EXPECT_TRUE(scanned.at_comma_then_next);
  }
}

// Inputs that are no expression, or whose construct lacks its body before the
// argument ends. The parser's own errors (a path or a type it rejects) have
// wording of their own, left empty here; the scanner's is fixed, and at the
// end of the stream the parser prefixes it.
struct Rejected {
  std::string_view source;
  std::string_view message;
};

constexpr std::string_view AT_END = "unexpected end of input, unsupported expression";
constexpr std::string_view HERE = "unsupported expression";

constexpr Rejected REJECTED[] = {
    {"a b", HERE},          {"x.match", HERE},  // a reserved word is no method name
    {"if a", AT_END},       {"if a, next", HERE},
    {"match x", AT_END},    {"while x, next", HERE},
    {"for x in v", AT_END}, {"if a { b } else", AT_END},
    {"|a, b", AT_END},      {"async move", AT_END},
    {"loop", AT_END},       {"", ""},
    {", next", ""},         {"x as", ""},
    {"x as ,", ""},         {"|x| -> { x }", ""},
    {"x.f::(1)", ""},
};

TEST(ScanExpr, Rejects) {
  for (const Rejected& c : REJECTED) {
    SCOPED_TRACE(std::string(c.source));
    TokenBuffer buffer = make_buffer(lex_ok(c.source));
    Scanned scanned = scan(buffer);
    EXPECT_FALSE(scanned.ok);
    if (!c.message.empty()) EXPECT_EQ(scanned.error, c.message);
  }
}

// The scanner's error is placed where no rule applied.
TEST(ScanExpr, ErrorAtTheTokenNoRuleTakes) {
  TokenBuffer buffer = make_buffer(lex_ok("a b, next"));
  Scanned scanned = scan(buffer);
  ASSERT_FALSE(scanned.ok);
  EXPECT_EQ(scanned.error_span, buffer.entries[1].span);
}

// An invisible group (as macro expansion produces) is one operand, and its
// commas are not argument ends.
TEST(ScanExpr, InvisibleGroupIsOneOperand) {
  TokenStream stream;
  size_t group = stream.open(Delimiter::None, Span::call_site());
  stream.append(lex_ok("a, b"));
  stream.close(group);
  stream.append(lex_ok(".len(), next"));
  TokenBuffer buffer = make_buffer(std::move(stream));
  Scanned scanned = scan(buffer);
  EXPECT_TRUE(scanned.ok) << scanned.error;
  EXPECT_TRUE(scanned.at_comma_then_next);
}

}  // namespace
}  // namespace zx
