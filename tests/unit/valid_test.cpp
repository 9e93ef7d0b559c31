#include "valid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "support.h"

namespace zx {
namespace {

// Cases are written as source text with the expected error range between
// « and »; a case without marks is expected to pass.
constexpr std::string_view OPEN = "«";
constexpr std::string_view CLOSE = "»";

std::string unmarked(std::string_view marked) {
  std::string out(marked);
  for (std::string_view mark : {OPEN, CLOSE}) {
    size_t at = out.find(mark);
    if (at != std::string::npos) out.erase(at, mark.size());
  }
  return out;
}

// Byte offset of a 1-based line and column; the sources here are ASCII.
size_t offset_of(std::string_view source, uint32_t line, uint32_t column) {
  size_t at = 0;
  for (uint32_t l = 1; l < line; ++l) at = source.find('\n', at) + 1;
  return at + column - 1;
}

struct Outcome {
  std::string marked;   // the source with the error's range marked
  std::string message;  // empty when validation passed
};

// Lexes, parses and models one definition, validates it, and marks where the
// error landed in the source.
Outcome validated(std::string_view marked) {
  std::string source = unmarked(marked);
  std::unique_ptr<Built> b = build(source);
  if (!b->model) return {source, "<does not parse>"};  // build() reported why
  const SourceMap& map = b->def.map;
  Result<ast::Input>& model = *b->model;
  if (!model.ok()) return {source, "<model: " + str(model.error().messages[0].text) + ">"};

  Status status = model.value().validate();
  if (status.ok()) return {source, ""};
  const Error& error = status.error();
  EXPECT_EQ(error.messages.size(), 1u) << marked;
  const ErrorMessage& message = error.messages[0];
  Span last = message.end.kind == Span::Kind::Join ? Span::base(message.end.b) : message.end;
  const SourceLocation* begin = map.locate(message.start);
  const SourceLocation* end = map.locate(last);
  if (begin == nullptr || end == nullptr) return {source + " <not located>", str(message.text)};
  size_t from = offset_of(source, begin->line, begin->column);
  size_t to = offset_of(source, end->end_line, end->end_column);
  std::string out = source;
  out.insert(to, CLOSE);
  out.insert(from, OPEN);
  return {out, str(message.text)};
}

struct Case {
  std::string_view marked;
  std::string_view message;
};

void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Outcome got = validated(c.marked);
    EXPECT_EQ(got.message, c.message) << c.marked;
    EXPECT_EQ(got.marked, c.marked) << c.message;
  }
}

constexpr std::string_view FROM_ON_ITEM =
    "not expected here; the #[from] attribute belongs on a specific field";
constexpr std::string_view SOURCE_ON_ITEM =
    "not expected here; the #[source] attribute belongs on a specific field";
constexpr std::string_view BACKTRACE_ON_ITEM =
    "not expected here; the #[backtrace] attribute belongs on a specific field";
constexpr std::string_view TRANSPARENT_AND_DISPLAY =
    "cannot have both #[error(transparent)] and a display attribute";
constexpr std::string_view TRANSPARENT_AND_FMT =
    "cannot have both #[error(transparent)] and #[error(fmt = ...)]";
constexpr std::string_view FMT_AND_DISPLAY =
    "cannot have both #[error(fmt = ...)] and a format arguments attribute";
constexpr std::string_view ONE_FIELD = "#[error(transparent)] requires exactly one field";
constexpr std::string_view STRUCT_SOURCE = "transparent error struct can't contain #[source]";
constexpr std::string_view VARIANT_SOURCE = "transparent variant can't contain #[source]";
constexpr std::string_view STRUCT_FMT =
    "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display "
    "impl";
constexpr std::string_view MISSING_DISPLAY = "missing #[error(\"...\")] display attribute";
constexpr std::string_view ERROR_ON_FIELD =
    "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum "
    "variant";
constexpr std::string_view DUPLICATE_FROM = "duplicate #[from] attribute";
constexpr std::string_view DUPLICATE_SOURCE = "duplicate #[source] attribute";
constexpr std::string_view DUPLICATE_BACKTRACE = "duplicate #[backtrace] attribute";
constexpr std::string_view TRANSPARENT_ON_FIELD =
    "#[error(transparent)] needs to go outside the enum or struct, not on an individual field";
constexpr std::string_view FROM_NOT_SOURCE =
    "#[from] is only supported on the source field, not any other field";
constexpr std::string_view FROM_FIELDS =
    "deriving From requires no fields other than source and backtrace";
constexpr std::string_view LIFETIME =
    "non-static lifetimes are not allowed in the source of an error, because std::error::Error "
    "requires the source is dyn Error + 'static";

