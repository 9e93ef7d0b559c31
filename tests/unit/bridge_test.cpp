#include "bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zx {
namespace {

// Builds input buffers the way the compiler's side writes them.
struct Input {
  std::vector<uint8_t> bytes;

  Input& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Input& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Input& text(const std::string& t) {
    u32(uint32_t(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  Input& ident(uint32_t span, const std::string& t) { return u8(0).u32(span).text(t); }
  Input& punct(uint32_t span, char c, bool joint) {
    return u8(1).u32(span).u8(uint8_t(c)).u8(joint);
  }
  Input& literal(uint32_t span, const std::string& t) { return u8(2).u32(span).text(t); }
  Input& open(uint32_t span, uint32_t o, uint32_t c, uint8_t delim) {
    return u8(3).u32(span).u32(o).u32(c).u8(delim);
  }
  Input& close() { return u8(4); }
};

TEST(Bridge, DecodesEveryRecordKind) {
  // r#type : 'a [ "s" ]
  Input in;
  in.ident(1, "r#type").punct(2, ':', false).punct(3, '\'', true).ident(4, "a");
  in.open(5, 6, 7, 2).literal(8, "\"s\"").close();
  Result<TokenStream> decoded = decode_tokens(in.bytes.data(), in.bytes.size());
  ASSERT_TRUE(decoded.ok()) << decoded.error().messages[0].text;
  const std::vector<Token>& t = decoded.value().tokens;
  ASSERT_EQ(t.size(), 7u);
  EXPECT_TRUE(t[0].is_ident("r#type"));
  EXPECT_EQ(t[0].span, Span::base(1));
  EXPECT_TRUE(t[1].is_punct(':'));
  EXPECT_EQ(t[1].spacing, Spacing::Alone);
  EXPECT_EQ(t[2].spacing, Spacing::Joint);
  ASSERT_EQ(t[4].kind, Token::Kind::Group);
  EXPECT_EQ(t[4].delimiter, Delimiter::Bracket);
  EXPECT_EQ(t[4].span, Span::base(5));
  EXPECT_EQ(t[4].open, Span::base(6));
  EXPECT_EQ(t[4].close, Span::base(7));
  EXPECT_EQ(t[4].len, 2u);
  EXPECT_EQ(t[5].kind, Token::Kind::Literal);
  EXPECT_EQ(t[5].text, "\"s\"");
  ASSERT_EQ(t[6].kind, Token::Kind::End);
  EXPECT_EQ(t[6].len, 2u);
}

TEST(Bridge, EncodesSpanDescriptors) {
  TokenStream s;
  s.ident("x", located_at(Span::base(2), Span::call_site()));
  s.punct('#', Spacing::Joint, join(Span::base(3), Span::base(4), Span::base(3)));
  size_t g = s.open(Delimiter::None, Span::base(5));
  s.literal("1u8", Span::base(6));
  s.close(g);
  Input want;
  want.u8(0).u8(1).u32(2).u32(0).u32(0).text("x");
  want.u8(1).u8(2).u32(3).u32(4).u32(3).u8('#').u8(1);
  want.u8(3).u8(0).u32(5).u32(0).u32(0).u8(3);
  want.u8(2).u8(0).u32(6).u32(0).u32(0).text("1u8");
  want.u8(4);
  EXPECT_EQ(encode_tokens(s), want.bytes);
}

TEST(Bridge, MalformedInputIsACompileError) {
  struct Case {
    const char* name;
    Input input;
    const char* message;
  };
  std::vector<Case> cases = {
      {"unknown tag", Input().u8(9), "unknown tag"},
      {"truncated ident", Input().u8(0).u32(1), "truncated token"},
      {"text past the end", Input().u8(0).u32(1).u32(50).u8('a'), "truncated text"},
      {"empty text", Input().ident(1, ""), "empty token text"},
      {"bad spacing", Input().u8(1).u32(1).u8(':').u8(2), "unknown spacing"},
      {"bad delimiter", Input().open(1, 2, 3, 4).close(), "unknown delimiter"},
      {"close without open", Input().ident(1, "a").close(), "close without open"},
      {"unclosed group", Input().open(1, 2, 3, 0).open(4, 5, 6, 1).close(), "unclosed group"},
  };
  for (const Case& c : cases) {
    Result<TokenStream> decoded = decode_tokens(c.input.bytes.data(), c.input.bytes.size());
    ASSERT_FALSE(decoded.ok()) << c.name;
    const ErrorMessage& m = decoded.error().messages.at(0);
    EXPECT_NE(m.text.find("zorvex: internal error: malformed token input"), std::string::npos)
        << c.name << ": " << m.text;
    EXPECT_NE(m.text.find(c.message), std::string::npos) << c.name << ": " << m.text;
    EXPECT_TRUE(m.start.is_call_site()) << c.name;
  }
}

TEST(Bridge, DeepNestingDecodesAndEncodesWithoutRecursion) {
  const uint32_t depth = 200000;
  Input in;
  for (uint32_t i = 0; i < depth; ++i) in.open(1, 1, 1, 0);
  in.ident(1, "x");
  for (uint32_t i = 0; i < depth; ++i) in.close();
  Result<TokenStream> decoded = decode_tokens(in.bytes.data(), in.bytes.size());
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().tokens.front().len, 2 * depth);
  std::vector<uint8_t> out = encode_tokens(decoded.value());
  EXPECT_EQ(out.size(), depth * (1 + 13 + 1) + (1 + 13 + 4 + 1) + depth);
}

std::string output_text(zorvex_buffer b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

TEST(Bridge, EntryTurnsBadHeadersIntoCompileErrors) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Case> cases = {
      {"empty", {}, "missing header"},
      {"version only", {1}, "missing header"},
      {"unknown version", {7, 0}, "unknown version"},
      {"bad tokens after the header", {1, 0, 4}, "close without open"},
  };
  for (const Case& c : cases) {
    zorvex_buffer out = zorvex_derive_error(c.bytes.data(), c.bytes.size());
    ASSERT_NE(out.data, nullptr) << c.name;
    std::string text = output_text(out);
    // The output is `::core::compile_error! { "..." }`: its first record is
    // the `:` punctuation, and the message travels as a string literal.
    EXPECT_EQ(out.data[0], 1) << c.name;
    EXPECT_NE(text.find("compile_error"), std::string::npos) << c.name;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.name;
    zorvex_free(out);
  }
}

TEST(Bridge, EntryRunsTheDerive) {
  // struct E ;  with #[error("e")] in front.
  Input in;
  in.u8(1).u8(0);
  in.punct(1, '#', false).open(2, 3, 4, 2).ident(5, "error").open(6, 7, 8, 0);
  in.literal(9, "\"e\"").close().close();
  in.ident(10, "struct").ident(11, "E").punct(12, ';', false);
  zorvex_buffer out = zorvex_derive_error(in.bytes.data(), in.bytes.size());
  ASSERT_NE(out.data, nullptr);
  std::string text = output_text(out);
  EXPECT_EQ(text.find("compile_error"), std::string::npos);
  EXPECT_NE(text.find("Display"), std::string::npos);
  zorvex_free(out);
}

}  // namespace
}  // namespace zx
