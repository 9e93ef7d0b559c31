// Reading compile errors back out of a derive's output and placing them.
#include "diagnostics.h"

#include <gtest/gtest.h>

#include "lib.h"

namespace zx {
namespace {

// Writes errors out as tokens and reads them back, so escaping has to survive the round trip:
// quotes, a backslash, a non-ASCII letter and a newline all return as they went in. A message
// carries two spans, 3 and 4 for the first, and the reader reports the start, 3. The nested error
// is appended last, so it comes third.
TEST(Diagnostics, FindsEveryCompileErrorInOrderAtAnyDepth) {
  Error error;
  error.messages.push_back(ErrorMessage{Span::base(3), Span::base(4), "first \"quoted\" \\ é"});
  error.messages.push_back(ErrorMessage{Span::base(7), Span::base(7), "second\nline"});
  TokenStream output = to_compile_error(error);
  // The same form nested in a block, after ordinary code.
  TokenStream nested;
  nested.ident("const", Span::call_site());
  size_t block = nested.open(Delimiter::Brace, Span::call_site());
  nested.ident("x", Span::call_site());
  nested.append(to_compile_error(error_at(Span::base(9), "third")));
  nested.close(block);
  output.append(nested);

  std::vector<CompileError> errors = compile_errors(output);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].message, "first \"quoted\" \\ é");
  EXPECT_EQ(errors[0].span, Span::base(3));
  EXPECT_EQ(errors[1].message, "second\nline");
  EXPECT_EQ(errors[1].span, Span::base(7));
  EXPECT_EQ(errors[2].message, "third");
  EXPECT_EQ(errors[2].span, Span::base(9));
}

// The tokens form `::core::write! { "x" }`, a rooted macro path with a string literal in braces.
// That shape alone must not count as an error.
TEST(Diagnostics, OtherMacroCallsAreNotErrors) {
  TokenStream output;
  output.puncts("::", Span::call_site());
  output.ident("core", Span::call_site());
  output.puncts("::", Span::call_site());
  output.ident("write", Span::call_site());
  output.punct('!', Spacing::Alone, Span::call_site());
  size_t args = output.open(Delimiter::Brace, Span::call_site());
  output.literal("\"x\"", Span::call_site());
  output.close(args);
  EXPECT_TRUE(compile_errors(output).empty());
}

TEST(Diagnostics, RendersInTheCompilersStyle) {
  SourceMap map;
  // Indices count a group's opening token: `struct`, `S`, `;`, `#`, `[`, `derive`, `(`, `Error`
  // puts `Error` at 7. Two spaces and `#[derive(` take 11 columns, so it starts at column 12.
  auto tokens = lex("struct S;\n  #[derive(Error)]", map);
  ASSERT_TRUE(tokens.ok());
  Span derive_path = tokens.value().tokens[7].span;  // `Error`
  EXPECT_EQ(render_diagnostic("src/a.rs", map, "msg", tokens.value().tokens[1].span, derive_path),
            "error: msg\n --> src/a.rs:1:8\n");
  // Generated tokens carry the call site, which the compiler places at the
  // derive's path.
  EXPECT_EQ(render_diagnostic("src/a.rs", map, "msg", Span::call_site(), derive_path),
            "error: msg\n --> src/a.rs:2:12\n");
  // With the call site as fallback too there is no position to print, so the line ends after the
  // file name.
  EXPECT_EQ(render_diagnostic("a.rs", map, "m", Span::call_site(), Span::call_site()),
            "error: m\n --> a.rs\n");
}

}  // namespace
}  // namespace zx