// The attributes of a struct, an enum or a variant, in the order they are
// checked, whatever order they are written in.
TEST(Valid, ItemAttributes) {
  run({
      {"#[source] «#[from]» #[error(\"x\")] struct S;", FROM_ON_ITEM},
      {"#[backtrace] «#[source]» struct S;", SOURCE_ON_ITEM},
      {"#[error(transparent)] «#[backtrace]» struct S(E);", BACKTRACE_ON_ITEM},
      {"#[error(fmt = f)] «#[error(\"a\")]» #[error(transparent)] struct S(E);",
       TRANSPARENT_AND_DISPLAY},
      {"«#[error(fmt = f)]» #[error(transparent)] struct S(E);", TRANSPARENT_AND_FMT},
      {"«#[error(\"a\")]» #[error(fmt = f)] enum E {}", FMT_AND_DISPLAY},
      {"«#[from]» enum E {}", FROM_ON_ITEM},
      {"enum E { «#[error(\"a\")]» #[error(transparent)] V(X) }", TRANSPARENT_AND_DISPLAY},
      {"enum E { #[error(\"a\")] A, «#[backtrace]» B }", BACKTRACE_ON_ITEM},
      // The item's own attributes come before the struct's fmt rule and its fields.
      {"«#[from]» #[error(fmt = f)] struct S;", FROM_ON_ITEM},
      {"«#[source]» struct S { #[from] a: E, #[from] b: E }", SOURCE_ON_ITEM},
  });
}

TEST(Valid, StructRules) {
  run({
      {"struct S { a: u8 }", ""},
      {"«#[error(transparent)]» struct S(A, B);", ONE_FIELD},
      {"«#[error(transparent)]» struct S;", ONE_FIELD},
      {"#[error(transparent)] struct S(«#[source]» E);", STRUCT_SOURCE},
      {"#[error(transparent)] struct S(#[from] E);", ""},
      {"#[error(transparent)] struct S { source: E }", ""},
      {"«#[error(fmt = f)]» struct S(u8);", STRUCT_FMT},
      // Transparent and fmt checks come before any field is looked at.
      {"«#[error(transparent)]» struct S(#[source] A, #[source] B);", ONE_FIELD},
      {"«#[error(transparent)]» struct S(#[from] A, #[error(\"x\")] B);", ONE_FIELD},
      {"«#[error(fmt = f)]» struct S { #[from] a: E, #[from] b: E }", STRUCT_FMT},
  });
}

TEST(Valid, EnumAndVariantRules) {
  run({
      {"enum E { A, B(u8) }", ""},
      {"enum E {}", ""},
      {"enum E { #[error(\"a\")] A, «B» }", MISSING_DISPLAY},
      {"enum E { «A», #[error(\"b\")] B }", MISSING_DISPLAY},
      {"enum E { #[error(\"a\")] A, «#[allow(dead_code)] B(u8)», C }", MISSING_DISPLAY},
      {"enum E { #[error(\"a\")] A, «B { x: u8 }» }", MISSING_DISPLAY},
      {"#[error(\"e\")] enum E { A, #[error(transparent)] B(X), #[error(fmt = f)] C }", ""},
      // Transparent variants alone do not make the enum displayable.
      {"enum E { #[error(transparent)] A(X), B }", ""},
      {"enum E { «#[error(transparent)] A(X, Y)» }", ONE_FIELD},
      {"#[error(transparent)] enum E { A(X), «B(Y, Z)» }", ONE_FIELD},
      {"enum E { #[error(transparent)] A(«#[source]» X) }", VARIANT_SOURCE},
      {"enum E { #[error(transparent)] A(#[from] X) }", ""},
      {"enum E { #[error(\"a\")] A { «#[error(\"x\")]» f: u8 } }", ERROR_ON_FIELD},
      // An earlier variant's fields come before a later variant's display.
      {"enum E { #[error(\"a\")] A(«#[from]» X, u8), B }", FROM_FIELDS},
      {"enum E { #[error(\"a\")] A(#[from] X), «B», C(#[from] X, u8) }", MISSING_DISPLAY},
  });
}

TEST(Valid, FieldAttributes) {
  run({
      {"struct S { #[from] a: E, «#[from]» b: F }", DUPLICATE_FROM},
      {"struct S(#[source] E, «#[source]» F);", DUPLICATE_SOURCE},
      {"struct S { #[backtrace] a: B, «#[backtrace]» b: B }", DUPLICATE_BACKTRACE},
      {"struct S(«#[error(transparent)]» E);", TRANSPARENT_ON_FIELD},
      // Within one field, #[from] is checked before #[source].
      {"struct S { #[source] #[from] a: E, #[source] «#[from]» b: E }", DUPLICATE_FROM},
      // The walk's errors come before the rules applied after it.
      {"struct S { #[from] a: E, #[source] b: F, «#[error(transparent)]» c: G }",
       TRANSPARENT_ON_FIELD},
      {"struct S { «#[from]» a: E, #[source] b: F }", FROM_NOT_SOURCE},
      {"struct S { #[source] a: E, «#[from]» b: F, c: u8 }", FROM_NOT_SOURCE},
      {"struct S { #[from] #[source] a: E }", ""},
      {"struct S { #[source] #[from] a: E }", ""},
      // Field-level display and fmt attributes, only once the list passes.
      {"struct S { «#[error(\"x\")]» a: u8 }", ERROR_ON_FIELD},
      {"struct S(«#[error(fmt = f)]» u8);", ERROR_ON_FIELD},
      {"struct S { #[error(fmt = f)] «#[error(\"x\")]» a: u8 }", ERROR_ON_FIELD},
      {"struct S { a: u8, «#[error(\"x\")]» b: u8, #[error(\"y\")] c: u8 }", ERROR_ON_FIELD},
      {"struct S { #[error(\"x\")] a: u8, «#[from]» b: E }", FROM_FIELDS},
  });
}

