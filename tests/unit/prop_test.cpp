/*
 * Checks which fields of an error type are chosen as its from, source and backtrace fields, and
 * what an enum concludes from its variants. Each case parses a definition, builds the ast model
 * with from_syn and then queries that model. The tables hold the rules of precedence, so a change
 * in how fields are chosen shows up as a changed row.
 */
#include "prop.h"

#include <gtest/gtest.h>

#include "support.h"

namespace zx {
namespace {

// Gives "-" when no field has the role. A tuple field is named by its index, so the second field
// of `S(E, #[source] E)` reads "1".
std::string name_of(const ast::Field* field) {
  return field ? str(field->member.to_string()) : "-";
}

// An attribute beats a field named `source`, and of two `#[from]` fields the first wins. Without
// `#[backtrace]`, a field is recognised by its type: the last path segment must be `Backtrace`
// with no arguments, so `other::Backtrace` and `Backtrace<>` count but `Backtrace<T>`,
// `&Backtrace` and `Option<Backtrace>` do not. The attribute overrides the type test, so an
// `Option<Backtrace>` can be chosen ahead of a plain `Backtrace`.
TEST(FieldRoles, Struct) {
  struct Case {
    const char* def;
    const char* from;
    const char* source;
    const char* backtrace;
    // Empty when the backtrace field is also the `#[from]` field: `#[from] a: Backtrace` gives "a"
    // for backtrace and "-" here, while `#[from] a: E, b: Backtrace` gives "b" for both.
    const char* distinct;  // distinct_backtrace_field
  } cases[] = {
      {"struct S;", "-", "-", "-", "-"},
      {"struct S { source: E, #[source] other: E }", "-", "other", "-", "-"},
      {"struct S { #[source] a: E, #[from] b: E }", "b", "a", "-", "-"},
      {"struct S { a: E, #[from] b: E, source: E }", "b", "b", "-", "-"},
      {"struct S { #[from] a: E, #[from] b: E }", "a", "a", "-", "-"},
      {"struct S { source: E }", "-", "source", "-", "-"},
      {"struct S { r#source: E }", "-", "-", "-", "-"},
      {"struct S(E, E);", "-", "-", "-", "-"},
      {"struct S(E, #[source] E);", "-", "1", "-", "-"},
      {"struct S { a: std::backtrace::Backtrace }", "-", "-", "a", "a"},
      {"struct S { a: ::std::backtrace::Backtrace }", "-", "-", "a", "a"},
      {"struct S { a: other::Backtrace }", "-", "-", "a", "a"},
      {"struct S { a: <T as Trait>::Backtrace }", "-", "-", "a", "a"},
      {"struct S { a: Backtrace<> }", "-", "-", "a", "a"},
      {"struct S { a: Backtrace<T> }", "-", "-", "-", "-"},
      {"struct S { a: Backtrace<'a> }", "-", "-", "-", "-"},
      {"struct S { a: Backtrace() }", "-", "-", "-", "-"},
      {"struct S { a: Backtrace::Inner }", "-", "-", "-", "-"},
      {"struct S { a: r#Backtrace }", "-", "-", "-", "-"},
      {"struct S { a: backtrace }", "-", "-", "-", "-"},
      {"struct S { a: &Backtrace }", "-", "-", "-", "-"},
      {"struct S { a: (Backtrace) }", "-", "-", "-", "-"},
      {"struct S { a: [Backtrace; 1] }", "-", "-", "-", "-"},
      {"struct S { a: (Backtrace,) }", "-", "-", "-", "-"},
      {"struct S { a: Option<Backtrace> }", "-", "-", "-", "-"},
      {"struct S { #[backtrace] a: Option<Backtrace> }", "-", "-", "a", "a"},
      {"struct S { #[backtrace] a: Option<Backtrace>, b: Backtrace }", "-", "-", "a", "a"},
      {"struct S { a: Backtrace, b: Backtrace }", "-", "-", "a", "a"},
      {"struct S { #[from] #[backtrace] a: E }", "a", "a", "a", "-"},
      {"struct S { #[from] a: Backtrace }", "a", "a", "a", "-"},
      {"struct S { #[from] a: E, b: Backtrace }", "a", "a", "b", "b"},
      {"struct S(#[from] E, Backtrace);", "0", "0", "1", "1"},
      {"struct S(#[from] #[backtrace] E);", "0", "0", "0", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def);
    auto m = parse_definition(c.def);
    Result<ast::Struct> s = ast::Struct::from_syn(m->node);
    ASSERT_TRUE(s.ok()) << s.error().messages[0].text;
    const ast::Struct& st = s.value();
    EXPECT_EQ(name_of(st.from_field()), c.from);
    EXPECT_EQ(name_of(st.source_field()), c.source);
    EXPECT_EQ(name_of(st.backtrace_field()), c.backtrace);
    EXPECT_EQ(name_of(st.distinct_backtrace_field()), c.distinct);
    // The free functions answer the same, with pointers into the model.
    EXPECT_EQ(from_field(st.fields), st.from_field());
    // Compares addresses, so the free function must return the very same field and not merely one
    // that looks equal.
    EXPECT_EQ(source_field(st.fields), st.source_field());
    EXPECT_EQ(backtrace_field(st.fields), st.backtrace_field());
  }
}

// The span comes from `#[source]` if present, then from `#[from]`, then from the field's name.
// `#[backtrace]` has no say, so the last field falls back to its name.
TEST(FieldRoles, SourceSpan) {
  auto m = parse_definition(
      "struct S { #[from] #[source] a: E, #[from] b: E, source: E, #[backtrace] c: E }");
  Result<ast::Struct> s = ast::Struct::from_syn(m->node);
  ASSERT_TRUE(s.ok());
  const Vec<ast::Field>& f = s.value().fields;
  ASSERT_TRUE(f[0].attrs.source && f[1].attrs.from);
  EXPECT_EQ(f[0].source_span(), f[0].attrs.source->span);
  // Shows that the two attributes have different spans; otherwise the check above could pass with
  // the wrong one chosen.
  EXPECT_NE(f[0].source_span(), f[0].attrs.from->span);
  EXPECT_EQ(f[1].source_span(), f[1].attrs.from->span);
  EXPECT_EQ(f[2].source_span(), f[2].node->ident->span);
  EXPECT_EQ(f[3].source_span(), f[3].node->ident->span);

  auto tuple = parse_definition("struct T(E);");
  Result<ast::Struct> t = ast::Struct::from_syn(tuple->node);
  ASSERT_TRUE(t.ok());
  // This tuple field has neither an attribute nor a name to point at, so the call site is used.
  EXPECT_EQ(t.value().fields[0].source_span(), Span::call_site());
}

// One variant with a source or backtrace field is enough for the whole enum. Display holds if the
// enum itself has an `#[error]` attribute, if one variant has a message or `fmt`, or if all
// variants are transparent. So a transparent `A` beside a plain `B` gives false, and `enum E {}`
// gives true because it has no variant that breaks the rule.
TEST(FieldRoles, Enum) {
  struct Case {
    const char* def;
    bool source;
    bool backtrace;
    bool display;
  } cases[] = {
      {"enum E {}", false, false, true},
      {"enum E { A, B(u8) }", false, false, false},
      {"enum E { A, B { source: X } }", true, false, false},
      {"enum E { A(#[from] X) }", true, false, false},
      {"enum E { A { r#source: X } }", false, false, false},
      {"enum E { A(Backtrace), B }", false, true, false},
      {"enum E { A(#[from] #[backtrace] X) }", true, true, false},
      {"enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }", true, false, true},
      {"enum E { #[error(transparent)] A(X), B }", true, false, false},
      {"#[error(transparent)] enum E { A(X) }", true, false, true},
      {"#[error(\"e\")] enum E { A, B }", false, false, true},
      {"#[error(fmt = f)] enum E { A }", false, false, true},
      {"enum E { A, #[error(\"b\")] B }", false, false, true},
      {"enum E { #[error(transparent)] A(X), #[error(fmt = f)] B }", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def);
    auto m = parse_definition(c.def);
    Result<ast::Enum> e = ast::Enum::from_syn(m->node);
    ASSERT_TRUE(e.ok()) << e.error().messages[0].text;
    EXPECT_EQ(e.value().has_source(), c.source);
    EXPECT_EQ(e.value().has_backtrace(), c.backtrace);
    EXPECT_EQ(e.value().has_display(), c.display);
  }
}

}  // namespace
}  // namespace zx
