/*
 * Builds the input model from short definitions and compares it with hand-written summaries.
 * `build` gives a parsed tree and, on top of it, a model that is either a struct, an enum or an
 * error; the tests check that the tree or model is there before they read it. Fields and
 * attributes are boiled down to one string each, so a table row can state the whole expected
 * result. The error cases go back through the source map to compare columns.
 */
#include "ast.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support.h"

namespace zx {
namespace {

// `name` or `#index`, then `*` when the type mentions a type parameter.
std::string fields_summary(const Vec<ast::Field>& fields) {
  std::string out;
  for (const ast::Field& f : fields) {
    if (!out.empty()) out += ' ';
    // `named()` is null for a tuple field, which is then shown by its index.
    if (const IdentUnraw* n = f.member.named())
      out += std_view(n->ident().text);
    else
      out += "#" + std::to_string(f.member.unnamed()->index);
    // The mark is narrower than a plain search for the name: with a parameter T, `Vec<T>` and
    // `T::Y` get it, while `&'a T`, `[T; N]` and `fn() -> T` do not.
    if (f.uses_type_param) out += '*';
  }
  return out;
}

// The forms are tried in this order, so a display message shows up only when neither `transparent`
// nor `fmt` is set. Its text is the literal as written, quotes included, and "-" means that none
// is set.
std::string message_of(const Attrs& attrs) {
  if (attrs.transparent) return "transparent";
  if (attrs.fmt) return "fmt";
  if (!attrs.display) return "-";
  return str(attrs.display->message.text);
}

TEST(InputModel, StructFieldsAndMembers) {
  struct Case {
    const char* source;
    const char* fields;
  } cases[] = {
      {"struct S;", ""},
      {"struct S {}", ""},
      {"struct S();", ""},
      {"struct S(u8, String);", "#0 #1"},
      {"struct S { a: u8, r#type: u8, source: E }", "a r#type source"},
      {"struct S<'a, T, const N: usize> { a: &'a T, b: [T; N], c: T, d: Vec<T>, e: u8 }",
       "a b c* d* e"},
      {"struct S<T>(Option<Box<T>>, <T as Tr>::X, T::Y, fn() -> T) where T: Clone;",
       "#0* #1* #2* #3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto b = build(c.source);
    ASSERT_TRUE(b->model && b->model->ok());
    const auto* s = b->model->value().as_struct();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ident.text, "S");
    EXPECT_EQ(fields_summary(s->fields), c.fields);
    // A tuple field has no name in the source to point at, so its member is placed at the call
    // site.
    for (const ast::Field& f : s->fields)
      if (f.member.unnamed()) EXPECT_TRUE(f.member.span().is_call_site());
  }
}

TEST(InputModel, ContainerKinds) {
  struct Case {
    const char* source;
    ContainerKind kind;
    const char* word;
  } cases[] = {
      {"struct S {}", ContainerKind::Struct, "struct"},
      {"struct S();", ContainerKind::TupleStruct, "tuple struct"},
      {"struct S;", ContainerKind::UnitStruct, "unit struct"},
      {"enum E { V {} }", ContainerKind::StructVariant, "struct variant"},
      {"enum E { V() }", ContainerKind::TupleVariant, "tuple variant"},
      {"enum E { V }", ContainerKind::UnitVariant, "unit variant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto b = build(c.source);
    ASSERT_TRUE(b->tree);
    // The kind follows the delimiters and not the number of fields, so `struct S {}` and `struct
    // S;` differ. Each enum case has a single variant, which is the one looked at.
    ContainerKind kind = b->tree->kind == DataKind::Struct
                             ? container_kind_from_struct(b->tree->fields)
                             : container_kind_from_variant(b->tree->variants[0]);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(display_word(kind), c.word);
  }
}

TEST(InputModel, EnumInheritsTheEnumMessagePerVariant) {
  auto b = build(R"(
    #[error("code {0}")]
    enum E<T> {
      A(T),
      B(u8),
      #[error(transparent)] C(Inner),
      #[error(fmt = f)] D,
      #[error("own {x}")] F { x: u8 },
    })");
  ASSERT_TRUE(b->model && b->model->ok());
  const auto& e = *b->model->value().as_enum();
  // The enum's own message keeps `{0}`; only the copies in the variants are rewritten.
  EXPECT_EQ(message_of(e.attrs), "\"code {0}\"");
  ASSERT_EQ(e.variants.size(), 5u);
  // Each inheriting variant owns a copy rewritten against its own fields.
  EXPECT_EQ(message_of(e.variants[0].attrs), "\"code {__display0}\"");
  EXPECT_EQ(message_of(e.variants[1].attrs), "\"code {__display0}\"");
  EXPECT_EQ(message_of(e.variants[2].attrs), "transparent");
  // A variant with its own `transparent` or `fmt` does not get the enum's message beside it.
  EXPECT_FALSE(e.variants[2].attrs.display);
  EXPECT_EQ(message_of(e.variants[3].attrs), "fmt");
  EXPECT_FALSE(e.variants[3].attrs.display);
  EXPECT_EQ(message_of(e.variants[4].attrs), "\"own {__display_x}\"");
  // Each variant is marked by its own field types: `A(T)` mentions the parameter, `B(u8)` does
  // not.
  EXPECT_EQ(fields_summary(e.variants[0].fields), "#0*");
  EXPECT_EQ(fields_summary(e.variants[1].fields), "#0");
}

TEST(InputModel, TransparentEnumMarksEveryVariant) {
  auto b = build("#[error(transparent)] enum E { A(X), B(Y) }");
  ASSERT_TRUE(b->model && b->model->ok());
  for (const ast::Variant& v : b->model->value().as_enum()->variants)
    EXPECT_EQ(message_of(v.attrs), "transparent");
}

TEST(InputModel, Errors) {
  struct Case {
    const char* source;
    const char* message;
    // Columns count from 1 and the end is exclusive. In `#[error()]` the closing parenthesis is
    // the ninth character, so its range is 9 to 10; the union's 46 characters give 1 to 47.
    uint32_t start_column;  // on line 1
    uint32_t end_column;
  } cases[] = {
      // A union's attributes are never read: the malformed one does not matter.
      {"#[error(42)] union U<T> where T: Copy { a: T }", "union as errors are not supported", 1,
       47},
      // A message that fails on the second variant is the whole result.
      {"#[error(\"{0}\", x)] enum E { A { a: u8 }, B(u8) }",
       "ambiguous reference to positional "
       "arguments by number in a tuple variant; change this to a named argument",
       16, 17},
      // The struct's own attributes come before its fields.
      {"#[error()] struct S { #[source] #[source] a: E }",
       "unexpected end of input, expected one of: string literal, `transparent`, `fmt`", 9, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto b = build(c.source);
    ASSERT_TRUE(b->model);
    ASSERT_FALSE(b->model->ok());
    const ErrorMessage& m = b->model->error().messages[0];
    EXPECT_EQ(m.text, c.message);
    const SourceLocation* start = b->def.map.locate(m.start);
    const SourceLocation* end = b->def.map.locate(m.end);
    // A position without a location would be null, so both are checked before the columns are
    // read.
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->column, c.start_column);
    EXPECT_EQ(end->end_column, c.end_column);
  }
}

}  // namespace
}  // namespace zx