// Which field lists a #[from] field may stand in: besides it, at most one
// backtrace field, where an explicit #[backtrace] decides before any type.
TEST(Valid, FromFieldCount) {
  run({
      {"struct S { #[from] a: E }", ""},
      {"struct S(#[from] E);", ""},
      {"struct S { «#[from]» a: E, b: u8 }", FROM_FIELDS},
      {"struct S(«#[from]» E, u8);", FROM_FIELDS},
      {"struct S { #[from] a: E, b: Backtrace }", ""},
      {"struct S { b: std::backtrace::Backtrace, #[from] a: E }", ""},
      {"struct S(#[from] E, Backtrace);", ""},
      {"struct S { #[from] a: E, #[backtrace] b: Option<Backtrace> }", ""},
      {"struct S { «#[from]» a: E, b: Option<Backtrace> }", FROM_FIELDS},
      {"struct S { #[from] #[backtrace] a: E }", ""},
      {"struct S { «#[from]» #[backtrace] a: E, b: Backtrace }", FROM_FIELDS},
      {"struct S { #[from] #[source] a: E, #[backtrace] b: Bt }", ""},
      {"struct S { «#[from]» a: E, b: Backtrace, c: Backtrace }", FROM_FIELDS},
      {"struct S { «#[from]» a: E, #[backtrace] b: Bt, c: Backtrace }", FROM_FIELDS},
      // The From field's own backtrace type counts for the list as well.
      {"struct S { #[from] a: Backtrace, b: u8 }", ""},
  });
}

// Only a source marked with #[source] or #[from] is checked, and only its type.
TEST(Valid, SourceLifetime) {
  run({
      {"struct S<'a> { #[source] a: «&'a E» }", LIFETIME},
      {"struct S<'a> { #[from] a: «Cow<'a, str>» }", LIFETIME},
      {"struct S<'a>(#[source] «Box<&'a E>»);", LIFETIME},
      {"struct S<'a> { #[from] #[source] a: «&'a E» }", LIFETIME},
      {"struct S { #[source] a: &'static E }", ""},
      {"struct S<'a> { #[source] a: Box<dyn Error + 'a> }", ""},
      {"struct S<'a> { source: &'a E }", ""},
      {"struct S<'a> { #[source] a: E, b: &'a u8 }", ""},
      {"enum E<'a> { #[error(\"x\")] A(#[source] «Cow<'a, str>») }", LIFETIME},
      // The field count comes first.
      {"struct S<'a> { «#[from]» a: &'a E, b: u8 }", FROM_FIELDS},
  });
}

TEST(Valid, ContainsNonStaticLifetime) {
  struct TypeCase {
    std::string_view ty;
    bool expected;
  };
  const TypeCase cases[] = {
      {"&'a T", true},
      {"&'a mut T", true},
      {"&'_ T", true},
      {"&T", false},
      {"&'static T", false},
      {"&&'a T", false},  // the referenced type is not looked into
      {"Cow<'a, str>", true},
      {"Cow<'static, str>", false},
      {"Foo<'static, 'a>", true},
      {"Box<&'a E>", true},
      {"Vec<Box<Cow<'a, str>>>", true},
      {"Box<dyn Error + 'a>", false},
      {"Box<(&'a T,)>", false},
      {"a::B<'a>::C", false},
      {"<&'a T as Tr>::X", false},
      {"Tr<T = &'a U>", false},
      {"Tr<T: 'a>", false},
      {"F<{ N }, 'a>", true},
      {"Fn(&'a T) -> U", false},
      {"(&'a T,)", false},
      {"[&'a T; 1]", false},
      {"[&'a T]", false},
      {"*const &'a T", false},
      {"E", false},
  };
  for (const TypeCase& c : cases) {
    SourceMap map;
    Result<TokenStream> tokens = lex(c.ty, map);
    ASSERT_TRUE(tokens.ok()) << c.ty;
    TokenBuffer buffer = make_buffer(std::move(tokens).take_value());
    ParseStream stream(Cursor::begin(buffer));
    Result<Type> ty = parse_type(stream);
    ASSERT_TRUE(ty.ok()) << c.ty << ": " << ty.error().messages[0].text;
    ASSERT_TRUE(stream.is_empty()) << c.ty;
    EXPECT_EQ(contains_non_static_lifetime(ty.value()), c.expected) << c.ty;
  }
}

}  // namespace
}  // namespace zx
