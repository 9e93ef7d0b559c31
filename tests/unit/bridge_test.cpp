/*
 * Exercises the byte format that carries tokens between the compiler's side and the engine, in
 * both directions. Input writes records that decode_tokens turns into a TokenStream, and
 * encode_tokens turns streams into output bytes, which are compared raw or through the short
 * notation made by records. The output format is richer than the input one: it has span
 * descriptors, text runs, kept texts and copies of input tokens. Copies depend on the InputLeaf
 * list that decoding fills and encoding reads. The last tests go through the entry points
 * zorvex_derive_error and zorvex_free, where a two-byte header precedes the tokens.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "buffer.h"
#include "check.h"
#include "lexer.h"
#include "lib.h"
#include "sites.h"
#include "support.h"

namespace zx {
namespace {

// Builds input buffers the way the compiler's side writes them.
struct Input {
  // Grows in call order; each writer returns *this, so a chained expression reads as the record
  // sequence it produces.
  std::vector<uint8_t> bytes;

  Input& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Input& u32(uint32_t v) {
    // Lowest byte first whatever the host's byte order: 50 becomes 32 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  // The length prefix counts bytes, not characters, and no terminator follows the text.
  Input& text(std::string_view t) {
    u32(uint32_t(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  // The leading byte is the record's tag: 0 identifier, 1 punctuation, 2 literal, 3 group open, 4
  // group close.
  Input& ident(uint32_t span, std::string_view t) { return u8(0).u32(span).text(t); }
  Input& punct(uint32_t span, char c, bool joint) {
    return u8(1).u32(span).u8(uint8_t(c)).u8(joint);
  }
  Input& literal(uint32_t span, std::string_view t) { return u8(2).u32(span).text(t); }
  // Carries three span ids, for the whole group, its opening and its closing delimiter, because
  // the close record is a bare tag with no room for one.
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
  const Vec<Token>& t = decoded.value().tokens;
  // The lifetime counts as two tokens, a joint ' and the identifier a, and the group as an opening
  // token at index 4 and an End at index 6.
  ASSERT_EQ(t.size(), 7u);
  EXPECT_TRUE(t[0].is_ident("r#type"));
  EXPECT_EQ(t[0].span, Span::base(1));
  EXPECT_TRUE(t[1].is_punct(':'));
  EXPECT_EQ(t[1].spacing, Spacing::Alone);
  EXPECT_EQ(t[2].spacing, Spacing::Joint);
  ASSERT_EQ(t[4].kind, Token::Kind::Group);
  EXPECT_EQ(t[4].delimiter, Delimiter::Bracket);
  EXPECT_EQ(t[4].span, Span::base(5));
  EXPECT_EQ(t[4].group.open, Span::base(6));
  // The End takes the third id of the open record, though its own record holds no span.
  EXPECT_EQ(t[6].span, Span::base(7));
  // Both ends of a group hold the distance between them: 6 - 4 = 2. From the opening token it
  // leads forward to the End, from the End back again.
  EXPECT_EQ(t[4].len, 2u);
  EXPECT_EQ(t[5].kind, Token::Kind::Literal);
  EXPECT_EQ(t[5].text, "\"s\"");
  ASSERT_EQ(t[6].kind, Token::Kind::End);
  EXPECT_EQ(t[6].len, 2u);
}

TEST(Bridge, EncodesSpanDescriptors) {
  TokenStream s;
  // A span descriptor starts with a kind byte: 0 is followed by one id, 1 (located_at) by two, 2
  // (join) by three, and 3 repeats the previous span with no ids. Id 0 is the call site, hence the
  // u32(0) expected below.
  s.ident("x", located_at(Span::base(2), Span::call_site()));
  s.punct('#', Spacing::Joint, join(Span::base(3), Span::base(4), Span::base(3)));
  // An equal span made by a second call must still shrink to a repeat, which takes one byte
  // instead of thirteen.
  s.punct('=', Spacing::Alone, join(Span::base(3), Span::base(4), Span::base(3)));
  size_t g = s.open(Delimiter::None, Span::base(5));
  s.literal("1u8", Span::base(6));
  s.close(g);
  Input want;
  want.u8(0).u8(1).u32(2).u32(0).text("x");
  want.u8(1).u8(2).u32(3).u32(4).u32(3).u8('#').u8(1);
  want.u8(1).u8(3).u8('=').u8(0);  // the same span again: a repeat
  // An output open has one span descriptor where an input open has three ids; delimiter 3 is None.
  want.u8(3).u8(0).u32(5).u8(3);
  want.u8(2).u8(0).u32(6).text("1u8");
  want.u8(4);
  EXPECT_EQ(std_vector(encode_tokens(s)), want.bytes);
}

// The output records in short: a text run as its text in quotes, other
// tokens as in the source with `~` for a joint punctuation character and
// `@id` for a span other than the call site, a copy as `copy(id)`.
std::string records(const Vec<uint8_t>& b) {
  // The readers below share the cursor i and advance it past what they take, so they must be
  // called in exactly the order the fields are laid out.
  std::string out;
  size_t i = 0;
  auto u32 = [&] {
    uint32_t v = uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 |
                 uint32_t(b[i + 3]) << 24;
    i += 4;
    return v;
  };
  auto text = [&] {
    uint32_t n = u32();
    std::string t(reinterpret_cast<const char*>(b.data() + i), n);
    i += n;
    return t;
  };
  std::string last;
  // Returns the suffix to print and remembers it for kind 3. Only the first id is shown; the
  // others are read just to move the cursor, so located_at(4, call site) prints as @4. A base span
  // with id 0 is the call site and prints nothing.
  auto span = [&] {
    uint8_t kind = b[i++];
    if (kind == 3) return last;
    uint32_t a = u32();
    if (kind >= 1) u32();
    if (kind == 2) u32();
    return last = a == 0 && kind == 0 ? std::string() : "@" + std::to_string(a);
  };
  while (i < b.size()) {
    if (!out.empty()) out += ' ';
    switch (b[i++]) {
      case 0:
      case 2: {
        // The span precedes the text in the bytes but follows it in the notation, so it is read
        // into a variable first.
        std::string at = span();
        out += text() + at;
        break;
      }
      case 1: {
        std::string at = span();
        // The character is at i and the spacing byte after it; i moves past both only once both
        // have been used.
        out += char(b[i]);
        if (b[i + 1] == 1) out += '~';
        i += 2;
        out += at;
        break;
      }
      case 3: {
        std::string at = span();
        // Indexes by delimiter: 0 parenthesis, 1 brace, 2 bracket, 3 none. A close record does not
        // name its delimiter, so every close prints as a parenthesis.
        out += std::string(1, "({[<"[b[i++]]) + at;
        break;
      }
      case 4:
        out += ')';
        break;
      case 5:
        out += '"' + text() + '"';
        // The tags from here on are output only. A kept text has no slot number in its record:
        // slots are counted from 0 in the order of the keeps, and again and last refer to them by
        // that number.
        break;
      case 7:
        out += "keep\"" + text() + '"';
        break;
      case 8:
        out += "again(" + std::to_string(u32()) + ")";
        break;
      case 9:
        out += "last(" + std::to_string(u32()) + ")";
        break;
      case 6:
        out += "copy(" + std::to_string(u32()) + ")";
        break;
    }
  }
  return out;
}

// Call-site tokens of `source`, except the identifier `at` (if any), which
// gets span 9.
TokenStream call_site_tokens(std::string_view source, std::string_view at = "") {
  TokenStream s = lex_ok(source);
  for (Token& t : s.tokens) {
    t.span = t.is_ident(to_str(at)) ? Span::base(9) : Span::call_site();
    // A group also stores a span for its opening delimiter, which must move to the call site along
    // with the group's own.
    if (t.is_group()) t.group.open = t.span;
  }
  return s;
}

// Every case lexes back, through the host, to exactly the tokens it came
// from: what would not is sent token by token.
TEST(Bridge, TextRunsHoldOnlyWhatLexesBackTheSame) {
  struct Case {
    const char* name;
    TokenStream tokens;
    const char* records;
  };
  // Joint where lexing would make it alone.
  TokenStream joint_before_ident = call_site_tokens("a b c : d e f");
  joint_before_ident.tokens[3].spacing = Spacing::Joint;
  TokenStream joint_at_end = call_site_tokens("a b c d :");
  joint_at_end.tokens[4].spacing = Spacing::Joint;
  TokenStream joint_before_lifetime = call_site_tokens("a b c & 'x d");
  joint_before_lifetime.tokens[3].spacing = Spacing::Joint;
  TokenStream raw_lifetime = call_site_tokens("a b c d 'x");
  // Index 4 is the joint quote and index 5 the lifetime's name, which becomes raw here.
  raw_lifetime.tokens[5].text = "r#x";
  TokenStream invisible;
  size_t g = invisible.open(Delimiter::None, Span::call_site());
  invisible.append(call_site_tokens("a b c d"));
  invisible.close(g);
  TokenStream negative = call_site_tokens("a b c d x");
  negative.tokens[4] = literal_token("-1");
  TokenStream bad_escape = call_site_tokens("a b c d x");
  // D800 is a surrogate, not a character, so Rust does not accept the escape in a string literal.
  bad_escape.tokens[4] = literal_token(R"("\u{D800}")");
  // In these cases three plain call-site tokens in a row stay single records, while four become a
  // text run. Runs take unsuffixed integers and ordinary strings; suffixed, float, character, raw
  // and byte literals go out singly. The shebang-like text starts with a space so that its #! is
  // not at the very start.
  std::vector<Case> cases = {
      {"paths, groups and operators",
       call_site_tokens("impl ::core::fmt::Display for X { fn f(&self) -> u8 { 1 } }"),
       R"("impl :: core :: fmt :: Display for X {fn f (& self) -> u8 {1}}")"},
      {"a lifetime", call_site_tokens("dyn Error + 'static"), R"("dyn Error + 'static")"},
      {"a token with a span splits the run", call_site_tokens("a b c d x e f g h", "x"),
       R"("a b c d" x@9 "e f g h")"},
      {"a group around a spanned token is built", call_site_tokens("a b c d (e x f g h i) j", "x"),
       R"("a b c d" ( e x@9 "f g h i" ) j)"},
      {"a text that comes again is kept until its last run",
       call_site_tokens("a b c d x a b c d x a b c d x e f g h", "x"),
       R"(keep"a b c d" x@9 again(0) x@9 last(0) x@9 "e f g h")"},
      {"each repeated text has a slot of its own",
       call_site_tokens("a b c d x e f g h x a b c d x e f g h x i j k l", "x"),
       R"(keep"a b c d" x@9 keep"e f g h" x@9 last(0) x@9 last(1) x@9 "i j k l")"},
      {"short runs are tokens", call_site_tokens("a x b", "x"), "a x@9 b"},
      {"joint before an identifier", joint_before_ident, "a b c :~ d e f"},
      {"joint at the end", joint_at_end, R"("a b c d" :~)"},
      {"joint before a lifetime", joint_before_lifetime, "a b c &~ '~ x d"},
      {"a raw lifetime name", raw_lifetime, R"("a b c d" '~ r#x)"},
      {"comments are never glued", call_site_tokens("a b c d / / e / * f"),
       R"("a b c d / / e / * f")"},
      {"an invisible group", invisible, R"(< "a b c d" ))"},
      {"a raw identifier", call_site_tokens("a b c d r#type"), R"("a b c d" r#type)"},
      {"a shebang-like start", call_site_tokens("#![a] b c"), R"(" #! [a] b c")"},
      {"plain literals", call_site_tokens(R"x(f("a\n\u{1F600}", 0, 12))x"),
       R"x("f ("a\n\u{1F600}" , 0 , 12)")x"},
      {"other literals", call_site_tokens(R"(a b c d 1u8 2.0 'c' r"x" b"y" "z"s)"),
       R"("a b c d" 1u8 2.0 'c' r"x" b"y" "z"s)"},
      {"a negative literal", negative, R"("a b c d" -1)"},
      {"an escape naming no character", bad_escape, R"("a b c d" "\u{D800}")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(records(encode_tokens(c.tokens)), c.records) << c.name;
  }
}

// The input numbered as the compiler's side numbers it.
std::vector<uint8_t> wire(const TokenStream& stream) {
  Input in;
  // The two header bytes that zorvex_derive_error expects; callers of decode_tokens must skip
  // them.
  in.u8(2).u8(0);
  for (const Token& t : stream.tokens) {
    switch (t.kind) {
      case Token::Kind::Ident:
        in.ident(t.span.a, std_view(t.text));
        break;
      case Token::Kind::Literal:
        in.literal(t.span.a, std_view(t.text));
        break;
      case Token::Kind::Punct:
        in.punct(t.span.a, t.ch, t.spacing == Spacing::Joint);
        break;
      case Token::Kind::Group:
        // t.len steps from the opening token to its End in the same array, whose span is the
        // closing id. It has to be written now because the close record cannot carry it.
        in.open(t.span.a, t.group.open.a, (&t)[t.len].span.a, uint8_t(t.delimiter));
        break;
      case Token::Kind::End:
        in.close();
        break;
      case Token::Kind::Run:
        ADD_FAILURE() << "an input stream holds no Run";
        break;
    }
  }
  return in.bytes;
}

TEST(Bridge, UnchangedInputTokensGoBackAsCopies) {
  // a : 'x   (the `:` joint in the input)
  Input in;
  in.ident(1, "a").punct(2, ':', true).punct(3, '\'', true).ident(4, "x").literal(5, "1");
  in.ident(6, "dup").ident(6, "dup");
  // Decoding fills this with what the encoder needs to recognise an input token that comes back
  // unchanged.
  Vec<InputLeaf> leaves;
  Result<TokenStream> input = decode_tokens(in.bytes.data(), in.bytes.size(), &leaves);
  ASSERT_TRUE(input.ok());
  TokenStream out;
  out.ident("a", Span::base(1));
  out.punct(':', Spacing::Alone, Span::base(2));  // spacing changed: not a copy
  out.literal("1", Span::base(5));
  out.ident("b", Span::base(1));    // text changed
  out.ident("dup", Span::base(6));  // two input tokens claim the id
  // The text matches input token 4 but the span is no longer the plain one, so the token is
  // written out in full.
  out.ident("x", located_at(Span::base(4), Span::call_site()));
  EXPECT_EQ(records(encode_tokens(out, &leaves)), "copy(1) :@2 copy(5) b@1 dup@6 x@4");
  // Without the leaves there is nothing to compare with, and even unchanged tokens are written
  // out.
  EXPECT_EQ(records(encode_tokens(out)), "a@1 :@2 1@5 b@1 dup@6 x@4");
}

// What the wire carries of a token: an End has no span of its own there.
std::string describe(const Token& t) {
  // Text is read for identifiers and literals only; for the other kinds the comparison rests on
  // the character, spacing, delimiter and span.
  const bool has_text = t.kind == Token::Kind::Ident || t.kind == Token::Kind::Literal;
  std::string out = std::to_string(int(t.kind)) + " " + (has_text ? str(t.text) : "") + t.ch +
                    " spacing " + std::to_string(int(t.spacing)) + " delimiter " +
                    std::to_string(int(t.delimiter));
  if (t.kind == Token::Kind::End) return out;
  return out + " span " + std::to_string(int(t.span.kind)) + "/" + std::to_string(t.span.a) + "/" +
         std::to_string(t.span.b) + "/" + std::to_string(t.span.c);
}

// Whatever the encoder makes of a real expansion, the compiler's side gets
// back exactly the engine's tokens: kinds, texts, spacing, delimiters, spans.
TEST(Bridge, ExpansionsReadBackAsTheEngineWroteThem) {
  std::string root = __FILE__;
  // Strips the path of this source back to the project root, so the files are found from any
  // working directory. The compiler must have been given a path that contains /tests/unit/.
  root = root.substr(0, root.rfind("/tests/unit/"));
  const char* files[] = {"examples/basic.rs",
                         "tests/cli/clean.rs",
                         "tests/cli/errors.rs",
                         "tests/fuzz/seeds/lifetimes.rs",
                         "tests/fuzz/seeds/generics.rs",
                         "tests/fuzz/seeds/raw_idents.rs",
                         "tests/fuzz/seeds/literals.rs",
                         "tests/fuzz/seeds/extra_args.rs",
                         "tests/fuzz/seeds/where_clause.rs"};
  size_t texts = 0;
  size_t copies = 0;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    std::ifstream in(root + "/" + file);
    ASSERT_TRUE(in) << "cannot read " << root << "/" << file;
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TokenBuffer buffer = make_buffer(lex_ok(source));
    for (DeriveSite& site : find_derive_sites(buffer)) {
      std::vector<uint8_t> bytes = wire(site.input);
      Vec<InputLeaf> leaves;
      // Skips the header that wire wrote, since decode_tokens expects the first token record at
      // once.
      Result<TokenStream> input = decode_tokens(bytes.data() + 2, bytes.size() - 2, &leaves);
      ASSERT_TRUE(input.ok());
      TokenStream out = derive_error(input.value());
      Vec<uint8_t> encoded = encode_tokens(out, &leaves);
      for (size_t k = 0; k < encoded.size(); ++k) texts += encoded[k] == 5;
      // A copy record holds only an id, so the reader also needs the decoded input to restore the
      // token.
      TokenStream back = fuzz::read_wire_output(encoded.data(), encoded.size(), input.value());
      // Checked before the loop, which indexes both streams with the same k.
      ASSERT_EQ(back.size(), out.size());
      for (size_t k = 0; k < out.size(); ++k) {
        const Token& want = out.tokens[k];
        const Token& got = back.tokens[k];
        // Counts tokens that came back with their exact span and a nonzero id, so spans of pure
        // call-site output do not count.
        copies += got.span == want.span && want.span.a != 0;
        ASSERT_EQ(describe(got), describe(want)) << "token " << k;
      }
    }
  }
  EXPECT_GT(texts, 0u);
  // Guards against passing with nothing but call-site tokens, which would leave the return of
  // input spans untested.
  EXPECT_GT(copies, 0u);
}

TEST(Bridge, MalformedInputIsACompileError) {
  struct Case {
    const char* name;
    Input input;
    const char* message;
  };
  // Each input breaks one rule. The text case claims 50 bytes and supplies one, spacing is 0 or 1,
  // delimiters end at 3, and the last case opens two groups but closes one.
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
    const ErrorMessage& m = decoded.error().messages[0];
    EXPECT_NE(str(m.text).find("zorvex: internal error: malformed token input"), std::string::npos)
        << c.name << ": " << m.text;
    EXPECT_NE(str(m.text).find(c.message), std::string::npos) << c.name << ": " << m.text;
    // Malformed bytes give no source position to rely on, so the error points at the call site.
    EXPECT_TRUE(m.start.is_call_site()) << c.name;
  }
}

// A decoder or encoder that called itself for each group would need 200000 nested frames here and
// could exhaust the stack.
TEST(Bridge, DeepNestingDecodesAndEncodesWithoutRecursion) {
  const uint32_t depth = 200000;
  Input in;
  for (uint32_t i = 0; i < depth; ++i) in.open(1, 1, 1, 0);
  in.ident(1, "x");
  for (uint32_t i = 0; i < depth; ++i) in.close();
  Result<TokenStream> decoded = decode_tokens(in.bytes.data(), in.bytes.size());
  ASSERT_TRUE(decoded.ok());
  // The stream is depth opens, one identifier and depth Ends, so the outermost End sits at index 2
  // * 200000 = 400000.
  EXPECT_EQ(decoded.value().tokens.front().len, 2 * depth);
  Vec<uint8_t> out = encode_tokens(decoded.value());
  // The first Open has a span descriptor, every later record repeats it.
  EXPECT_EQ(out.size(), (1 + 5 + 1) + (depth - 1) * (1 + 1 + 1) + (1 + 1 + 4 + 1) + depth);
}

// Copies by length, since the records contain zero bytes that would end a C string early.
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
      {"version only", {2}, "missing header"},
      {"unknown version", {1, 0}, "unknown version"},
      {"bad tokens after the header", {2, 0, 4}, "close without open"},
  };
  for (const Case& c : cases) {
    // For the empty case data() may be null, so the entry point has to cope with a null pointer
    // and length 0.
    zorvex_buffer out = zorvex_derive_error(c.bytes.data(), c.bytes.size());
    ASSERT_NE(out.data, nullptr) << c.name;
    std::string text = output_text(out);
    // The output is `::core::compile_error! { "..." }`, all at the call site:
    // one text run.
    EXPECT_EQ(out.data[0], 5) << c.name;
    EXPECT_NE(text.find("compile_error"), std::string::npos) << c.name;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.name;
    // The returned buffer belongs to the caller and goes back through zorvex_free, here after the
    // last read of out.data.
    zorvex_free(out);
  }
}

TEST(Bridge, EntryRunsTheDerive) {
  // struct E ;  with #[error("e")] in front.
  Input in;
  in.u8(2).u8(0);
  // The ids run from 1 to 12 in reading order, except that each open takes three at once: its
  // group, opening and closing delimiter.
  in.punct(1, '#', false).open(2, 3, 4, 2).ident(5, "error").open(6, 7, 8, 0);
  in.literal(9, "\"e\"").close().close();
  in.ident(10, "struct").ident(11, "E").punct(12, ';', false);
  zorvex_buffer out = zorvex_derive_error(in.bytes.data(), in.bytes.size());
  ASSERT_NE(out.data, nullptr);
  std::string text = output_text(out);
  // Failures also come back as a non-null buffer, so only the absence of compile_error shows that
  // the derive succeeded.
  EXPECT_EQ(text.find("compile_error"), std::string::npos);
  EXPECT_NE(text.find("Display"), std::string::npos);
  zorvex_free(out);
}

}  // namespace
}  // namespace zx
