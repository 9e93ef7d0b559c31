/*
 * Checks the code that fallback::expand emits when a derive has already failed: one compile_error!
 * invocation per message, then a bare Error impl and a Display impl whose body is unreachable.
 * Each test parses a definition, expands it with a made-up error, and compares either the rendered
 * text or the spans of single tokens. The text tests build their expectation separately from the
 * expander, so a change to the emitted tokens has to be repeated here.
 */
#include "fallback.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support.h"

namespace zx {
namespace {

// The where arguments are whole clauses, keyword included, or empty for none. An empty argument
// leaves doubled spaces, so the result goes through text() before it is compared.
std::string expected_impls(std::string_view impl_generics, std::string_view ty,
                           std::string_view error_where, std::string_view display_where) {
  std::string out;
  for (std::string_view part : std::initializer_list<std::string_view>{
           "#[allow(unused_qualifications)] #[automatically_derived] impl ", impl_generics,
           " ::zorvex::__private::Error for ", ty, " ", error_where,
           " {} #[allow(unused_qualifications)] #[automatically_derived] impl ", impl_generics,
           " ::core::fmt::Display for ", ty, " ", display_where,
           " { fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { "
           "::core::unreachable!() } }"}) {
    out.append(part);
  }
  return out;
}

TEST(Fallback, MinimalImplsAfterTheError) {
  struct Case {
    std::string_view definition;
    std::string_view impl_generics;
    std::string_view ty;
    std::string_view error_where;
    std::string_view display_where;
  };
  // The added Debug predicate follows the user's own, with a comma supplied only where the user
  // left it out. Display keeps the user's clause as written, except that an empty `where`
  // disappears. Defaults are dropped from the impl generics: `const N: usize = 1` becomes `const
  // N: usize`, and plain `N` in the type.
  const Case cases[] = {
      {R"(#[error("x")] struct E;)", "", "E", "where for<'workaround> E: ::core::fmt::Debug,", ""},
      {"union U<T> { a: T }", "<T>", "U<T>", "where for<'workaround> U<T>: ::core::fmt::Debug,",
       ""},
      {"struct E<T> where T: Clone { a: T }", "<T>", "E<T>",
       "where T: Clone, for<'workaround> E<T>: ::core::fmt::Debug,", "where T: Clone"},
      {"struct E<T> where T: Clone, { a: T }", "<T>", "E<T>",
       "where T: Clone, for<'workaround> E<T>: ::core::fmt::Debug,", "where T: Clone,"},
      {"struct E<T> where { a: T }", "<T>", "E<T>",
       "where for<'workaround> E<T>: ::core::fmt::Debug,", ""},
      {"enum E<'a, T: 'a = u8, const N: usize = 1> { A(&'a T) }", "<'a, T: 'a, const N: usize>",
       "E<'a, T, N>", "where for<'workaround> E<'a, T, N>: ::core::fmt::Debug,", ""},
  };
  for (const Case& c : cases) {
    auto def = parse_definition(c.definition);
    TokenStream out = fallback::expand(def->node, error_at(Span::base(3), "boom"));
    EXPECT_EQ(render(out),
              text("::core::compile_error! { \"boom\" } " +
                   expected_impls(c.impl_generics, c.ty, c.error_where, c.display_where)))
        << c.definition;
  }
}

TEST(Fallback, EveryMessageComesFirstInOrder) {
  auto def = parse_definition("struct E;");
  Error error = error_spanned(Span::base(1), Span::base(2), "first");
  error.messages.push_back(ErrorMessage{Span::base(2), Span::base(2), "second \"quoted\""});
  TokenStream out = fallback::expand(def->node, std::move(error));
  std::string expected =
      text(R"(::core::compile_error! { "first" } ::core::compile_error! { "second \"quoted\"" })");
  std::string rendered = render(out);
  // Only the prefix is compared, since the impls follow the messages.
  EXPECT_EQ(rendered.substr(0, expected.size()), expected);
  EXPECT_EQ(out.tokens[0].span, Span::base(1));
  // The brace group of the first invocation carries the end span.
  EXPECT_TRUE(out.tokens[7].is_group());
  EXPECT_EQ(out.tokens[7].span, Span::base(2));
}

TEST(Fallback, SpansOfTheImpls) {
  auto def = parse_definition("struct E<T> where T: Clone { a: T }");
  TokenStream out = fallback::expand(def->node, error_at(Span::base(3), "boom"));
  Span name = def->node.ident->span;
  Span user_where = def->node.generics.where_clause->where_token->span;
  int names = 0;
  int wheres = 0;
  for (const Token& t : out.tokens) {
    if (t.is_ident("E")) {
      // The name points at the user's type but resolves at the call site.
      EXPECT_EQ(t.span, located_at(name, Span::call_site()));
      ++names;
    }
    if (t.is_ident("where")) {
      // The error impl's clause is written anew; Display's is the user's own.
      EXPECT_EQ(t.span, wheres == 0 ? Span::call_site() : user_where);
      ++wheres;
    }
    // The lifetime and the macro name have no counterpart in the user's source.
    if (t.is_ident("workaround") || t.is_ident("unreachable")) {
      EXPECT_TRUE(t.span.is_call_site());
    }
  }
  EXPECT_EQ(names, 3);  // both impl headers and the added Debug predicate
  EXPECT_EQ(wheres, 2);
}

}  // namespace
}  // namespace zx
