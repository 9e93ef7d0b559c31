// The lexer against the token model the compiler hands a procedural macro:
// token dumps for each lexical form, source locations, errors with their
// messages and places, and lex -> print -> lex round trips.
#include "lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace zx {
namespace {

// One word per token: I(ident), L(literal), P(punct alone), J(punct joint);
// a group is its delimiters around its contents, « » for an invisible one.
std::string dump(const TokenStream& stream) {
  std::string out;
  // The stream is flat: a group token is followed by its contents and then by an End token. One
  // loop therefore prints any nesting without recursion.
  for (const Token& t : stream.tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case Token::Kind::Ident:
        // The joined string is a temporary that lives until the end of this statement, so its text
        // has to be appended here and not kept as a view.
        out += std_view("I(" + t.text + ")");
        break;
      case Token::Kind::Literal:
        out += std_view("L(" + t.text + ")");
        break;
      case Token::Kind::Punct:
        out += t.spacing == Spacing::Joint ? "J(" : "P(";
        out += t.ch;
        out += ')';
        break;
      case Token::Kind::Group:
        out += t.delimiter == Delimiter::None ? "«" : delimiter_text(t.delimiter, true);
        break;
      case Token::Kind::End:
        // The End token carries its own delimiter, so no stack of open groups is needed to print
        // the closing side.
        out += t.delimiter == Delimiter::None ? "»" : delimiter_text(t.delimiter, false);
        break;
      case Token::Kind::Run:
        // The expected dumps in the tables hold no R(...) word, so a token of this kind from the
        // lexer would show up as a mismatch.
        out += "R(" + std::string(std_view(t.text)) + ")";
        break;
    }
  }
  return out;
}

// Folds success and failure into one string, so a table can expect either. On failure just the
// first message is given, after the prefix error: that the Editions test looks for.
std::string lex_dump(std::string_view source, Edition edition = Edition::Rust2021) {
  SourceMap map;
  auto tokens = lex(source, map, edition);
  if (!tokens.ok()) return "error: " + str(tokens.error().messages[0].text);
  return dump(tokens.value());
}

struct Case {
  // A C string ends at its first NUL, so a row cannot carry a NUL byte in its source.
  const char* source;
  const char* tokens;
};

