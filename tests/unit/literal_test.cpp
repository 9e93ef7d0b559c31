/*
 * Checks how literal tokens are classified and decoded: their kind and numeric suffix, the text a
 * string literal stands for, and the integers accepted as tuple indices. Each case builds one
 * token with literal_token and passes it straight to the function under test.
 */
#include "literal.h"

#include <gtest/gtest.h>

#include "support.h"

namespace zx {
namespace {

// The prefix decides how trailing letters are read. In `0x1f32` the `f` is a hex digit, so there
// is no suffix, while `1f32` is a float with suffix `f32`. In `0xffu8` the digits stop at `u`,
// which is not a hex digit.
TEST(Literal, KindsAndSuffixes) {
  struct Case {
    const char* text;
    LiteralKind kind;
    const char* suffix;
  } cases[] = {
      {"0", LiteralKind::Int, ""},          {"0u8", LiteralKind::Int, "u8"},
      {"1_000i64", LiteralKind::Int, "i64"}, {"0x1f32", LiteralKind::Int, ""},
      {"0xffu8", LiteralKind::Int, "u8"},   {"0b1010", LiteralKind::Int, ""},
      {"1.5", LiteralKind::Float, ""},      {"0.1f32", LiteralKind::Float, "f32"},
      {"1e3", LiteralKind::Float, ""},      {"2E-5f64", LiteralKind::Float, "f64"},
      {"1f32", LiteralKind::Float, "f32"},  {"\"a\"", LiteralKind::Str, ""},
      {"r#\"a\"#", LiteralKind::Str, ""},   {"r\"a\"", LiteralKind::Str, ""},
      {"b\"a\"", LiteralKind::ByteStr, ""}, {"br#\"a\"#", LiteralKind::ByteStr, ""},
      {"c\"a\"", LiteralKind::CStr, ""},    {"'a'", LiteralKind::Char, ""},
      {"b'a'", LiteralKind::Byte, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(literal_kind(literal_token(c.text)), c.kind);
    if (c.kind == LiteralKind::Int || c.kind == LiteralKind::Float) {
      EXPECT_EQ(literal_suffix(literal_token(c.text)), c.suffix);
    }
  }
}

TEST(Literal, StringValues) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {R"("plain")", "plain"},
      {R"("a\nb\t\\\"")", "a\nb\t\\\""},
      {R"("\x41\u{e9}\u{1F600}")", "A\xc3\xa9\xf0\x9f\x98\x80"},
      {"\"line \\\n    continued\"", "line continued"},
      {R"(r"raw \n")", "raw \\n"},
      {R"(r##"with "# inside"##)", "with \"# inside"},
      {R"("{{x}} {")", "{{x}} {"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Text> v = str_value(literal_token(c.text));
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v.value(), c.value);
  }
  EXPECT_FALSE(str_value(literal_token("b\"bytes\"")).ok());
  EXPECT_FALSE(str_value(literal_token("1")).ok());
}

// An index must fit 32 bits: 4294967295 is accepted and one more fails. A suffix is refused even
// when the value fits, with the same message as a float.
TEST(Literal, TupleIndex) {
  EXPECT_EQ(parse_tuple_index(literal_token("0")).value(), 0u);
  EXPECT_EQ(parse_tuple_index(literal_token("4294967295")).value(), 4294967295u);
  EXPECT_EQ(parse_tuple_index(literal_token("0u8")).error().messages[0].text,
            "expected unsuffixed integer");
  EXPECT_EQ(parse_tuple_index(literal_token("1.5")).error().messages[0].text,
            "expected unsuffixed integer");
  EXPECT_FALSE(parse_tuple_index(literal_token("4294967296")).ok());
  EXPECT_EQ(parse_u32("007"), 7u);
  EXPECT_FALSE(parse_u32("4294967296").has_value());
  EXPECT_FALSE(parse_u32("").has_value());
}

}  // namespace
}  // namespace zx
