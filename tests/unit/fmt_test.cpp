#include "fmt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ast.h"
#include "attr.h"
#include "buffer.h"
#include "literal.h"
#include "support.h"

namespace zx {
namespace {

// ---- Named-argument discovery ----

std::string names_text(const FmtArguments& args) {
  Text out;
  for (const IdentUnraw& name : args.named_args) {
    if (!out.empty()) out += ' ';
    name.display(out);
  }
  return str(out);
}

struct DiscoveryCase {
  std::string_view args;
  std::string_view names;       // space-separated, in order
  std::string_view positional;  // source text of first_positional; "" when absent
};

constexpr DiscoveryCase DISCOVERY[] = {
    {"", "", ""},
    {", a = 1, b, c = 2", "a c", "b"},
    {", x + 1, y", "", "x + 1"},
    {", a == b", "", "a == b"},
    {", a => b", "a", ""},  // `=>` still reads as `a =`; the value `> b` is no expression
    {", |a, b| a + b, n = 3", "n", "|a, b| a + b"},
    {", r#type = 1, type = 2", "type", ""},
    {", self = 1", "self", ""},
    {", b = 2, a = 1, b = 3", "a b", ""},
    {", a = 1,", "a", ""},
    {", , a = 1", "a", ""},
    {", a = 1, b c", "a", ""},
    {", x = |a, b = 2| a, y = 1", "x y", ""},
    {", match x { A => 1, B => 2 }, m = 1", "m", "match x { A => 1, B => 2 }"},
    {", x, y = if c { 1 } else { 2 }, z", "y", "x"},
    {", f::<A, B>(), g = 1", "g", "f::<A, B>()"},
    {", a.b(c, d = e)", "", "a.b(c, d = e)"},
    // The coarse walk takes any top-level `, name =`, also one inside a value.
    {", |x| x, y = 1 2", "y", ""},
    {", x y, |a, b = 1| a", "b", ""},
};

TEST(Discovery, NamedArgsAndFirstPositional) {
  for (const DiscoveryCase& c : DISCOVERY) {
    SCOPED_TRACE(std::string(c.args));
    TokenBuffer buffer = make_buffer(lex_ok(c.args));
    ParseStream input(Cursor::begin(buffer));
    FmtArguments args = explicit_named_args(input);
    EXPECT_TRUE(input.is_empty());
    EXPECT_EQ(names_text(args), c.names);
    if (c.positional.empty()) {
      EXPECT_FALSE(args.first_positional.has_value());
    } else {
      ASSERT_TRUE(args.first_positional.has_value());
      EXPECT_EQ(str(to_string(*args.first_positional)), printed(c.positional));
    }
  }
}

TEST(Discovery, RawAndPlainNamesAreOne) {
  TokenBuffer buffer = make_buffer(lex_ok(", r#type = 1"));
  ParseStream input(Cursor::begin(buffer));
  FmtArguments args = explicit_named_args(input);
  Token plain;
  plain.kind = Token::Kind::Ident;
  plain.text = "type";
  EXPECT_TRUE(args.is_named(IdentUnraw(plain)));
}

// A long argument list written in reverse order: the names come out sorted
// and the first spelling of a repeated name is the one kept. Sorting per
// insertion once made this quadratic (minutes at 100k names); the bound is
// far above the linear time and far below the quadratic one.
TEST(Discovery, ManyNamesInReverseOrder) {
  constexpr int N = 50000;
  std::string source = ", r#type = 1, type = 2";
  for (int i = N - 1; i >= 0; --i) source += ", a" + std::to_string(i) + " = 1";
  TokenBuffer buffer = make_buffer(lex_ok(source));
  ParseStream input(Cursor::begin(buffer));
  const auto start = std::chrono::steady_clock::now();
  FmtArguments args = explicit_named_args(input);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed.count(), 5.0);
  ASSERT_EQ(args.named_args.size(), size_t{N} + 1);
  for (size_t i = 1; i < args.named_args.size(); ++i) {
    ASSERT_TRUE(args.named_args[i - 1] < args.named_args[i]) << i;
  }
  EXPECT_EQ(args.named_args.back().ident().text, "r#type");
}

TEST(Discovery, ParserCannotParseFullExpressions) {
  EXPECT_FALSE(is_syn_full());
}

// `between` collects whole trees, steps into an invisible group the end lies
// in, and takes a delimited group whole only when nothing precedes it.
TEST(Discovery, BetweenStopsInsideGroups) {
  struct Case {
    Delimiter delimiter;
    bool lead;  // whether `a` precedes the group
    std::string_view expected;
  };
  const Case cases[] = {
      {Delimiter::None, true, "a b"},
      {Delimiter::None, false, "b"},
      {Delimiter::Parenthesis, true, "a"},
      {Delimiter::Parenthesis, false, "(b c)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expected));
    TokenStream stream;
    if (c.lead) stream.ident("a", Span::call_site());
    size_t group = stream.open(c.delimiter, Span::call_site());
    stream.ident("b", Span::call_site());
    stream.ident("c", Span::call_site());
    stream.close(group);
    stream.ident("d", Span::call_site());
    TokenBuffer buffer = make_buffer(std::move(stream));
    Cursor begin = Cursor::begin(buffer);
    const Token* group_token = &buffer.entries[c.lead ? 1 : 0];
    ASSERT_TRUE(group_token->is_group());
    Cursor at_c = Cursor::inside(group_token);
    at_c = at_c.token_tree()->next;
    EXPECT_EQ(str(to_string(between(begin, at_c))), printed(c.expected));
  }
  TokenBuffer buffer = make_buffer(lex_ok("a (b c) d"));
  Cursor begin = Cursor::begin(buffer);
  Cursor end = begin.token_tree()->next.token_tree()->next;
  EXPECT_EQ(str(to_string(between(begin, end))), printed("a (b c)"));
  EXPECT_TRUE(between(begin, begin).empty());
}

TEST(Take, AsciiPrefixes) {
  Str rest = "0123x";
  EXPECT_EQ(take_int(rest), "0123");
  EXPECT_EQ(rest, "x");
  EXPECT_EQ(take_int(rest), "");
  EXPECT_EQ(rest, "x");
  rest = "a_Z9:?}";
  EXPECT_EQ(take_ident(rest), "a_Z9");
  EXPECT_EQ(rest, ":?}");
  rest = "a\xc3\xa9}";  // "aé}": a non-ASCII letter ends the name
  EXPECT_EQ(take_ident(rest), "a");
  EXPECT_EQ(rest, "\xc3\xa9}");
  rest = "";
  EXPECT_EQ(take_ident(rest), "");
}

// ---- Shorthand expansion ----

// Field `i` of a named list gets its own span, so resolution can be checked.
Span field_span(uint32_t i) {
  return Span::base(1000 + i);
}

// "a r#type" gives named fields; "0 1" gives tuple fields; "" none.
Vec<ast::Field> make_fields(std::string_view spec) {
  Vec<ast::Field> fields;
  uint32_t i = 0;
  while (!spec.empty()) {
    size_t space = spec.find(' ');
    std::string_view word = spec.substr(0, space);
    spec = space == std::string_view::npos ? std::string_view{} : spec.substr(space + 1);
    MemberUnraw member = [&] {
      if (word[0] >= '0' && word[0] <= '9') return MemberUnraw{Unnamed{i, Span::call_site()}};
      Token ident;
      ident.kind = Token::Kind::Ident;
      ident.text = to_str(word);
      ident.span = field_span(i);
      return MemberUnraw{IdentUnraw(std::move(ident))};
    }();
    fields.push_back(ast::Field{nullptr, Attrs{}, std::move(member), nullptr, false});
    ++i;
  }
  return fields;
}

// The attribute's contents, `"message", args…`, as the reader leaves them.
Display make_display(std::string_view contents) {
  TokenStream tokens = lex_ok(contents);
  Display display;
  EXPECT_FALSE(tokens.empty());
  if (tokens.empty()) return display;
  display.message = tokens.tokens[0];
  display.args.append(tokens.tokens.data() + 1, tokens.tokens.data() + tokens.size());
  display.needs_formatting = !display.args.empty();
  return display;
}

constexpr std::string_view TRAIT_NAMES[] = {"Debug",    "Display",  "Octal",
                                            "LowerHex", "UpperHex", "Pointer",
                                            "Binary",   "LowerExp", "UpperExp"};

std::string traits_text(const FieldTraits& traits) {
  std::string out;
  for (const FieldTrait& t : traits.items) {
    if (!out.empty()) out += ", ";
    out += std::to_string(t.index) + " " + std::string(TRAIT_NAMES[static_cast<int>(t.trait)]);
  }
  return out;
}

std::string bindings_text(const Vec<Binding>& bindings) {
  std::string out;
  for (const Binding& b : bindings) {
    if (!out.empty()) out += "; ";
    out += std_view(b.local.text + " = " + to_string(b.value));
  }
  return out;
}

// Expected bindings are written `local = value; …` with the value as source.
std::string expected_bindings(std::string_view spec) {
  std::string out;
  while (!spec.empty()) {
    size_t semi = spec.find("; ");
    std::string_view one = spec.substr(0, semi);
    spec = semi == std::string_view::npos ? std::string_view{} : spec.substr(semi + 2);
    size_t eq = one.find(" = ");
    if (!out.empty()) out += "; ";
    out += std::string(one.substr(0, eq)) + " = " + printed(one.substr(eq + 3));
  }
  return out;
}

enum Flag : unsigned { NONE = 0, ADAPTER = 1, ITSELF = 2, FORMATTING = 4 };

struct ExpandCase {
  std::string_view fields;
  std::string_view contents;  // `"message", args…`
  std::string_view message;   // the text value after expansion
  std::string_view bindings;
  std::string_view traits;
  unsigned flags;
};

constexpr ExpandCase EXPANSIONS[] = {
    {"path code", R"~("failed to read {path}: {code:?} ({path})")~",
     "failed to read {__display_path}: {__field_code:?} ({__display_path})",
     "__display_path = path.as_display(); __field_code = code", "0 Display, 1 Debug",
     ADAPTER | FORMATTING},
    {"0 1", R"~("{0}: {1:x}")~", "{__display0}: {__field1:x}",
     "__display0 = _0.as_display(); __field1 = _1", "0 Display, 1 LowerHex", ADAPTER | FORMATTING},
    {"path code", R"~("{code:p}")~", "{__pointer_code:p}",
     "__pointer_code = ::zorvex::__private::Var(code)", "1 Pointer", FORMATTING},
    {"path code", R"~("{code}", code = 7)~", "{code}", "", "", FORMATTING},
    {"path code", R"~("{path}", __display_path = 1)~", "{___display_path}",
     "___display_path = path.as_display()", "0 Display", ADAPTER | FORMATTING},
    {"x", R"~("{x:?}", __field_x = 1, ___field_x = 2)~", "{____field_x:?}", "____field_x = x",
     "0 Debug", FORMATTING},
    // No placeholders.
    {"x", R"~("")~", "", "", "", NONE},
    {"x", R"~("plain text")~", "plain text", "", "", NONE},
    {"x", R"~("}}")~", "}}", "", "", FORMATTING},
    {"x", R"~("{{x}}")~", "{{x}}", "", "", FORMATTING},
    // The text value is scanned, not the literal's source form.
    {"x", R"~("\x7bx}")~", "{__display_x}", "__display_x = x.as_display()", "0 Display",
     ADAPTER | FORMATTING},
    // One binding per local; traits once per (field, trait), Debug before Display.
    {"x", R"~("{x} {x} {x:?}")~", "{__display_x} {__display_x} {__field_x:?}",
     "__display_x = x.as_display(); __field_x = x", "0 Debug, 0 Display", ADAPTER | FORMATTING},
    // Any specification selects the trait by its last character only.
    {"x", R"~("{x:}")~", "{__field_x:}", "__field_x = x", "0 Display", FORMATTING},
    {"x", R"~("{x:>8}")~", "{__field_x:>8}", "__field_x = x", "0 Display", FORMATTING},
    {"x", R"~("{x:#?} {x:x?}")~", "{__field_x:#?} {__field_x:x?}", "__field_x = x", "0 Debug",
     FORMATTING},
    {"x", R"~("{x:08.3e} {x:E} {x:o} {x:X} {x:b}")~",
     "{__field_x:08.3e} {__field_x:E} {__field_x:o} {__field_x:X} {__field_x:b}", "__field_x = x",
     "0 Octal, 0 UpperHex, 0 Binary, 0 LowerExp, 0 UpperExp", FORMATTING},
    // `self` is the value itself, never a field.
    {"x", R"~("{self}")~", "{self}", "", "", ADAPTER | ITSELF | FORMATTING},
    {"x", R"~("{self:?}")~", "{self:?}", "", "", FORMATTING},
    {"x", R"~("{missing}")~", "{missing}", "", "", ADAPTER | FORMATTING},
    {"r#type", R"~("{_} {r#type} { type} {:?} {}")~", "{_} {r#type} { type} {:?} {}", "", "",
     FORMATTING},
    {"r#type", R"~("{type}")~", "{__display_type}", "__display_type = r#type.as_display()",
     "0 Display", ADAPTER | FORMATTING},
    {"r#type", R"~("{type}", r#type = 1)~", "{type}", "", "", FORMATTING},
    // Numbers on named fields refer to the extra arguments.
    {"x", R"~("{0}", x)~", "{0}", "", "", ADAPTER | FORMATTING},
    {"x", R"~("{00:?}")~", "{0:?}", "", "", FORMATTING},
    {"0", R"~("{00}")~", "{__display0}", "__display0 = _0.as_display()", "0 Display",
     ADAPTER | FORMATTING},
    {"0", R"~("{}", x)~", "{}", "", "", FORMATTING},
    {"0", R"~("{4294967295}")~", "{4294967295}", "", "", ADAPTER | FORMATTING},
    // Of two fields with one name, the last is the one a placeholder names.
    {"x r#x", R"~("{x} {r#x:?}")~", "{__display_x} {r#x:?}", "__display_x = x.as_display()",
     "1 Display", ADAPTER | FORMATTING},
    {"a", "\"{\xc3\xa9} {a\xc3\xa9}\"", "{\xc3\xa9} {__field_a\xc3\xa9}", "__field_a = a",
     "0 Display", FORMATTING},
};

TEST(ExpandShorthand, Rewrites) {
  for (const ExpandCase& c : EXPANSIONS) {
    SCOPED_TRACE(std::string(c.fields) + " | " + std::string(c.contents));
    Vec<ast::Field> fields = make_fields(c.fields);
    Display display = make_display(c.contents);
    ContainerKind kind = !fields.empty() && !fields[0].member.is_named()
                             ? ContainerKind::TupleStruct
                             : ContainerKind::Struct;
    Status status = display.expand_shorthand(fields, kind);
    ASSERT_TRUE(status.ok()) << status.error().messages[0].text;
    Result<Text> text = str_value(display.message);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(str(text.value()), c.message);
    EXPECT_EQ(bindings_text(display.bindings), expected_bindings(c.bindings));
    EXPECT_EQ(traits_text(display.field_traits), c.traits);
    EXPECT_EQ(display.uses_display_adapter, (c.flags & ADAPTER) != 0);
    EXPECT_EQ(display.formats_itself, (c.flags & ITSELF) != 0);
    EXPECT_EQ(display.needs_formatting, (c.flags & FORMATTING) != 0);
  }
}

// A lone `{` at the end, a number beyond u32 and a member without `}` leave
// the whole record as it was, except that it now needs formatting, so the
// compiler checks the literal as the user wrote it.
TEST(ExpandShorthand, LeftAsWritten) {
  struct Case {
    std::string_view fields;
    std::string_view contents;
  };
  const Case cases[] = {
      {"x", R"~("a {")~"},
      {"x", R"~("{x} {")~"},
      {"x", R"~("{x")~"},
      {"x", R"~("{x} {x:?")~"},
      {"0", R"~("{0} {4294967296}")~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.contents));
    Vec<ast::Field> fields = make_fields(c.fields);
    Display display = make_display(c.contents);
    const Token before = display.message;
    display.bindings.push_back(Binding{before, TokenStream{}});  // a marker that must survive
    Status status = display.expand_shorthand(
        fields, fields[0].member.is_named() ? ContainerKind::Struct : ContainerKind::TupleStruct);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(display.message.text, before.text);
    EXPECT_EQ(display.message.span, before.span);
    EXPECT_EQ(display.bindings.size(), 1u);
    EXPECT_FALSE(display.uses_display_adapter);
    EXPECT_TRUE(display.field_traits.items.empty());
    EXPECT_TRUE(display.needs_formatting);
  }
}

// Every field of a wide struct named once per trait, last field first: the
// traits come out sorted by field, then trait, as for a short message.
// Keeping them sorted per placeholder made this quadratic (seconds at 100k
// fields); at this size the bound only catches a gross regression.
TEST(ExpandShorthand, ManyFieldsInReverseOrder) {
  constexpr uint32_t N = 20000;
  std::string spec;
  std::string message = "\"";
  for (uint32_t i = 0; i < N; ++i) spec += (i > 0 ? " f" : "f") + std::to_string(i);
  for (uint32_t i = N; i-- > 0;) {
    message += "{f" + std::to_string(i) + ":?}{f" + std::to_string(i) + "}";
  }
  message += "\"";
  Vec<ast::Field> fields = make_fields(spec);
  Display display = make_display(message);
  const auto start = std::chrono::steady_clock::now();
  Status status = display.expand_shorthand(fields, ContainerKind::Struct);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(status.ok());
  EXPECT_LT(elapsed.count(), 5.0);
  const Vec<FieldTrait>& items = display.field_traits.items;
  ASSERT_EQ(items.size(), size_t{2 * N});
  for (uint32_t i = 0; i < N; ++i) {
    ASSERT_EQ(items[2 * i], (FieldTrait{i, Trait::Debug})) << i;
    ASSERT_EQ(items[2 * i + 1], (FieldTrait{i, Trait::Display})) << i;
  }
  EXPECT_EQ(display.bindings.size(), size_t{2 * N});
}

TEST(ExpandShorthand, AmbiguousPositionalNumber) {
  struct Case {
    std::string_view contents;
    ContainerKind kind;
    std::string_view word;
    std::string_view spanned;  // the first positional argument's source
  };
  const Case cases[] = {
      {R"~("{0}", x)~", ContainerKind::TupleStruct, "tuple struct", "x"},
      {R"~("{0}", a = 1, f(b, c) + 1, d)~", ContainerKind::TupleVariant, "tuple variant",
       "f(b, c) + 1"},
      {R"~("{99999999999}", x)~", ContainerKind::TupleStruct, "tuple struct", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.contents));
    Vec<ast::Field> fields = make_fields("0");
    Display display = make_display(c.contents);
    Status status = display.expand_shorthand(fields, c.kind);
    ASSERT_FALSE(status.ok());
    const Error& error = status.error();
    ASSERT_EQ(error.messages.size(), 1u);
    EXPECT_EQ(str(error.messages[0].text),
              "ambiguous reference to positional arguments by number in a " + std::string(c.word) +
                  "; change this to a named argument");
    // From the first token of the argument to its last.
    const TokenStream& args = display.args;
    TokenStream spanned = lex_ok(c.spanned);
    const Token* first = nullptr;
    const Token* last = nullptr;
    for (size_t i = 0; i + spanned.size() <= args.size(); ++i) {
      if (to_string(args.tokens.data() + i, args.tokens.data() + i + spanned.size()) ==
          to_string(spanned)) {
        first = &args.tokens[i];
        last = &args.tokens[i + spanned.size() - 1];
        break;
      }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error.messages[0].start, first->span);
    EXPECT_EQ(error.messages[0].end, last->span);
  }
}

TEST(ExpandShorthand, Spans) {
  Vec<ast::Field> fields = make_fields("a r#type b");
  Display display = make_display(R"~("{a} {type:?} {b:p}")~");
  Span literal = display.message.span;
  ASSERT_TRUE(display.expand_shorthand(fields, ContainerKind::Struct).ok());
  EXPECT_EQ(display.message.span, literal);
  ASSERT_EQ(display.bindings.size(), 3u);

  // `a.as_display()`: the value resolves as field `a` but points into the
  // message; the adapter call is spanned at the message.
  const Binding& a = display.bindings[0];
  EXPECT_EQ(a.local.span, literal);
  ASSERT_EQ(a.value.size(), 5u);  // a . as_display ( )
  EXPECT_EQ(a.value.tokens[0].span, located_at(literal, field_span(0)));
  for (size_t i = 1; i < a.value.size(); ++i) {
    if (a.value.tokens[i].kind == Token::Kind::End) continue;
    EXPECT_EQ(a.value.tokens[i].span, literal) << i;
  }

  // `r#type`: the raw form is a new token, yet still resolves as the field.
  const Binding& type = display.bindings[1];
  ASSERT_EQ(type.value.size(), 1u);
  EXPECT_EQ(type.value.tokens[0].text, "r#type");
  EXPECT_EQ(type.value.tokens[0].span, located_at(literal, field_span(1)));

  // `::zorvex::__private::Var(b)`: the path at the call site.
  const Binding& b = display.bindings[2];
  for (const Token& t : b.value.tokens) {
    if (t.is_ident("b")) {
      EXPECT_EQ(t.span, located_at(literal, field_span(2)));
    } else if (t.kind != Token::Kind::End) {
      EXPECT_EQ(t.span, Span::call_site()) << t.text << t.ch;
    }
  }
}

}  // namespace
}  // namespace zx