// The rows are lexed as Rust 2021 and are used again by the round trip test. A dot belongs to a
// number when a digit follows, or when neither a second dot nor an identifier does: 1. + 2 starts
// with L(1.), while 1..2, 1.foo() and 2.e3 start with a bare integer. That is also why x.0.1 ends
// in the single float 0.1. A comment after a punctuation character does not make it joint,
// although it begins with a slash.
const Case CASES[] = {
    // Identifiers.
    {"foo _bar a1 r#type r#foo", "I(foo) I(_bar) I(a1) I(r#type) I(r#foo)"},
    {"über 東京 _ñ x\u0301", "I(über) I(東京) I(_ñ) I(x\u0301)"},
    {"self Self crate super _", "I(self) I(Self) I(crate) I(super) I(_)"},
    {"b c r br cr", "I(b) I(c) I(r) I(br) I(cr)"},
    // Lifetimes: a joint quote and the name.
    {"'a 'static '_ 'r#a", "J(') I(a) J(') I(static) J(') I(_) J(') I(r#a)"},
    {"&'a T", "P(&) J(') I(a) I(T)"},
    {"<'a>", "P(<) J(') I(a) P(>)"},
    // Punctuation is joint exactly when the next character is punctuation.
    {"a::b", "I(a) J(:) P(:) I(b)"},
    {"x += -1", "I(x) J(+) P(=) P(-) L(1)"},
    {"=> -> ..= ... <<= != &&",
     "J(=) P(>) J(-) P(>) J(.) J(.) P(=) J(.) J(.) P(.) J(<) J(<) P(=) "
     "J(!) P(=) J(&) P(&)"},
    {"#[x] #![y]", "P(#) [ I(x) ] J(#) P(!) [ I(y) ]"},
    {"+/* c */- +// c\n-", "P(+) P(-) P(+) P(-)"},
    {"=-'a'", "J(=) P(-) L('a')"},
    {"~@$?,;", "J(~) J(@) J($) J(?) J(,) P(;)"},
    {"a.b", "I(a) P(.) I(b)"},
    // Integers and floats, and where a dot is not part of the number.
    {"1 1u8 0 0u8 1_000 0x1F 0o17 0b1010_u8 0x1e5 1f32 1i128",
     "L(1) L(1u8) L(0) L(0u8) L(1_000) L(0x1F) L(0o17) L(0b1010_u8) L(0x1e5) L(1f32) L(1i128)"},
    {"1.0 0.1 1e10 1E-5f64 2.5e+3 1.0e5f32 1_0.0_1",
     "L(1.0) L(0.1) L(1e10) L(1E-5f64) L(2.5e+3) "
     "L(1.0e5f32) L(1_0.0_1)"},
    {"1.", "L(1.)"},
    {"1. + 2", "L(1.) P(+) L(2)"},
    {"1..2", "L(1) J(.) P(.) L(2)"},
    {"1.foo()", "L(1) P(.) I(foo) ( )"},
    {"1._x", "L(1) P(.) I(_x)"},
    {"x.0.1", "I(x) P(.) L(0.1)"},
    {"1.0.1", "L(1.0) P(.) L(1)"},
    {"2.e3", "L(2) P(.) I(e3)"},
    {"t.0 .5", "I(t) P(.) L(0) P(.) L(5)"},
    // Characters, strings and their prefixes, suffixes kept.
    {R"('a' '\n' '\'' '"' '\u{1F600}' '\x7f' 'é')",
     R"(L('a') L('\n') L('\'') L('"') L('\u{1F600}') L('\x7f') L('é'))"},
    {R"(b'x' b'\xff' b'\'' b'\\')", R"(L(b'x') L(b'\xff') L(b'\'') L(b'\\'))"},
    {R"("a\"b" "" "\\" "tab\there" "\u{0}")",
     R"(L("a\"b") L("") L("\\") L("tab\there") L("\u{0}"))"},
    {"\"multi\nline\" \"cont\\\n   inued\"", "L(\"multi\nline\") L(\"cont\\\n   inued\")"},
    {R"(r"raw\n" r#"a"b"# r##"x"#y"## r"")", R"(L(r"raw\n") L(r#"a"b"#) L(r##"x"#y"##) L(r""))"},
    {R"(r###"abc"####)", R"(L(r###"abc"###) P(#))"},
    {R"(b"bytes\x80" br"raw" br#"x"#)", R"(L(b"bytes\x80") L(br"raw") L(br#"x"#))"},
    {R"(c"cstr\u{e9}" cr"raw" cr#"x"#)", R"(L(c"cstr\u{e9}") L(cr"raw") L(cr#"x"#))"},
    {R"("s"suffix 'c'x 1u8 r"r"_y)", R"(L("s"suffix) L('c'x) L(1u8) L(r"r"_y))"},
    // Doc comments become attributes whose literal is the escaped text.
    {"/// hello\nx", R"(P(#) [ I(doc) P(=) L(" hello") ] I(x))"},
    {"//! inner", R"(P(#) P(!) [ I(doc) P(=) L(" inner") ])"},
    {"/** block */", R"(P(#) [ I(doc) P(=) L(" block ") ])"},
    {"/*! in\n  two */", R"(P(#) P(!) [ I(doc) P(=) L(" in\n  two ") ])"},
    {"///", R"(P(#) [ I(doc) P(=) L("") ])"},
    {R"(/// say "hi" \ 'x')", R"(P(#) [ I(doc) P(=) L(" say \"hi\" \\ \'x\'") ])"},
    {"///\ttab é\u0301 \x7f", R"(P(#) [ I(doc) P(=) L("\ttab é\u{301} \u{7f}") ])"},
    {"/// a\r\nx", R"(P(#) [ I(doc) P(=) L(" a") ] I(x))"},
    {"x///y", R"(I(x) P(#) [ I(doc) P(=) L("y") ])"},
    {"+/// d\n", R"(P(+) P(#) [ I(doc) P(=) L(" d") ])"},
    // Ordinary comments vanish, nested ones included.
    {"//// four\n/***/ /**/ /* /* nested */ still */ // line\nx", "I(x)"},
    {"/*/ still a comment */ x", "I(x)"},
    // Groups.
    {"(a [b {c}])", "( I(a) [ I(b) { I(c) } ] )"},
    {"f(x, y)", "I(f) ( I(x) P(,) I(y) )"},
    {"", ""},
    {"\xEF\xBB\xBFx", "I(x)"},
};

