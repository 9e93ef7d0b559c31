/*
 * Checks how attributes are read, how shorthand arguments are rewritten and how the results are
 * written out as tokens. `get` is run on the attributes of a parsed definition, and
 * `parse_token_expr` on the tokens that follow a message. The emission tests fill a Display by
 * hand instead, so they depend on neither. Texts are compared in a printed or dumped form that
 * evens out spacing, while spans are compared with those of the source tokens, looked up by
 * `span_of`. Parsed records point into the definition they came from, so each test keeps it alive
 * until its checks are done.
 */
#include "attr.h"

#include <gtest/gtest.h>

#include <memory>

#include "quote.h"
#include "support.h"

namespace zx {
namespace {

// Behind a pointer the buffer keeps one address however the handle is moved, which matters to a
// cursor reading from it.
std::unique_ptr<TokenBuffer> lex_buffer(std::string_view source) {
  return std::make_unique<TokenBuffer>(make_buffer(lex_ok(source)));
}

// Tokens one space apart, whatever their spacing: moved punctuation keeps
// the spacing it had before a dropped dot.
std::string dump(const TokenStream& stream) {
  std::string out;
  for (const Token& t : stream.tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case Token::Kind::Punct:
        out += t.ch;
        break;
      case Token::Kind::Group:
        // Invisible groups get a mark of their own, so one that was lost or added changes the
        // dump.
        out += t.delimiter == Delimiter::None ? "<<" : delimiter_text(t.delimiter, true);
        break;
      case Token::Kind::End:
        out += t.delimiter == Delimiter::None ? ">>" : delimiter_text(t.delimiter, false);
        break;
      default:
        out += std_view(t.text);
    }
  }
  return out;
}

// A token of the buffer: an identifier or literal by text, a punctuation
// character, "(" / "[" / "{" for a group's opening delimiter, ")" / "]" / "}"
// for its closing one, "[..]" for a whole bracket group; `nth` counts from 0.
Span span_of(const TokenBuffer& buffer, std::string_view what, int nth = 0) {
  // End entries never match by themselves; a closing delimiter is found through its Group. `nth`
  // therefore counts closing delimiters in the order their groups open: in `(a (b))`, ")" number 0
  // is the outer one.
  for (const Token& t : buffer.entries) {
    bool hit = false;
    Span span = t.span;
    if (t.kind == Token::Kind::Group) {
      std::string_view open = delimiter_text(t.delimiter, true);
      std::string_view close = delimiter_text(t.delimiter, false);
      // The emptiness test keeps a delimiter without text, as an invisible group's, from matching
      // an empty `what`.
      if (!open.empty() && what == open) {
        hit = true;
        span = t.group.open;
      } else if (!close.empty() && what == close) {
        hit = true;
        // The Group's own span covers the whole group, so the closing delimiter's is taken from
        // its End, `len` entries on.
        span = (&t)[t.len].span;
      } else if (what == "[..]" && open == "[") {
        hit = true;
      }
    } else if (t.kind == Token::Kind::Punct) {
      hit = what.size() == 1 && what[0] == t.ch;
    } else if (t.kind == Token::Kind::Ident || t.kind == Token::Kind::Literal) {
      hit = t.text == to_str(what);
    }
    // `nth` goes down only on a hit, as `&&` skips the decrement otherwise. With `nth` 1 the first
    // hit compares 1 and leaves 0, and the second one returns.
    if (hit && nth-- == 0) return span;
  }
  // Marks the test as failed without stopping it, so a span must still be returned.
  ADD_FAILURE() << "no token " << what;
  return Span::call_site();
}

// One line per member that is present.
std::string summary(const Attrs& attrs) {
  // The order of the lines is fixed and says nothing about the order in the source. Arguments are
  // shown with the comma that heads them, as in `args[, x]`.
  std::string out;
  if (attrs.display) {
    out += std_view("display " + attrs.display->message.text);
    if (!attrs.display->args.empty())
      out += std_view(" args[" + to_string(attrs.display->args) + "]");
    if (attrs.display->needs_formatting) out += " needs_formatting";
    out += "\n";
  }
  if (attrs.fmt) out += std_view("fmt[" + to_string(attrs.fmt->path) + "]\n");
  if (attrs.transparent) out += "transparent\n";
  if (attrs.source) out += "source\n";
  if (attrs.from) out += "from\n";
  if (attrs.backtrace != nullptr) out += "backtrace\n";
  return out;
}

// What `span_of` needs to find a token again: its text, and which of the equal ones is meant.
struct Loc {
  const char* what;
  int nth = 0;
};

// Also pins what is passed over. Only a plain one-word path counts, so `error::other`, `::error`,
// `r#error` and `Error` leave nothing behind. `#[from(x)]` and `#[from = x]` are ignored as well,
// whereas the same forms of `source` and `backtrace` are errors in the table further down.
TEST(Get, ReadsAttributeLists) {
  struct Case {
    const char* attrs;
    const char* summary;
  } cases[] = {
      {"", ""},
      {"#[error(\"a\")]", "display \"a\"\n"},
      {"#[error(\"a\",)]", "display \"a\"\n"},
      {"#[error(\"a\", x)]", "display \"a\" args[, x] needs_formatting\n"},
      {"#[error(\"{} {}\", .0, .name)]", "display \"{} {}\" args[, _0 , name] needs_formatting\n"},
      {"#[error(r#\"raw\"#)]", "display r#\"raw\"#\n"},
      {"#[error{\"braced\"}]", "display \"braced\"\n"},
      {"#[error[\"bracketed\"]]", "display \"bracketed\"\n"},
      {"#[error(transparent)]", "transparent\n"},
      {"#[error(fmt = f)]", "fmt[f]\n"},
      {"#[error(\"a\")] #[error(transparent)]", "display \"a\"\ntransparent\n"},
      {"#[error(\"a\")] #[error(fmt = f)] #[error(transparent)]",
       "display \"a\"\nfmt[f]\ntransparent\n"},
      {"#[source] #[from] #[backtrace]", "source\nfrom\nbacktrace\n"},
      {"#[from(x)] #[from = x] #[from]", "from\n"},
      {"#[doc = \"x\"] #[allow(unused_qualifications)] #[error::other] #[::error] #[r#error] "
       "#[Error] #[sources]",
       ""},
      {"/// a doc comment\n#[derive(Debug)]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    auto p = parse_definition(std::string(c.attrs) + " struct S;");
    Result<Attrs> attrs = get(p->node.attrs);
    ASSERT_TRUE(attrs.ok()) << attrs.error().messages[0].text;
    // The summary lists whatever is present, so a member set by mistake fails the case just as a
    // missing one does.
    EXPECT_EQ(summary(attrs.value()), c.summary);
  }
}

TEST(Get, FmtKeepsTheWrittenPath) {
  const char* paths[] = {"crate::fmt_error", "::m::f", "<T as Trait>::f", "f::<u8>",
                         "#[allow(x)] m::f"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    auto p = parse_definition("#[error(fmt = " + std::string(path) + ")] enum E {}");
    Result<Attrs> attrs = get(p->node.attrs);
    ASSERT_TRUE(attrs.ok()) << attrs.error().messages[0].text;
    ASSERT_TRUE(attrs.value().fmt);
    // Both sides are in printed form, so only the tokens of the path count and not the spacing in
    // the table.
    EXPECT_EQ(str(to_string(attrs.value().fmt->path)), printed(path));
    // The record points at the attribute itself and not at a copy, so it is valid only as long as
    // `p`.
    EXPECT_EQ(attrs.value().fmt->attr, &p->node.attrs[0]);
  }
}

TEST(Get, Errors) {
  struct Case {
    const char* attrs;
    const char* message;
    // `start` and `end` name the same token when one token is at fault. A repetition instead runs
    // from the `#` to the bracket group of the later attribute. In `#[from] #[from(x)] #[from]`
    // that is number 2, because the middle one does not count as a first or second use. With
    // nothing inside `error()`, the closing parenthesis takes the blame.
    Loc start;
    Loc end;  // the whole attribute: "#" to "[..]"
  } cases[] = {
      {"#[error()]",
       "unexpected end of input, expected one of: string literal, `transparent`, `fmt`",
       {")"},
       {")"}},
      {"#[error(42)]", "expected one of: string literal, `transparent`, `fmt`", {"42"}, {"42"}},
      {"#[error(other)]",
       "expected one of: string literal, `transparent`, `fmt`",
       {"other"},
       {"other"}},
      {"#[error((\"a\"))]",
       "expected one of: string literal, `transparent`, `fmt`",
       {"(", 1},
       {"(", 1}},
      {"#[error(b\"a\")]",
       "expected one of: string literal, `transparent`, `fmt`",
       {"b\"a\""},
       {"b\"a\""}},
      {"#[error(transparent, x)]", "unexpected token", {","}, {","}},
      {"#[error(transparent transparent)]",
       "unexpected token",
       {"transparent", 1},
       {"transparent", 1}},
      {"#[error(fmt = f, x)]", "unexpected token", {","}, {","}},
      {"#[error(fmt f)]", "expected `=`", {"f"}, {"f"}},
      {"#[error]",
       "expected attribute arguments in parentheses: #[error(...)]",
       {"error"},
       {"error"}},
      {"#[error = \"a\"]", "expected parentheses: #[error(...)]", {"="}, {"="}},
      {"#[source(x)]", "unexpected token in attribute", {"("}, {"("}},
      {"#[source = x]", "unexpected token in attribute", {"="}, {"="}},
      {"#[backtrace(x)]", "unexpected token in attribute", {"("}, {"("}},
      {"#[backtrace = x]", "unexpected token in attribute", {"="}, {"="}},
      {"#[backtrace{}]", "unexpected token in attribute", {"{"}, {"{"}},
      {"#[error(\"a\", .0u8)]", "expected unsuffixed integer", {"0u8"}, {"0u8"}},
      {"#[source] #[source]", "duplicate #[source] attribute", {"#", 1}, {"[..]", 1}},
      {"#[backtrace] #[backtrace]", "duplicate #[backtrace] attribute", {"#", 1}, {"[..]", 1}},
      {"#[from] #[from(x)] #[from]", "duplicate #[from] attribute", {"#", 2}, {"[..]", 2}},
      {"#[error(\"a\")] #[error(\"b\")]",
       "only one #[error(...)] attribute is allowed",
       {"#", 1},
       {"[..]", 1}},
      {"#[error(transparent)] #[error(transparent)]",
       "duplicate #[error(transparent)] attribute",
       {"#", 1},
       {"[..]", 1}},
      {"#[error(fmt = f)] #[error(fmt = g)]",
       "duplicate #[error(fmt = ...)] attribute",
       {"#", 1},
       {"[..]", 1}},
      // The second attribute's own syntax error comes before the repetition.
      {"#[error(\"a\")] #[error(\"b\", .0u8)]", "expected unsuffixed integer", {"0u8"}, {"0u8"}},
      // And the repetition comes before leftover tokens.
      {"#[error(transparent)] #[error(transparent x)]",
       "duplicate #[error(transparent)] attribute",
       {"#", 1},
       {"[..]", 1}},
      // The first error ends the walk.
      {"#[error(42)] #[source(x)]",
       "expected one of: string literal, `transparent`, `fmt`",
       {"42"},
       {"42"}},
      {"#[source(x)] #[error(42)]", "unexpected token in attribute", {"("}, {"("}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    auto p = parse_definition(std::string(c.attrs) + " struct S;");
    Result<Attrs> attrs = get(p->node.attrs);
    ASSERT_FALSE(attrs.ok()) << summary(attrs.value());
    // Reading stops at the first error, so even a list with two faulty attributes gives one
    // message.
    ASSERT_EQ(attrs.error().messages.size(), 1u);
    const ErrorMessage& m = attrs.error().messages[0];
    EXPECT_EQ(m.text, c.message);
    EXPECT_EQ(m.start, span_of(p->buffer, c.start.what, c.start.nth));
    EXPECT_EQ(m.end, span_of(p->buffer, c.end.what, c.end.nth));
  }
}

TEST(Get, RecordsBorrowTheirAttributeAndPlaceMarkers) {
  auto p = parse_definition(
      "#[error(\"m\", x)] #[error(transparent)] #[source] #[from] #[backtrace] struct S;");
  Result<Attrs> result = get(p->node.attrs);
  ASSERT_TRUE(result.ok());
  const Attrs& attrs = result.value();
  const TokenBuffer& b = p->buffer;
  ASSERT_TRUE(attrs.display && attrs.transparent && attrs.source && attrs.from);
  // Addresses are compared, so each record must point at its own entry in the attribute list, in
  // source order.
  EXPECT_EQ(attrs.display->attr, &p->node.attrs[0]);
  EXPECT_EQ(attrs.display->message.span, span_of(b, "\"m\""));
  // `get` only reads the attribute. The flags, bindings and traits that depend on the fields are
  // still in their empty state at this point.
  EXPECT_FALSE(attrs.display->uses_display_adapter);
  EXPECT_FALSE(attrs.display->formats_itself);
  EXPECT_TRUE(attrs.display->bindings.empty());
  EXPECT_TRUE(attrs.display->field_traits.items.empty());
  // The comma after the message heads the arguments, with its own span.
  ASSERT_FALSE(attrs.display->args.empty());
  EXPECT_EQ(attrs.display->args.tokens[0].span, span_of(b, ","));

  EXPECT_EQ(attrs.transparent->attr, &p->node.attrs[1]);
  // `transparent` is placed at the bare word, whereas `source` and `from` below join the `#`, the
  // bracket group and the word.
  EXPECT_EQ(attrs.transparent->span, span_of(b, "transparent"));
  EXPECT_EQ(attrs.source->attr, &p->node.attrs[2]);
  EXPECT_EQ(attrs.source->span,
            join(span_of(b, "#", 2), span_of(b, "[..]", 2), span_of(b, "source")));
  EXPECT_EQ(attrs.from->attr, &p->node.attrs[3]);
  EXPECT_EQ(attrs.from->span, join(span_of(b, "#", 3), span_of(b, "[..]", 3), span_of(b, "from")));
  // `backtrace` has no record with a span, just the pointer to its attribute.
  EXPECT_EQ(attrs.backtrace, &p->node.attrs[4]);
}

// Five inserts leave four items, as the second {1, Debug} is dropped. Items are ordered by field
// index first and then by the order of the Trait enumerators, which puts Pointer before UpperExp
// and Debug before Display.
TEST(FieldTraits, SortedWithoutRepeats) {
  FieldTraits set;
  set.insert({1, Trait::Debug});
  set.insert({0, Trait::UpperExp});
  set.insert({1, Trait::Display});
  set.insert({0, Trait::Pointer});
  set.insert({1, Trait::Debug});
  std::vector<FieldTrait> expected = {
      {0, Trait::Pointer}, {0, Trait::UpperExp}, {1, Trait::Debug}, {1, Trait::Display}};
  EXPECT_EQ(std_vector(set.items), expected);
}

// parse_token_expr over the tokens after a message.
Result<TokenStream> rewrite(const TokenBuffer& buffer) {
  ParseStream input(Cursor::begin(buffer));
  // `false` says that the input does not begin at the start of an expression. A leading `.a` is
  // thus left alone, and it takes the comma before it to make the dot shorthand.
  Result<TokenStream> out = parse_token_expr(input, false);
  if (out.ok()) {
    // A successful rewrite must have read its input to the end; tokens left over would mean that
    // it stopped early.
    EXPECT_TRUE(input.is_empty());
  }
  return out;
}

// A dot is dropped only where an expression may start, such as after a comma, an operator, an
// opening delimiter or a keyword like `return`, and only before a name or an index. An index gets
// an underscore to become a name, so `.0` turns into `_0`. Elsewhere the dot is a field access or
// part of a range and must come through unchanged.
TEST(ParseTokenExpr, RewritesShorthand) {
  struct Case {
    const char* args;
    const char* expected;
  } cases[] = {
      {"", ""},
      {", .name", ", name"},
      {", .0", ", _0"},
      {", .0.1", ", _0.1"},
      {", .12.345", ", _12.345"},
      {", .r#type", ", r#type"},
      {", a.b", ", a.b"},
      {", a.0", ", a.0"},
      {", a.0.1", ", a.0.1"},
      {", .a.b", ", a.b"},
      {", .0.a", ", _0.a"},
      {", x = .y", ", x = y"},
      {", .a + .b", ", a + b"},
      {", -.x", ", -x"},
      {", !.flag", ", !flag"},
      {", *.p & .m ^ .n | .o % .q / .r", ", *p & m ^ n | o % q / r"},
      {", .a == .b && .c <= .d", ", a == b && c <= d"},
      {", .a -> .b", ", a -> b"},
      {", f(.x, .y)", ", f(x, y)"},
      {", [.a]", ", [a]"},
      {", { .a }", ", { a }"},
      {", ((((.a))))", ", ((((a))))"},
      {", (.a).b", ", (a).b"},
      {", (value).0", ", (value).0"},
      {", f().x", ", f().x"},
      {", if .c { .d } else { .e }", ", if c { d } else { e }"},
      {", match .m { _ => .n }", ", match m { _ => n }"},
      {", { let x = 1; .y }", ", { let x = 1; y }"},
      {", return .a", ", return a"},
      {", x in .a", ", x in a"},
      {", &mut .a", ", &mut a"},
      {", while .a", ", while a"},
      {", break .a", ", break a"},
      {", continue .a", ", continue a"},
      // Not expression starts: the dot is a field access or a range.
      {", a? .b", ", a? .b"},
      {", a: .b", ", a: .b"},
      {", x as .y", ", x as .y"},
      {", 1 .a", ", 1 .a"},
      {", ..a", ", ..a"},
      {", ...a", ", ...a"},
      // Not shorthand after the dot.
      {", .1e3", ", .1e3"},
      {", .0.1f32", ", .0.1f32"},
      {", .0.1e3", ", .0.1e3"},
      {", .await", ", .await"},
      {", .match", ", .match"},
      {", .self", ", .self"},
      {", .\"s\"", ", .\"s\""},
      {", .(a)", ", .(a)"},
      // The flag starts off.
      {".a", ".a"},
      {".0", ".0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::unique_ptr<TokenBuffer> buffer = lex_buffer(c.args);
    Result<TokenStream> out = rewrite(*buffer);
    ASSERT_TRUE(out.ok()) << out.error().messages[0].text;
    // The expected text is lexed and dumped the same way, because moved punctuation may keep a
    // spacing that differs from freshly lexed text.
    EXPECT_EQ(dump(out.value()), dump(lex_ok(c.expected)));
  }
}

TEST(ParseTokenExpr, Spans) {
  {
    std::unique_ptr<TokenBuffer> b = lex_buffer(", .name, .0");
    Result<TokenStream> out = rewrite(*b);
    ASSERT_TRUE(out.ok());
    const Vec<Token>& t = out.value().tokens;
    // Two commas and two names: both dots are gone, and no token takes over their spans. The
    // made-up `_0` is placed at the number it stands for.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].span, span_of(*b, ",", 0));
    EXPECT_EQ(t[1].span, span_of(*b, "name"));
    EXPECT_EQ(t[2].span, span_of(*b, ",", 1));
    EXPECT_TRUE(t[3].is_ident("_0"));
    EXPECT_EQ(t[3].span, span_of(*b, "0"));
  }
  {
    // After the dot, `0.1` lexes as one float literal, which has to be split into the name `_0`, a
    // dot and the index `1`.
    std::unique_ptr<TokenBuffer> b = lex_buffer(", .0.1");
    Result<TokenStream> out = rewrite(*b);
    ASSERT_TRUE(out.ok());
    const Vec<Token>& t = out.value().tokens;
    ASSERT_EQ(t.size(), 4u);
    Span literal = span_of(*b, "0.1");
    EXPECT_TRUE(t[1].is_ident("_0"));
    EXPECT_TRUE(t[2].is_punct('.'));
    EXPECT_EQ(t[2].spacing, Spacing::Alone);
    EXPECT_EQ(t[3].kind, Token::Kind::Literal);
    EXPECT_EQ(t[3].text, "1");
    // The three parts come from one token, so all of them carry its span.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(t[i].span, literal) << i;
  }
  {
    std::unique_ptr<TokenBuffer> b = lex_buffer(", f[.x]");
    Result<TokenStream> out = rewrite(*b);
    ASSERT_TRUE(out.ok());
    const Vec<Token>& t = out.value().tokens;
    // The comma, `f`, the Group, `x` and the End. The bracket group held a dot and a name before,
    // a len of 3, so dropping the dot must also bring its len down to 2.
    ASSERT_EQ(t.size(), 5u);
    ASSERT_TRUE(t[2].is_group());
    EXPECT_EQ(t[2].delimiter, Delimiter::Bracket);
    EXPECT_EQ(t[2].len, 2u);
    EXPECT_EQ(t[2].span, span_of(*b, "[..]"));
    EXPECT_EQ(t[2].group.open, span_of(*b, "["));
    EXPECT_EQ(t[4].span, span_of(*b, "]"));
    EXPECT_EQ(t[3].span, span_of(*b, "x"));
  }
}

// A dot inside an invisible group is left as it is, and so is the one right after the group, since
// a group is not something an expression starts after.
TEST(ParseTokenExpr, InvisibleGroupsPassThroughUnread) {
  // `, «.x» .y`, as a macro would hand it over.
  TokenStream in;
  in.punct(',', Spacing::Alone, Span::base(1));
  size_t g = in.open(Delimiter::None, Span::base(2));
  in.punct('.', Spacing::Alone, Span::base(3));
  in.ident("x", Span::base(4));
  in.close(g);
  in.punct('.', Spacing::Alone, Span::base(5));
  in.ident("y", Span::base(6));
  // Copied before `in` is moved into the buffer, which leaves nothing reliable to compare with.
  TokenStream expected = in;
  TokenBuffer buffer = make_buffer(std::move(in));
  Result<TokenStream> out = rewrite(buffer);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(to_string(out.value()), to_string(expected));
  // Printed text does not show invisible delimiters, so the size and the entries are compared as
  // well.
  ASSERT_EQ(out.value().size(), expected.size());
  EXPECT_EQ(out.value().tokens[1].delimiter, Delimiter::None);
  EXPECT_EQ(out.value().tokens[2].span, Span::base(3));
}

TEST(ParseTokenExpr, DeepNestingDoesNotRecurse) {
  // Deep enough that one call per level would be likely to exhaust the stack. The test builds its
  // groups with a loop and an explicit list for the same reason.
  constexpr int DEPTH = 200000;
  TokenStream in;
  in.punct(',', Spacing::Alone, Span::base(1));
  std::vector<size_t> open;
  for (int i = 0; i < DEPTH; ++i) open.push_back(in.open(Delimiter::Parenthesis, Span::base(2)));
  in.punct('.', Spacing::Alone, Span::base(3));
  in.ident("a", Span::base(4));
  while (!open.empty()) {
    in.close(open.back());
    open.pop_back();
  }
  TokenBuffer buffer = make_buffer(std::move(in));
  Result<TokenStream> out = rewrite(buffer);
  ASSERT_TRUE(out.ok());
  const Vec<Token>& t = out.value().tokens;
  // The comma, 200000 Groups, `a` and 200000 Ends make 400002 entries; the dot is gone.
  ASSERT_EQ(t.size(), 1u + 2u * DEPTH + 1u);
  EXPECT_TRUE(t[1 + DEPTH].is_ident("a"));
  // The outermost Group is entry 1 and its End is entry 400001, so its len is 400000. A len still
  // counting the dropped dot would be one more.
  EXPECT_EQ(t[1].len, static_cast<uint32_t>(2 * DEPTH));
}

// An index must be an integer without a suffix that fits 32 bits; 4294967296 is the first value
// that does not. A token that is no integer at all, such as `1e3`, is not an error and stays as
// written in the table of rewrites.
TEST(ParseTokenExpr, Errors) {
  struct Case {
    const char* args;
    const char* message;
    const char* at;
  } cases[] = {
      {", .0u8", "expected unsuffixed integer", "0u8"},
      {", f(.x, [.1i32])", "expected unsuffixed integer", "1i32"},
      {", .4294967296", "number too large to fit in target type", "4294967296"},
      // Lexically an integer, whatever type its suffix gives it.
      {", .1f32", "expected unsuffixed integer", "1f32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::unique_ptr<TokenBuffer> b = lex_buffer(c.args);
    Result<TokenStream> out = rewrite(*b);
    ASSERT_FALSE(out.ok()) << to_string(out.value());
    const ErrorMessage& m = out.error().messages[0];
    EXPECT_EQ(m.text, c.message);
    EXPECT_EQ(m.start, span_of(*b, c.at));
    EXPECT_EQ(m.end, span_of(*b, c.at));
  }
}

// A Display with nothing set but its message. The text must bring its own quotes, and the id 500
// is far from the others used here, so tokens placed at the message are easy to tell apart.
Display message(std::string text) {
  Display d;
  d.message = literal_token(text, Span::base(500));
  return d;
}

// `needs_formatting` chooses between `write_str` with the bare literal and `core::write!`.
// Bindings wrap either form in a `match` on a tuple, whose trailing comma keeps a single binding a
// tuple. `formats_itself` puts a guard function in front of it all.
TEST(DisplayEmission, WriteForms) {
  struct Case {
    const char* name;
    Display display;
    const char* expected;
  } cases[] = {
      {"plain", message("\"plain\""), "__formatter.write_str(\"plain\")"},
      {"needs formatting",
       [] {
         Display d = message("\"{{}}\"");
         d.needs_formatting = true;
         return d;
       }(),
       "::core::write!(__formatter, \"{{}}\")"},
      {"extra arguments",
       [] {
         Display d = message("\"{} {b}\"");
         // The arguments start with their comma, as `get` leaves them, so they can follow the
         // message literal directly.
         d.args = lex_ok(", a, b = c");
         d.needs_formatting = true;
         return d;
       }(),
       "::core::write!(__formatter, \"{} {b}\", a, b = c)"},
      {"one binding",
       [] {
         Display d = message("\"{__display_path}\"");
         d.needs_formatting = true;
         // A binding pairs the name used in the message with the expression it stands for: the
         // expression goes into the matched tuple, the name into the pattern.
         d.bindings.push_back(
             {ident_token("__display_path", Span::base(7)), lex_ok("path.as_display()")});
         return d;
       }(),
       "match (path.as_display(),) { (__display_path,) => ::core::write!(__formatter, "
       "\"{__display_path}\") }"},
      {"two bindings",
       [] {
         Display d = message("\"{__display0} {__field1:?}\"");
         d.needs_formatting = true;
         d.args = lex_ok(", x = 1");
         d.bindings.push_back(
             {ident_token("__display0", Span::base(7)), lex_ok("_0.as_display()")});
         d.bindings.push_back({ident_token("__field1", Span::base(8)), lex_ok("_1")});
         return d;
       }(),
       "match (_0.as_display(), _1,) { (__display0, __field1,) => ::core::write!(__formatter, "
       "\"{__display0} {__field1:?}\", x = 1) }"},
      {"binding without formatting",
       [] {
         Display d = message("\"x\"");
         // Bindings and formatting are independent: the `match` is written here even though the
         // message goes through `write_str`.
         d.bindings.push_back({ident_token("__a", Span::base(7)), lex_ok("a")});
         return d;
       }(),
       "match (a,) { (__a,) => __formatter.write_str(\"x\") }"},
      {"formats itself",
       [] {
         Display d = message("\"{self}\"");
         d.needs_formatting = true;
         d.formats_itself = true;
         return d;
       }(),
       "#[warn(unconditional_recursion)] fn _fmt() { _fmt() } "
       "::core::write!(__formatter, \"{self}\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenStream out;
    c.display.to_tokens(out);
    EXPECT_EQ(str(to_string(out)), printed(c.expected));
  }
}

// Sets everything at once, so one output holds the guard, the match, the bindings and the
// arguments, each with the spans of its own origin.
TEST(DisplayEmission, Spans) {
  Display d = message("\"{__display0} {__field1:?}\"");
  d.needs_formatting = true;
  d.formats_itself = true;
  d.args = lex_ok(", x = 1");
  d.bindings.push_back({ident_token("__display0", Span::base(7)), lex_ok("_0.as_display()")});
  d.bindings.push_back({ident_token("__field1", Span::base(8)), lex_ok("_1")});
  TokenStream written;
  d.to_tokens(written);
  // The checks below go token by token, so the written stream is first turned into plain entries.
  const TokenStream out = materialize(std::move(written));
  const Vec<Token>& t = out.tokens;

  // The guard item, delimiters and `#` included, is placed at the message.
  size_t i = 0;
  for (; i < t.size() && !t[i].is_ident("match"); ++i) {
    // An End is not skipped for good: its span is checked from its Group, through `len`.
    if (t[i].kind == Token::Kind::End) continue;
    EXPECT_EQ(t[i].span, Span::base(500)) << i;
    if (t[i].is_group()) {
      EXPECT_EQ(t[i].group.open, Span::base(500)) << i;
      EXPECT_EQ(t[i + t[i].len].span, Span::base(500)) << i;
    }
  }
  // Stopping at `match` must mean that exactly the guard was walked. The same text quoted
  // separately gives the number of entries to expect.
  EXPECT_EQ(i, materialize(quote(Span::call_site(),
                                 "#[warn(unconditional_recursion)] fn _fmt() { _fmt() }"))
                   .size());

  // Everything else is written at the call site, except what was interpolated.
  std::string interpolated;
  for (; i < t.size(); ++i) {
    if (t[i].kind == Token::Kind::End) continue;
    // What is left after removing the call site tokens is what came from the Display, in the order
    // written. The comparison after the loop thus catches an interpolated token that lost its span
    // as well as a fixed one that gained another.
    if (t[i].span == Span::call_site()) {
      if (t[i].is_group()) {
        EXPECT_TRUE(t[i].group.open.is_call_site() && t[i + t[i].len].span.is_call_site());
      }
      continue;
    }
    if (t[i].is_group())
      interpolated += "() ";
    else if (t[i].kind == Token::Kind::Punct)
      interpolated += std::string(1, t[i].ch) + " ";
    else
      interpolated += std_view(t[i].text + " ");
  }
  EXPECT_EQ(interpolated,
            "_0 . as_display () _1 __display0 __field1 \"{__display0} {__field1:?}\" , x = 1 ");
  for (const Token& token : t) {
    // The name occurs in the pattern with the span of the binding. Inside the message it is part
    // of the literal's text and no token of its own.
    if (token.is_ident("__display0")) {
      EXPECT_EQ(token.span, Span::base(7));
    }
    // The quote tells the message from the argument `1`, which is also a literal but was lexed
    // with its own span.
    if (token.kind == Token::Kind::Literal && token.text[0] == '"') {
      EXPECT_EQ(token.span, Span::base(500));
    }
  }
}

TEST(TraitEmission, NinePaths) {
  struct Case {
    Trait trait;
    const char* path;
  } cases[] = {
      {Trait::Debug, "::core::fmt::Debug"},       {Trait::Display, "::core::fmt::Display"},
      {Trait::Octal, "::core::fmt::Octal"},       {Trait::LowerHex, "::core::fmt::LowerHex"},
      {Trait::UpperHex, "::core::fmt::UpperHex"}, {Trait::Pointer, "::core::fmt::Pointer"},
      {Trait::Binary, "::core::fmt::Binary"},     {Trait::LowerExp, "::core::fmt::LowerExp"},
      {Trait::UpperExp, "::core::fmt::UpperExp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TokenStream out = to_tokens(c.trait);
    EXPECT_EQ(str(to_string(out)), printed(c.path));
    for (const Token& token : out.tokens) EXPECT_TRUE(token.span.is_call_site());
    // This overload adds to a stream that already has tokens, and what was there must stay in
    // front of the path.
    TokenStream appended = lex_ok("T:");
    to_tokens(c.trait, appended);
    EXPECT_EQ(str(to_string(appended)), printed(std::string("T: ") + c.path));
  }
  // The order of the enumerators is part of the behaviour, because FieldTraits sorts by it. It is
  // not alphabetical, so rearranging them would change the order of the items.
  EXPECT_LT(Trait::UpperHex, Trait::Pointer);
  EXPECT_LT(Trait::Pointer, Trait::Binary);
  EXPECT_LT(Trait::Binary, Trait::LowerExp);
}

}  // namespace
}  // namespace zx
