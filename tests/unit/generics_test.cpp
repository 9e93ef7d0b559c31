/*
 * Checks how the generics of a parsed definition are turned into the pieces of an impl. Source
 * text goes through the lexer and parser helpers, the generics go to the code under test, and the
 * resulting tokens are compared as rendered text or by span. One group asks whether a field type
 * mentions a type parameter, another records inferred bounds and merges them into the where
 * clause, and the last splits the parameter list into impl and type forms. Spans are tested
 * separately because rendered text does not show them.
 */
#include "generics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "attr.h"
#include "support.h"

namespace zx {
namespace {

// Keeps the token buffer together with the type parsed from it. Members are destroyed in reverse
// order, so ty goes before the buffer.
struct ParsedType {
  TokenBuffer buffer;
  Type ty;
};

// Fills the buffer in its final heap place before a cursor is taken from it, so returning the
// pointer does not move the buffer. A parse failure is recorded without stopping the test, and ty
// then stays default constructed.
std::unique_ptr<ParsedType> parse_type_text(std::string_view source) {
  auto parsed = std::make_unique<ParsedType>();
  parsed->buffer = make_buffer(lex_ok(source));
  ParseStream input(Cursor::begin(parsed->buffer));
  Result<Type> ty = parse_type(input);
  EXPECT_TRUE(ty.ok()) << source;
  if (ty.ok()) parsed->ty = std::move(ty).take_value();
  return parsed;
}

// The search follows paths, their angle bracket arguments and the self type of a qualified path.
// It stops at references, pointers, slices, arrays, tuples, parentheses, function types and trait
// objects, so Vec<T> counts while Option<&T> does not.
TEST(ParamsInScope, IntersectsOnlyThroughPaths) {
  struct Case {
    std::string_view ty;
    bool mentions;
  };
  // A match needs the parameter as the first segment, without arguments: T::Output matches, but
  // a::T and T<u8> do not. Arguments are searched in later segments too, which is why
  // a::b<u8>::c<T> matches. An associated type binding such as Item = T is not searched.
  const Case cases[] = {
      {"T", true},
      {"T::Output", true},
      {"Vec<T>", true},
      {"Option<Box<T>>", true},
      {"Result<u8, T>", true},
      {"<T as Trait>::Output", true},
      {"<Vec<U> as Trait>::Output", true},
      {"std::vec::Vec<T>", true},
      {"Wrap<'a, T, N>", true},
      {"a::b<u8>::c<T>", true},
      {"&T", false},
      {"&'a mut T", false},
      {"*const T", false},
      {"[T]", false},
      {"[T; 4]", false},
      {"(T, u8)", false},
      {"(T)", false},
      {"Box<dyn Trait<T>>", false},
      {"dyn Trait<T>", false},
      {"Option<&T>", false},
      {"Vec<fn() -> T>", false},
      {"Box<dyn Fn(T)>", false},
      {"Fn(T) -> U", false},
      {"T<u8>", false},
      {"T<>", false},
      {"Iterator<Item = T>", false},
      {"Wrap<N>", false},
      {"N", false},
      {"u8", false},
      {"t", false},
      {"a::T", false},
      {"fn(T)", false},
      {"!", false},
  };
  auto def = parse_definition("struct S<'a, T, U, const N: usize> { x: u8 }");
  // One scope serves all rows, so a row that matches must leave nothing behind that changes the
  // next answer.
  ParamsInScope scope(def->node.generics);
  for (const Case& c : cases) {
    auto parsed = parse_type_text(c.ty);
    EXPECT_EQ(scope.intersects(parsed->ty), c.mentions) << c.ty;
  }
}

// A lifetime and a const parameter leave the name list empty, so a path spelled N or a finds
// nothing to match, even as an argument.
TEST(ParamsInScope, OnlyTypeParametersAreInScope) {
  auto def = parse_definition("struct S<'a, const N: usize> { x: u8 }");
  ParamsInScope scope(def->node.generics);
  EXPECT_TRUE(scope.names.empty());
  for (std::string_view ty : {"T", "N", "a", "Vec<N>"}) {
    auto parsed = parse_type_text(ty);
    EXPECT_FALSE(scope.intersects(parsed->ty)) << ty;
  }
}

// The names are kept sorted by their text, not in declaration order: r#T, B, A comes out as A, B,
// r#T. The raw prefix is part of the name, so a plain T does not match r#T.
TEST(ParamsInScope, NamesCompareAsWritten) {
  auto def = parse_definition("struct S<r#T, B, A> { x: u8 }");
  ParamsInScope scope(def->node.generics);
  ASSERT_EQ(scope.names.size(), 3u);
  EXPECT_EQ(scope.names[0]->text, "A");
  EXPECT_EQ(scope.names[1]->text, "B");
  EXPECT_EQ(scope.names[2]->text, "r#T");
  auto raw = parse_type_text("r#T");
  auto plain = parse_type_text("T");
  EXPECT_TRUE(scope.intersects(raw->ty));
  EXPECT_FALSE(scope.intersects(plain->ty));
}

// The flag is only ever raised: u8 mentions no parameter, yet a true passed in stays true. This
// lets one flag gather the answer over several types.
TEST(ParamsInScope, CrawlNeverClearsTheFlag) {
  auto def = parse_definition("struct S<T> { x: u8 }");
  ParamsInScope scope(def->node.generics);
  auto parsed = parse_type_text("u8");
  bool found = true;
  scope.crawl(parsed->ty, found);
  EXPECT_TRUE(found);
}

// A recorded (type, bound) pair, both as source text.
struct Insert {
  std::string_view ty;
  std::string_view bound;
};

// The user's predicates come first, then one predicate for each recorded type in order of first
// recording. Bounds for the same type are joined with a plus, and a repeated bound is dropped.
TEST(InferredBounds, MergesOrdersAndPlacesCommas) {
  struct Case {
    std::string_view definition;
    std::vector<Insert> inserts;
    std::string_view where;
  };
  // A trailing comma in the source serves as the separator, so Clone, followed by a recorded T
  // gives one comma, not two. With nothing recorded the comma stays as written, and a where
  // without predicates yields no tokens.
  const Case cases[] = {
      {"struct S;", {}, ""},
      {"struct S<T> where T: Clone;", {}, "where T: Clone"},
      {"struct S<T> where T: Clone,;", {}, "where T: Clone,"},
      {"struct S<T> where {}", {}, ""},
      {"struct S<T>;", {{"T", "Trait"}}, "where T: Trait"},
      {"struct S<T> where T: Clone;",
       {{"T", "::core::fmt::Display"}, {"T", "::core::fmt::Debug"}},
       "where T: Clone, T: ::core::fmt::Display + ::core::fmt::Debug"},
      {"struct S<T> where T: Clone,;",
       {{"T", "::core::fmt::Display"}},
       "where T: Clone, T: ::core::fmt::Display"},
      {"struct S<T, U> where T: Clone, U: Copy;", {{"T", "A"}}, "where T: Clone, U: Copy, T: A"},
      {"struct S<T> where {}", {{"T", "A"}}, "where T: A"},
      {"struct S<T>;",
       {{"T", "::core::fmt::Display"}, {"T", "::core::fmt::Display"}},
       "where T: ::core::fmt::Display"},
      {"struct S<T, U>;",
       {{"U", "First"}, {"T", "Only"}, {"U", "Second"}},
       "where U: First + Second, T: Only"},
      {"struct S<T>;",
       {{"Self", "::core::fmt::Debug"}, {"Self", "::core::fmt::Display"}},
       "where Self: ::core::fmt::Debug + ::core::fmt::Display"},
      // Types are told apart by their written form only.
      {"struct S<T>;",
       {{"Vec<T>", "A"}, {"std::vec::Vec<T>", "A"}, {"Vec < T >", "B"}},
       "where Vec<T>: A + B, std::vec::Vec<T>: A"},
      {"struct S<T>;",
       {{"T", "::zorvex::__private::Error + 'static"}, {"T", "::zorvex::__private::Error"}},
       "where T: ::zorvex::__private::Error + 'static + ::zorvex::__private::Error"},
  };
  for (const Case& c : cases) {
    auto def = parse_definition(c.definition);
    InferredBounds bounds;
    // A bound is compared as a whole, not split at its plus signs. Error + 'static and Error
    // therefore count as two different bounds and both are written.
    for (const Insert& insert : c.inserts) bounds.insert(lex_ok(insert.ty), lex_ok(insert.bound));
    EXPECT_EQ(render(bounds.augment_where_clause(def->node.generics)), text(c.where))
        << c.definition;
  }
}

// Types merged across many recordings come out in the order of each type's
// first recording, whatever order their texts sort in.
TEST(InferredBounds, ManyTypesKeepFirstRecordedOrder) {
  constexpr int N = 500;
  auto def = parse_definition("struct S<T>;");
  InferredBounds bounds;
  // Recording runs from 499 down to 0, so the first type is A2_499, as 499 % 7 is 2, followed by
  // A1_498. Neither text order nor number order gives this sequence.
  for (int i = N; i-- > 0;)
    bounds.insert(lex_ok("A" + std::to_string(i % 7) + "_" + std::to_string(i)), lex_ok("X"));
  // The second pass visits the types in the opposite order. Y joins the existing entry, the
  // repeated X is dropped, and no type may change its place.
  for (int i = 0; i < N; ++i) {
    TokenStream ty = lex_ok("A" + std::to_string(i % 7) + "_" + std::to_string(i));
    bounds.insert(ty, lex_ok("Y"));
    bounds.insert(ty, lex_ok("X"));
  }
  // The expected text begins where A2_499: X + Y, A1_498: X + Y, with a comma before each type but
  // the first.
  std::string expected = "where";
  for (int i = N; i-- > 0;) {
    expected +=
        (i == N - 1 ? " A" : ", A") + std::to_string(i % 7) + "_" + std::to_string(i) + ": X + Y";
  }
  EXPECT_EQ(render(bounds.augment_where_clause(def->node.generics)), text(expected));
}

// A bound may also come from a Trait value instead of lexed text; it is written as its full path
// from ::core.
TEST(InferredBounds, AcceptsTraitTokens) {
  auto def = parse_definition("struct S<T>;");
  InferredBounds bounds;
  bounds.insert(lex_ok("T"), to_tokens(Trait::LowerHex));
  EXPECT_EQ(render(bounds.augment_where_clause(def->node.generics)),
            text("where T: ::core::fmt::LowerHex"));
}

// End tokens are passed over, so a closing delimiter does not affect the answer. An empty stream
// gives true.
bool all_call_site(const TokenStream& stream) {
  for (const Token& t : stream.tokens) {
    if (t.kind != Token::Kind::End && !t.span.is_call_site()) return false;
  }
  return true;
}

// Recordings are matched by text alone, so equal text with other spans is a duplicate, and the
// spans of the first recording survive.
TEST(InferredBounds, SpansOfWhatIsWrittenAndWhatIsAdded) {
  auto def = parse_definition("struct S<T> where T: Clone;");
  InferredBounds bounds;
  TokenStream first;
  // The ids 90, 91 and 92 differ so that the checks below can tell which recording an output token
  // came from.
  first.ident("T", Span::base(90));
  TokenStream bound = lex_ok("Trait");  // base spans from the lexer
  TokenStream same_text;
  same_text.ident("T", Span::base(91));
  TokenStream same_bound;
  same_bound.ident("Trait", Span::base(92));
  bounds.insert(first, bound);
  bounds.insert(same_text, same_bound);  // dropped: the first recording wins

  // The output tokens are where, T, colon, Clone, comma, T, colon, Trait, at indexes 0 to 7.
  TokenStream out = bounds.augment_where_clause(def->node.generics);
  ASSERT_EQ(render(out), text("where T: Clone, T: Trait"));
  const auto& t = out.tokens;
  // The user's `where`, predicate and all keep their own spans.
  EXPECT_EQ(t[0].span, def->node.generics.where_clause->where_token->span);
  EXPECT_FALSE(t[1].span.is_call_site());
  // The separating comma and the colon are generated.
  EXPECT_TRUE(t[4].span.is_call_site());
  EXPECT_EQ(t[5].span, Span::base(90));
  EXPECT_TRUE(t[6].span.is_call_site());
  EXPECT_EQ(t[7].span, bound.tokens[0].span);

  // Without a where clause of its own, `where` is written at the call site.
  auto bare = parse_definition("struct S<T>;");
  // The same bounds are used a second time with other generics, so building a where clause must
  // not consume the recordings.
  TokenStream added = bounds.augment_where_clause(bare->node.generics);
  ASSERT_FALSE(added.empty());
  EXPECT_TRUE(added.tokens[0].is_ident("where"));
  EXPECT_TRUE(added.tokens[0].span.is_call_site());
}

TEST(InferredBounds, JoinsBoundsWithCallSitePlus) {
  auto def = parse_definition("struct S<T>;");
  InferredBounds bounds;
  TokenStream a;
  a.ident("A", Span::base(5));
  TokenStream b;
  b.ident("B", Span::base(6));
  bounds.insert(lex_ok("T"), a);
  bounds.insert(lex_ok("T"), b);
  // Tokens 3, 4 and 5 are A, the plus and B, after where, T and the colon.
  TokenStream out = bounds.augment_where_clause(def->node.generics);
  ASSERT_EQ(render(out), text("where T: A + B"));
  const auto& t = out.tokens;
  EXPECT_EQ(t[3].span, Span::base(5));
  EXPECT_TRUE(t[4].is_punct('+'));
  EXPECT_TRUE(t[4].span.is_call_site());
  EXPECT_EQ(t[5].span, Span::base(6));
  // The caller's generics are left as they were.
  EXPECT_FALSE(def->node.generics.where_clause.has_value());
}

// The impl form keeps bounds and attributes but drops defaults, and the type form keeps just the
// names. Lifetimes move to the front in both, with the order inside each kind unchanged, so T, 'a,
// 'b, U becomes 'a, 'b, T, U.
TEST(SplitForImpl, LifetimesFirstWithoutDefaults) {
  struct Case {
    std::string_view definition;
    std::string_view impl_generics;
    std::string_view ty_generics;
    std::string_view where_clause;
  };
  const Case cases[] = {
      {"struct S;", "", "", ""},
      {"struct S<>;", "", "", ""},
      {"struct S<T>(T);", "<T>", "<T>", ""},
      {"struct S<'a, T: Clone + 'a = u8, const N: usize = 3>(&'a T) where T: Copy;",
       "<'a, T: Clone + 'a, const N: usize>", "<'a, T, N>", "where T: Copy"},
      {"struct S<T, 'a: 'b, 'b, U: ?Sized>(T) where T: 'a, U: 'b,;", "<'a: 'b, 'b, T, U: ?Sized>",
       "<'a, 'b, T, U>", "where T: 'a, U: 'b,"},
      {"struct S<#[cfg(x)] T>(T) where;", "<#[cfg(x)] T>", "<T>", ""},
      {"enum E<T: Iterator<Item = u8>> { A(T) }", "<T: Iterator<Item = u8>>", "<T>", ""},
  };
  for (const Case& c : cases) {
    auto def = parse_definition(c.definition);
    SplitGenerics split = split_for_impl(def->node.generics);
    EXPECT_EQ(render(split.impl_generics), text(c.impl_generics)) << c.definition;
    EXPECT_EQ(render(split.ty_generics), text(c.ty_generics)) << c.definition;
    EXPECT_EQ(render(split.where_clause), text(c.where_clause)) << c.definition;
  }
}

TEST(SplitForImpl, WrittenDelimitersAreCallSiteParamsKeepTheirSpans) {
  auto def = parse_definition("struct S<'a, T>(&'a T);");
  SplitGenerics split = split_for_impl(def->node.generics);
  // A lifetime takes two tokens, the quote and its name, so the comma is at index 3 and T at index
  // 4.
  const auto& t = split.impl_generics.tokens;
  ASSERT_EQ(render(split.impl_generics), text("<'a, T>"));
  EXPECT_TRUE(t.front().span.is_call_site());
  EXPECT_TRUE(t.back().span.is_call_site());
  EXPECT_TRUE(t[3].is_punct(','));
  EXPECT_TRUE(t[3].span.is_call_site());
  EXPECT_EQ(t[4].span, def->node.generics.params[1].ident->span);
  // The type form has generated delimiters as well, but its parameter names must not all fall back
  // to the call site.
  EXPECT_FALSE(all_call_site(split.ty_generics));
}

// The three false rows have no parameters, a lone lifetime and a lone const, so a non-empty list
// is not enough for a true answer.
TEST(HasTypeParams, CountsOnlyTypeParameters) {
  struct Case {
    std::string_view definition;
    bool expected;
  };
  const Case cases[] = {
      {"struct S;", false},
      {"struct S<'a>(&'a u8);", false},
      {"struct S<const N: usize>;", false},
      {"struct S<'a, T>(&'a T);", true},
  };
  for (const Case& c : cases) {
    auto def = parse_definition(c.definition);
    EXPECT_EQ(has_type_params(def->node.generics), c.expected) << c.definition;
  }
}

}  // namespace
}  // namespace zx