TEST(Lexer, TokenDumps) {
  for (const Case& c : CASES) {
    // A mismatch does not stop the loop, so one run reports every row that differs.
    EXPECT_EQ(lex_dump(c.source), c.tokens) << "source: " << c.source;
  }
}

// Every literal the table accepts keeps its exact source text.
TEST(Lexer, LiteralTextIsTheSource) {
  // Each entry must come back as exactly one token, with its suffix, hashes and escapes inside. In
  // r#"""# the middle quote does not close the string because no hash follows it. The last entry
  // holds a backslash before a real line break, which stays in the text as written.
  const char* literals[] = {"0x_1f_u64", "1e-7",         "1.5E+3f32",  R"("a\u{1F600}b")",
                            R"(r#"""#)", R"(br##"#"##)", R"(c"\x7f")", R"('\0')",
                            R"(b'\n')",  "r\"\n\"",      R"("\
      ")"};
  for (const char* lit : literals) {
    SourceMap map;
    auto tokens = lex(lit, map);
    // The streamed message is evaluated only when the check fails, which is the one case where
    // error() may be read. Stopping here also protects the value() calls below.
    ASSERT_TRUE(tokens.ok()) << lit << ": " << tokens.error().messages[0].text;
    ASSERT_EQ(tokens.value().size(), 1u) << lit;
    EXPECT_EQ(tokens.value().tokens[0].kind, Token::Kind::Literal) << lit;
    EXPECT_EQ(tokens.value().tokens[0].text, lit);
  }
}

// This is the exception to literals keeping their exact source text: CR LF becomes a single LF, in
// raw strings too. A CR without LF is an error instead, as the Errors table shows.
TEST(Lexer, CrlfLineEndsAreNotPartOfLiterals) {
  EXPECT_EQ(lex_dump("\"a\r\nb\" r\"c\r\nd\""), "L(\"a\nb\") L(r\"c\nd\")");
}

struct ErrorCase {
  const char* source;
  const char* message;
  uint32_t line;
  uint32_t column;
  // The default lets most rows leave the edition out; the rows that name one need the reserved
  // tokens of 2024.
  Edition edition = Edition::Rust2021;
};

const ErrorCase ERRORS[] = {
    {"x \"abc", "unterminated double quote string", 1, 3},
    {"b\"abc", "unterminated double quote byte string", 1, 1},
    {"c\"abc", "unterminated C string", 1, 1},
    {"x /* abc /* */", "unterminated block comment", 1, 3},
    {"/** abc", "unterminated block doc-comment", 1, 1},
    {"'\\n", "unterminated character literal", 1, 1},
    {"b'x", "unterminated byte constant", 1, 1},
    {"\n  r#\"abc\"", "unterminated raw string", 2, 3},
    {"r#1", "found invalid character; only `#` is allowed in raw string delimitation: 1", 1, 1},
    {"x br##\n", "found invalid character; only `#` is allowed in raw string delimitation: \\n", 1,
     3},
    {"x\nr#", "found invalid character; only `#` is allowed in raw string delimitation: \\u{0}", 2,
     1},
    {"a €", "unknown start of token: \\u{20ac}", 1, 3},
    {"a\nb `", "unknown start of token: `", 2, 3},
    {"é\\", "unknown start of token: \\", 1, 2},
    {"a )", "unexpected closing delimiter: `)`", 1, 3},
    {"(]", "mismatched closing delimiter: `]`", 1, 2},
    {"{ (", "this file contains an unclosed delimiter", 1, 3},
    {"0x", "no valid digits found for number", 1, 1},
    {"0b_u8", "no valid digits found for number", 1, 1},
    {"1e", "expected at least one digit in exponent", 1, 1},
    {"1.5e+f32", "expected at least one digit in exponent", 1, 1},
    {"0b102", "invalid digit for a base 2 literal", 1, 5},
    {"0o78", "invalid digit for a base 8 literal", 1, 4},
    {"0x1.5", "hexadecimal float literal is not supported", 1, 1},
    {"0b1e5", "binary float literal is not supported", 1, 1},
    {"'ab'", "character literal may only contain one codepoint", 1, 2},
    {"''", "empty character literal", 1, 2},
    {"'\t'", "character constant must be escaped: `\\t`", 1, 2},
    {"'''", "character constant must be escaped: `'`", 1, 2},
    {"b'''", "byte constant must be escaped: `'`", 1, 3},
    {R"(x = '\q')", "unknown character escape: `q`", 1, 6},
    {R"(b"\q")", "unknown byte escape: `q`", 1, 3},
    {R"("\x80")", "out of range hex escape", 1, 2},
    {R"("\x4")", "numeric character escape is too short", 1, 2},
    {R"("\x4g")", "invalid character in numeric character escape: `g`", 1, 5},
    {R"("ab\u41")", "incorrect unicode escape sequence", 1, 4},
    {R"("\u{}")", "empty unicode escape", 1, 2},
    {R"("\u{_1}")", "invalid start of unicode escape: `_`", 1, 2},
    {R"("\u{12")", "unterminated unicode escape", 1, 2},
    {R"("\u{1g}")", "invalid character in unicode escape: `g`", 1, 2},
    {R"("\u{1234567}")", "overlong unicode escape", 1, 2},
    {R"("\u{D800}")", "invalid unicode character escape", 1, 2},
    {R"("\u{110000}")", "invalid unicode character escape", 1, 2},
    {R"(b"\u{41}")", "unicode escape in byte string", 1, 3},
    {"b\"é\"", "non-ASCII character in byte string literal", 1, 3},
    {"b'é'", "non-ASCII character in byte literal", 1, 3},
    {"br\"é\"", "non-ASCII character in raw byte string literal", 1, 4},
    {R"(c"a\0")", "null characters in C string literals are not supported", 1, 4},
    {R"(c"\x00")", "null characters in C string literals are not supported", 1, 3},
    {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead", 1, 3},
    {"r\"a\rb\"", "bare CR not allowed in raw string", 1, 4},
    {"/// a\rb", "bare CR not allowed in doc-comment", 1, 6},
    {"/** a\rb */", "bare CR not allowed in block doc-comment", 1, 6},
    {"'0abc", "lifetimes cannot start with a number", 1, 1},
    {"foo\"bar\"", "prefix `foo` is unknown", 1, 1},
    {"f#x", "prefix `f` is unknown", 1, 1},
    {"br'x'", "prefix `br` is unknown", 1, 1},
    {"'a#", "prefix `'a` is unknown", 1, 1},
    {"r#crate", "`crate` cannot be a raw identifier", 1, 1},
    {"x\ncr#y", "found invalid character; only `#` is allowed in raw string delimitation: y", 2, 1},
    {"x ## y", "reserved multi-hash token is forbidden", 1, 3, Edition::Rust2024},
    {"x\n  \"s\"###", "reserved multi-hash token is forbidden", 2, 6, Edition::Rust2024},
    {"x #\"s\"#", "invalid string literal", 1, 3, Edition::Rust2024},
    {"x ##\"s", "unterminated double quote string", 1, 5, Edition::Rust2024},
    {"r#_", "`_` cannot be a raw identifier", 1, 1},
    {"ok \xff", "stream did not contain valid UTF-8", 1, 4},
    {"\xed\xa0\x80", "stream did not contain valid UTF-8", 1, 1},
};

TEST(Lexer, Errors) {
  for (const ErrorCase& c : ERRORS) {
    SourceMap map;
    auto tokens = lex(c.source, map, c.edition);
    ASSERT_FALSE(tokens.ok()) << "source: " << c.source;
    // Only the first message is compared, so further messages for the same source would not fail
    // the row.
    const ErrorMessage& m = tokens.error().messages[0];
    EXPECT_EQ(m.text, c.message) << "source: " << c.source;
    // The message holds a span, not a line and column, so it has to be resolved through the same
    // map that was passed to lex. The map must therefore be filled even when lexing fails.
    const SourceLocation* at = map.locate(m.start);
    // A null result has to end the test here, since the next lines read through the pointer.
    ASSERT_NE(at, nullptr) << "source: " << c.source;
    EXPECT_EQ(at->line, c.line) << "source: " << c.source;
    EXPECT_EQ(at->column, c.column) << "source: " << c.source;
  }
}

// The text the editions cut differently, against token dumps taken from the
// compiler's own lexer. 2015 and 2018 lex alike; each row's last column is
// 2024, the one before it 2021.
struct EditionCase {
  const char* source;
  // Used for both 2015 and 2018, so every row also checks that these two agree.
  const char* before_2021;
  const char* in_2021;
  const char* in_2024;  // null: as in 2021
};

// An identifier directly before a hash or quote splits into separate tokens up to 2018 and is an
// unknown prefix from 2021: impl#generics is three tokens, then an error. In 2024 adjacent hashes
// and a hash directly before a double quote are errors too. Hashes separated by spaces, or
// followed by r"x" or 'a', still lex. A lone #" fails in all editions because its string never
// ends, so its last column can stay null.
const EditionCase EDITIONS[] = {
    // Reserved prefixes: an identifier glued to `#`, `"` or `'`.
    {"impl#generics", "I(impl) P(#) I(generics)", "error: prefix `impl` is unknown", nullptr},
    {"k#x", "I(k) P(#) I(x)", "error: prefix `k` is unknown", nullptr},
    {"a##b", "I(a) J(#) P(#) I(b)", "error: prefix `a` is unknown", nullptr},
    {R"(foo"bar")", R"(I(foo) L("bar"))", "error: prefix `foo` is unknown", nullptr},
    {"foo'a'", "I(foo) L('a')", "error: prefix `foo` is unknown", nullptr},
    {"br'x'", "I(br) L('x')", "error: prefix `br` is unknown", nullptr},
    {R"(rb"x")", R"(I(rb) L("x"))", "error: prefix `rb` is unknown", nullptr},
    {"b#x", "I(b) P(#) I(x)", "error: prefix `b` is unknown", nullptr},
    {"'a#", "J(') I(a) P(#)", "error: prefix `'a` is unknown", nullptr},
    // C strings and raw lifetimes arrived with 2021; before, the prefix is
    // an identifier like any other.
    {R"(c"x")", R"(I(c) L("x"))", R"(L(c"x"))", nullptr},
    {R"(cr#"x"#)", R"(I(cr) P(#) L("x") P(#))", R"(L(cr#"x"#))", nullptr},
    {"c'x'", "I(c) L('x')", "error: prefix `c` is unknown", nullptr},
    {"cr#x", "I(cr) P(#) I(x)",
     "error: found invalid character; only `#` is allowed in raw string delimitation: x", nullptr},
    {"'r#a", "J(') I(r) P(#) I(a)", "J(') I(r#a)", nullptr},
    // Guarded strings and runs of `#` are reserved in 2024.
    {"##", "J(#) P(#)", "J(#) P(#)", "error: reserved multi-hash token is forbidden"},
    {"###", "J(#) J(#) P(#)", "J(#) J(#) P(#)", "error: reserved multi-hash token is forbidden"},
    {R"("x"##)", R"(L("x") J(#) P(#))", R"(L("x") J(#) P(#))",
     "error: reserved multi-hash token is forbidden"},
    {R"(r#"x"###)", R"(L(r#"x"#) J(#) P(#))", R"(L(r#"x"#) J(#) P(#))",
     "error: reserved multi-hash token is forbidden"},
    {R"(#"x"#)", R"(P(#) L("x") P(#))", R"(P(#) L("x") P(#))", "error: invalid string literal"},
    {R"(##"x"##)", R"(J(#) P(#) L("x") J(#) P(#))", R"(J(#) P(#) L("x") J(#) P(#))",
     "error: invalid string literal"},
    {R"(#"x")", R"(P(#) L("x"))", R"(P(#) L("x"))", "error: invalid string literal"},
    {R"(#")", "error: unterminated double quote string", "error: unterminated double quote string",
     nullptr},
    // The same in every edition.
    {R"(r#foo r"x" r#"y"# b"z" br#"w"# b'q')",
     R"(I(r#foo) L(r"x") L(r#"y"#) L(b"z") L(br#"w"#) L(b'q'))",
     R"(I(r#foo) L(r"x") L(r#"y"#) L(b"z") L(br#"w"#) L(b'q'))", nullptr},
    {R"(#[a] #![b] #x # # #r"x" #'a' #!)",
     R"(P(#) [ I(a) ] J(#) P(!) [ I(b) ] P(#) I(x) P(#) P(#) P(#) L(r"x") P(#) L('a') J(#) P(!))",
     R"(P(#) [ I(a) ] J(#) P(!) [ I(b) ] P(#) I(x) P(#) P(#) P(#) L(r"x") P(#) L('a') J(#) P(!))",
     nullptr},
    {"r#_", "error: `_` cannot be a raw identifier", "error: `_` cannot be a raw identifier",
     nullptr},
    {"br#x", "error: found invalid character; only `#` is allowed in raw string delimitation: x",
     "error: found invalid character; only `#` is allowed in raw string delimitation: x", nullptr},
};

TEST(Lexer, Editions) {
  const struct {
    Edition edition;
    const char* name;
  } editions[] = {{Edition::Rust2015, "2015"},
                  {Edition::Rust2018, "2018"},
                  {Edition::Rust2021, "2021"},
                  {Edition::Rust2024, "2024"}};
  for (const EditionCase& c : EDITIONS) {
    for (const auto& e : editions) {
      // The first test relies on the enumerators being ordered by year, so that 2015 and 2018
      // compare less than 2021. For 2024 a null column falls back to the 2021 text.
      const char* want = e.edition < Edition::Rust2021    ? c.before_2021
                         : e.edition == Edition::Rust2021 ? c.in_2021
                         : c.in_2024 != nullptr           ? c.in_2024
                                                          : c.in_2021;
      std::string got = lex_dump(c.source, e.edition);
      EXPECT_EQ(got, want) << "source: " << c.source << "\nedition: " << e.name;
      // What an edition lexes, printed, lexes back the same in it.
      if (got.rfind("error: ", 0) == 0) continue;
      // This point is reached only after a successful lex, because a token dump cannot begin with
      // error: itself. Calling value() on the repeated lex below depends on that.
      SourceMap map;
      std::string printed = str(to_string(lex(c.source, map, e.edition).value()));
      // Printing has to respect the edition as well: text that lexes in 2018 may be rejected in
      // 2021, so the printed form is read back with the edition it came from.
      EXPECT_EQ(lex_dump(printed, e.edition), got)
          << "printed: " << printed << "\nedition: " << e.name;
    }
  }
}

// The whole text must match. A short form, a prefix, a trailing space, an unknown year and empty
// text all give no edition instead of a nearby one.
TEST(Lexer, ParseEdition) {
  EXPECT_EQ(parse_edition("2015"), Edition::Rust2015);
  EXPECT_EQ(parse_edition("2018"), Edition::Rust2018);
  EXPECT_EQ(parse_edition("2021"), Edition::Rust2021);
  EXPECT_EQ(parse_edition("2024"), Edition::Rust2024);
  for (const char* bad : {"", "2019", "21", "2021 ", "rust2021"}) {
    EXPECT_EQ(parse_edition(bad), std::nullopt) << bad;
  }
}

// Gives start and end as line:column pairs, or none when the map has no place for the span. The
// end is exclusive: fn at the start of a line is 1:1-1:3.
std::string where(const SourceMap& map, Span span) {
  const SourceLocation* at = map.locate(span);
  if (at == nullptr) return "none";
  return std::to_string(at->line) + ":" + std::to_string(at->column) + "-" +
         std::to_string(at->end_line) + ":" + std::to_string(at->end_column);
}

TEST(Lexer, Locations) {
  SourceMap map;
  auto lexed = lex("fn f<'a>() {\n  /* é */ let x = \"é\n\";\n}", map);
  ASSERT_TRUE(lexed.ok());
  const Vec<Token>& t = lexed.value().tokens;
  // The indexes used below follow this dump: 6 and 7 are the parentheses, 8 is the opening brace,
  // 9 is let, 12 is the string and 14 is the closing brace. The check stops the test on a
  // mismatch, since the indexes would then point at other tokens.
  ASSERT_EQ(dump(lexed.value()),
            "I(fn) I(f) P(<) J(') I(a) P(>) ( ) { I(let) I(x) P(=) L(\"é\n\") P(;) }");
  EXPECT_EQ(where(map, t[0].span), "1:1-1:3");
  EXPECT_EQ(where(map, t[1].span), "1:4-1:5");
  // A lifetime is one token of the source: both parts carry its span.
  EXPECT_EQ(t[3].span, t[4].span);
  EXPECT_EQ(where(map, t[3].span), "1:6-1:8");
  // The span of a group token covers the whole group, while group.open covers just the opening
  // delimiter.
  EXPECT_EQ(where(map, t[6].span), "1:9-1:11");
  EXPECT_EQ(where(map, t[6].group.open), "1:9-1:10");
  // The len of a group is the distance to its End token, so adding it to the index of the group
  // lands on the closing delimiter.
  EXPECT_EQ(where(map, t[6 + t[6].len].span), "1:10-1:11");
  // Columns count characters: the `é` in the comment is one column.
  EXPECT_EQ(where(map, t[9].span), "2:11-2:14");
  EXPECT_EQ(where(map, t[12].span), "2:19-3:2");
  EXPECT_EQ(where(map, t[8].span), "1:12-4:2");
  EXPECT_EQ(where(map, t[8].group.open), "1:12-1:13");
  EXPECT_EQ(where(map, t[8 + t[8].len].span), "4:1-4:2");
  // Ids are handed out in source order, a group's three at its delimiters.
  EXPECT_EQ(t[0].span, Span::base(1));
  // Ids 1 to 5 go to fn, f, <, the lifetime and >, so the parentheses take 6 for the whole group,
  // 7 for the opening and 8 for the closing side.
  EXPECT_EQ(t[6].span, Span::base(6));
  EXPECT_EQ(t[6].group.open, Span::base(7));
  EXPECT_EQ(t[6 + t[6].len].span, Span::base(8));
  EXPECT_EQ(t[7].len, 1u);
  // From the brace at index 8 to its End at index 14 there are six steps: five tokens of content
  // and the End itself.
  EXPECT_EQ(t[8].len, 6u);
  // Five ids before the parentheses, three for each of the two groups and five inside the braces
  // make 16. The lifetime counts once although it gives two tokens.
  EXPECT_EQ(map.locations.size(), 16u);
}

TEST(Lexer, LocateResolvesJoinsAndCallSite) {
  SourceMap map;
  auto lexed = lex("a\n  b", map);
  ASSERT_TRUE(lexed.ok());
  Span a = lexed.value().tokens[0].span;
  Span b = lexed.value().tokens[1].span;
  // A joined span is located at its first part, not over the whole range, so starting with b gives
  // the place of b although a comes earlier in the source.
  EXPECT_EQ(where(map, join(b, a, a)), "2:3-2:4");
  // located_at takes the place from its first argument, even when the second is a call site span
  // that has no place of its own.
  EXPECT_EQ(where(map, located_at(b, Span::call_site())), "2:3-2:4");
  EXPECT_EQ(map.locate(Span::call_site()), nullptr);
  // An id beyond the recorded locations gives null, as the call site does, instead of reading past
  // the table.
  EXPECT_EQ(map.locate(Span::base(99)), nullptr);
}

TEST(Lexer, DocCommentTokensShareTheCommentSpan) {
  SourceMap map;
  auto lexed = lex("x\n  //! text\n", map);
  ASSERT_TRUE(lexed.ok());
  const Vec<Token>& t = lexed.value().tokens;
  // The x is followed by #, !, the bracket group, doc, =, the literal and the End token, which
  // makes eight.
  ASSERT_EQ(t.size(), 8u);
  for (size_t i = 1; i < t.size(); ++i) {
    // The closing bracket is left out of the comparison; the other six generated tokens must share
    // the span.
    if (t[i].kind == Token::Kind::End) continue;
    EXPECT_EQ(t[i].span, t[1].span) << i;
  }
  // The comment is eight characters long from column 3, so it ends before column 11 and the line
  // break is not part of it.
  EXPECT_EQ(where(map, t[1].span), "2:3-2:11");
}

TEST(Lexer, DeepNestingIsIterative) {
  // Large enough that a lexer calling itself once for each open group would risk running out of
  // stack.
  const size_t depth = 100000;
  std::string source(depth, '(');
  source += "x";
  source.append(depth, ')');
  SourceMap map;
  auto lexed = lex(source, map);
  ASSERT_TRUE(lexed.ok());
  // The tokens are 100000 openings, the x and 100000 ends. The outermost group is at index 0 and
  // its End at index 200000, hence a len of twice the depth and a size one larger.
  EXPECT_EQ(lexed.value().tokens.front().len, 2 * depth);
  EXPECT_EQ(lexed.value().size(), 2 * depth + 1);

  // The failing path is tried at the same depth, with every group still open when the input ends.
  SourceMap unclosed;
  auto failed = lex(std::string(depth, '['), unclosed);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().messages[0].text, "this file contains an unclosed delimiter");
}

// This text goes only through the lexer, so it need not be a valid program; the match body without
// arms is not one. It brings together forms whose spacing matters when printed, such as >> closing
// two generic lists or used as a shift, ..= beside a number, 1. before an operator, and lifetimes
// next to character literals.
const char* const ROUND_TRIP_SOURCE = R"rs(
//! Crate docs with "quotes" and \backslashes\.
#![allow(dead_code)]

/// A struct.
/** More docs. */
#[derive(Debug, zorvex::Error)]
#[error("failed to read {path:?}: {0}", .source)]
pub struct ReadError<'a, T: ?Sized + 'a, const N: usize = 3>
where
    T: Iterator<Item = &'a [u8; N]>,
{
    pub(crate) path: &'a ::std::path::Path,
    #[source]
    source: Box<dyn std::error::Error + Send + 'static>,
    x: [u8; 1 + 2 * 3 >> 1],
    r#type: fn(i32) -> Result<(), ()>,
}

impl<'a> ReadError<'a, (), 3> {
    fn f(&self) -> u64 {
        let x = 1.0f64 + 0.5e-3 + 1. * 2.;
        let y = 0x_ff_u8 as u64 | 0b1 << 2;
        let z = (1..=2, ..3, x.0.1, 'c', b'\'', "s\n", r#"r"#, br"b", c"c");
        if y != 0 && !(y <= 1 || y >= 2) { return y; }
        match x { 'static_label: loop { break 'static_label; } }
        z.0.start().wrapping_add(-1i64 as u64)
    }
}
)rs";

// Dumps are compared, not text, because comments and the original spacing are not tokens and
// cannot be restored. The dump still shows whether punctuation is joint, so a printer that pulls
// :: apart or glues separate characters together fails here.
TEST(Lexer, RoundTrip) {
  std::vector<std::string> sources = {ROUND_TRIP_SOURCE};
  for (const Case& c : CASES) sources.push_back(c.source);
  for (const std::string& source : sources) {
    SourceMap map;
    auto first = lex(source, map);
    if (!first.ok()) continue;
    std::string printed = str(to_string(first.value()));
    // The second pass gets its own map, so its locations refer to the printed text and do not mix
    // with those of the source.
    SourceMap map2;
    auto second = lex(printed, map2);
    // If the printed text does not lex, there is no second stream to dump, so the test ends here
    // and shows the text that was rejected.
    ASSERT_TRUE(second.ok()) << "printed: " << printed << "\n" << second.error().messages[0].text;
    EXPECT_EQ(dump(second.value()), dump(first.value()))
        << "source: " << source << "\nprinted: " << printed;
  }
}

}  // namespace
}  // namespace zx
