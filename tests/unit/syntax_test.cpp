// The syntax-tree parser: a table of type definitions over the whole type
// grammar, checked through a compact dump of the structure the derive reads
// (path segments and arguments, qualified self, references), the token
// ranges of generics, where clauses, fields and variants, invisible groups as
// macro_rules! hands them over, invalid input that must fail with an error,
// and nesting deep enough to overflow a recursive parser.
#include "syntax.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support.h"

namespace zx {
namespace {

// Source text is lexed, stored in a token buffer and parsed, and the tests turn parts of the
// resulting tree back into strings to compare them. Here a range is printed token by token, while
// the dump functions show how the parser understood a type or path. Expected text is mostly sent
// through printed, so that both sides get the printer's spacing. Whole definitions go through
// parse or parse_stream, which return the tree together with its buffer; tests of smaller entry
// points build a local buffer that has to outlive the result they read.
std::string text(const TokenRange& range) {
  return str(to_string(tokens_of(range)));
}

// A buffer and the definition parsed from it, which points into it.
struct Parsed {
  // On the heap so that its address stays the same when a Parsed is returned or moved, since the
  // tree in `input` points into it.
  std::unique_ptr<TokenBuffer> buffer;
  // Holds an error until parse_stream assigns the real result. Being declared after the buffer, it
  // is also destroyed before it.
  Result<DeriveInput> input = Error{};
};

// Unlike the prefix parser tested further down, parse_derive_input has to use up the whole stream:
// `struct S(u8); extra` is an error.
Parsed parse_stream(TokenStream tokens) {
  Parsed out;
  out.buffer = std::make_unique<TokenBuffer>(make_buffer(std::move(tokens)));
  // The cursor is taken from the buffer in its final place on the heap. One taken before the move
  // into `out.buffer` would point at the wrong object.
  ParseStream stream(Cursor::begin(*out.buffer));
  out.input = parse_derive_input(stream);
  return out;
}

// The source map is dropped inside lex_ok, so spans from here can be compared with each other but
// not turned into lines and columns.
Parsed parse(std::string_view source) {
  return parse_stream(lex_ok(source));
}

// Declared ahead because the two overloads call each other: a path holds types as generic
// arguments, and a type may itself be a path.
std::string dump(const Type& ty);

// Writes segments without spaces and leaves out the `::` of a turbofish, so `a::b::<c>::d` comes
// out as `a::b<c>::d`. A difference in spelling that does not change the structure therefore does
// not show here.
std::string dump(const Path& path) {
  std::string out = path.leading_colon ? "::" : "";
  for (size_t i = 0; i < path.segments.size(); ++i) {
    const PathSegment& segment = path.segments[i];
    if (i > 0) out += "::";
    out += std_view(segment.ident->text);
    const PathArguments& args = segment.arguments;
    // The range covers the return type as well as the inputs: `Fn(u8, &str) -> Vec<u8>` gives
    // `Fn(u8 , & str) -> Vec < u8 >`, spaced by the printer because these tokens are not dumped
    // recursively.
    if (args.kind == PathArguments::Kind::Parenthesized) out += text(args.range);
    // Goes on to the next segment, both for one without arguments and for a parenthesized one that
    // has just been written.
    if (args.kind != PathArguments::Kind::AngleBracketed) continue;
    out += "<";
    for (size_t j = 0; j < args.args.size(); ++j) {
      const GenericArgument& arg = args.args[j];
      // Commas are written between arguments only, so the trailing one in `HashMap<u8, Vec<T>,>`
      // does not appear.
      if (j > 0) out += ",";
      switch (arg.kind) {
        case GenericArgument::Kind::Lifetime:
          // The identifier of a lifetime is stored without its apostrophe, which has to be put
          // back.
          out += std_view("'" + arg.lifetime.ident->text);
          break;
        case GenericArgument::Kind::Type:
          // A bare name lands here even when it stands for a constant: `Array<T, N>` dumps `N`
          // with no `const` before it, because the syntax alone cannot tell the two apart.
          out += dump(*arg.ty);
          break;
        case GenericArgument::Kind::Const:
          // Literals, negated literals and braced blocks are recognizable as constants, so
          // `Array<T, -3>` gives `Array<T,const - 3>`.
          out += "const " + text(arg.range);
          break;
        case GenericArgument::Kind::AssocType:
          out += "assoc " + text(arg.range);
          break;
        case GenericArgument::Kind::AssocConst:
          // Chosen when the right side of `=` is visibly a constant, as in `N = 3` or `N = { 1 }`,
          // whereas `Item = T` counts as an associated type.
          out += "assoc const " + text(arg.range);
          break;
        case GenericArgument::Kind::Constraint:
          out += "constraint " + text(arg.range);
          break;
      }
    }
    out += ">";
  }
  return out;
}

// Paths and references with their structure; other types as their kind and
// their tokens.
std::string dump(const Type& ty) {
  if (const TypePath* path = ty.as_path()) {
    // The qualified self goes in angle brackets and the path follows directly, so `<T as
    // Iterator>::Item` gives `<T>Iterator::Item`. The dump does not mark where the trait ends. In
    // `<T>::Assoc`, which names no trait, the `::` comes from leading_colon.
    return (path->qself ? "<" + dump(*path->qself) + ">" : "") + dump(path->path);
  }
  if (const TypeReference* ref = ty.as_reference()) {
    std::string out = "&";
    // The space after the lifetime separates it from what follows, as in `&'a mut T`.
    if (ref->lifetime) out += std_view("'" + ref->lifetime->ident->text + " ");
    if (ref->mutability) out += "mut ";
    return out + dump(*ref->elem);
  }
  // Indexed by the numeric value of the kind, so the order of these names has to follow the
  // enumerators, and a new kind needs its name at the matching place.
  static constexpr const char* KINDS[] = {"ptr", "slice", "array", "tuple", "paren", "fn",
                                          "dyn", "impl",  "never", "infer", "macro", "group"};
  // as_other is dereferenced unchecked, which relies on paths and references having returned
  // above. Backticks set the tokens apart from the kind, so nested dumps stay readable, as in
  // `Vec<group`T`>`.
  return std::string(KINDS[static_cast<int>(ty.as_other()->kind)]) + "`" + text(ty.range) + "`";
}

struct TypeCase {
  // The first string is the type as written in the source, the second the dump expected for it.
  const char* type;
  const char* dump;
};

// Each type is the one field of `struct S<'a, T, const N: usize>(TYPE);`.
const TypeCase TYPES[] = {
    // Paths and generic arguments.
    {"u8", "u8"},
    {"::std::vec::Vec<T>", "::std::vec::Vec<T>"},
    {"Vec<Vec<T>>", "Vec<Vec<T>>"},
    {"HashMap<u8, Vec<T>,>", "HashMap<u8,Vec<T>>"},
    {"Vec::<u8>", "Vec<u8>"},
    {"a::b::<c>::d", "a::b<c>::d"},
    {"Cow<'a, str>", "Cow<'a,str>"},
    {"Foo<'a, 'static>", "Foo<'a,'static>"},
    {"Array<T, 3>", "Array<T,const 3>"},
    {"Array<T, -3>", "Array<T,const - 3>"},
    {"Array<T, { N + 1 }>", "Array<T,const { N + 1 }>"},
    {"Array<T, N>", "Array<T,N>"},
    {"Flag<true>", "Flag<const true>"},
    {"Iterator<Item = T>", "Iterator<assoc Item = T>"},
    {"Trait<N = 3>", "Trait<assoc const N = 3>"},
    {"Trait<N = { 1 }>", "Trait<assoc const N = { 1 }>"},
    {"Trait<Item: Clone + 'a>", "Trait<constraint Item : Clone + 'a>"},
    {"Lending<Item<'a> = &'a T>", "Lending<assoc Item < 'a > = & 'a T>"},
    {"Fn(u8, &str) -> Vec<u8>", "Fn(u8 , & str) -> Vec < u8 >"},
    {"FnOnce()", "FnOnce()"},
    {"T::Assoc", "T::Assoc"},
    {"crate::a::B", "crate::a::B"},
    {"super::super::B", "super::super::B"},
    {"self::B", "self::B"},
    {"Self::Item", "Self::Item"},
    {"r#type::X", "r#type::X"},
    {"Foo<impl Trait>", "Foo<impl`impl Trait`>"},
    // Qualified paths.
    {"<T as Iterator>::Item", "<T>Iterator::Item"},
    {"<T>::Assoc", "<T>::Assoc"},
    {"<Vec<T> as IntoIterator>::IntoIter", "<Vec<T>>IntoIterator::IntoIter"},
    {"<<T as A>::B as C<u8>>::D", "<<T>A::B>C<u8>::D"},
    {"<F as FnOnce(u8)>::Output", "<F>FnOnce(u8)::Output"},
    {"<T as Trait>::Assoc<u8>", "<T>Trait::Assoc<u8>"},
    {"<T as ::a::Trait>::X", "<T>::a::Trait::X"},
    {"Vec<<T as Trait>::Assoc>", "Vec<<T>Trait::Assoc>"},
    // References and pointers.
    {"&'a mut T", "&'a mut T"},
    {"&&T", "&&T"},
    {"&'a [u8]", "&'a slice`[u8]`"},
    {"&mut dyn Trait", "&mut dyn`dyn Trait`"},
    {"*const T", "ptr`* const T`"},
    {"*mut *const u8", "ptr`* mut * const u8`"},
    // Slices, arrays, tuples, parentheses.
    {"[T]", "slice`[T]`"},
    {"[u8; N]", "array`[u8 ; N]`"},
    {"[[u8; 4]; 2 * N]", "array`[[u8 ; 4] ; 2 * N]`"},
    {"[u8; { 4 + N }]", "array`[u8 ; { 4 + N }]`"},
    {"[u8; <T as Tr>::LEN]", "array`[u8 ; < T as Tr >:: LEN]`"},
    {"()", "tuple`()`"},
    {"(T,)", "tuple`(T ,)`"},
    {"(u8, String, &'a str)", "tuple`(u8 , String , & 'a str)`"},
    {"(T)", "paren`(T)`"},
    {"Box<(dyn Trait + Send)>", "Box<paren`(dyn Trait + Send)`>"},
    // Function pointers.
    {"fn()", "fn`fn ()`"},
    {"unsafe extern \"C\" fn(*const u8, ...) -> i32",
     "fn`unsafe extern \"C\" fn (* const u8 , ...) -> i32`"},
    {"for<'b> fn(&'b u8) -> &'b u8", "fn`for < 'b > fn (& 'b u8) -> & 'b u8`"},
    {"extern fn(x: u8, _: u16)", "fn`extern fn (x : u8 , _ : u16)`"},
    {"fn(u8, args: ...)", "fn`fn (u8 , args : ...)`"},
    {"fn(#[attr] x: u8,) -> !", "fn`fn (# [attr] x : u8 ,) -> !`"},
    {"Option<for<'b> fn(&'b u8)>", "Option<fn`for < 'b > fn (& 'b u8)`>"},
    // Trait objects and impl types.
    {"dyn for<'b> Fn(&'b u8)", "dyn`dyn for < 'b > Fn (& 'b u8)`"},
    {"Box<dyn Error + Send + Sync + 'static>", "Box<dyn`dyn Error + Send + Sync + 'static`>"},
    {"Box<dyn Fn(u8) -> u8 + Send>", "Box<dyn`dyn Fn (u8) -> u8 + Send`>"},
    {"Box<dyn 'a + Send>", "Box<dyn`dyn 'a + Send`>"},
    {"Box<dyn (Trait) + Send>", "Box<dyn`dyn (Trait) + Send`>"},
    {"Box<dyn Trait +>", "Box<dyn`dyn Trait +`>"},
    {"Box<dyn ?Sized + Trait>", "Box<dyn`dyn ? Sized + Trait`>"},
    {"Pin<&'a mut (dyn Future<Output = T> + Send + 'a)>",
     "Pin<&'a mut paren`(dyn Future < Output = T > + Send + 'a)`>"},
    {"impl Iterator<Item = u8> + use<'a, T>", "impl`impl Iterator < Item = u8 > + use < 'a , T >`"},
    {"impl Fn() + Send", "impl`impl Fn () + Send`"},
    {"impl for<'b> Fn(&'b u8) -> u8", "impl`impl for < 'b > Fn (& 'b u8) -> u8`"},
    {"impl ~const Clone", "impl`impl ~ const Clone`"},
    {"Trait + Send", "dyn`Trait + Send`"},
    {"'a + Trait", "dyn`'a + Trait`"},
    {"(Trait) + Send", "dyn`(Trait) + Send`"},
    {"(?Sized) + Send", "dyn`(? Sized) + Send`"},
    {"('a + Trait)", "paren`('a + Trait)`"},
    {"for<'b> Trait<'b>", "dyn`for < 'b > Trait < 'b >`"},
    {"(for<'b> Trait<'b>) + Send", "dyn`(for < 'b > Trait < 'b >) + Send`"},
    // The rest.
    {"!", "never`!`"},
    {"_", "infer`_`"},
    {"m!(u8)", "macro`m ! (u8)`"},
    {"std::m![T]", "macro`std :: m ! [T]`"},
    {"m! {}", "macro`m ! {}`"},
};

TEST(Syntax, TypeGrammar) {
  for (const TypeCase& c : TYPES) {
    std::string source = std::string("struct S<'a, T, const N: usize>(") + c.type + ");";
    SCOPED_TRACE(source);
    Parsed p = parse(source);
    // The message is built only when the assertion fails, which matters because error() is
    // meaningful only on a failed result.
    ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
    const DeriveInput& input = p.input.value();
    ASSERT_EQ(input.fields.kind, FieldsKind::Unnamed);
    ASSERT_EQ(input.fields.fields.size(), 1u);
    const Field& field = input.fields.fields[0];
    EXPECT_EQ(dump(field.ty), c.dump);
    // The dump hides some tokens, so the range is checked separately. For `Vec::<u8>` it must
    // still hold the `::`, and for `HashMap<u8, Vec<T>,>` the last comma.
    EXPECT_EQ(text(field.ty.range), printed(c.type));
  }
}

// Calls the type parsers directly. They stop where the type ends and do not mind tokens left over,
// so the range shows how far each one read.
TEST(Syntax, TypesStandAlone) {
  struct Case {
    const char* source;
    // Selects the parser that takes no `+` at the top level. The first two cases give it and the
    // ordinary one the same source and expect `dyn A` and `dyn A + B`.
    bool without_plus;
    const char* consumed;
  };
  // Even the ordinary parser leaves the `+` alone behind `&` or a function pointer's `->`: `&dyn A
  // + B` ends after `A`.
  const Case cases[] = {
      {"dyn A + B", false, "dyn A + B"},
      {"dyn A + B", true, "dyn A"},
      {"A + B", true, "A"},
      {"impl A + B", true, "impl A"},
      {"&dyn A + B", false, "& dyn A"},
      {"fn() -> dyn A + B", false, "fn () -> dyn A"},
      {"(A) + B", true, "(A)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TokenBuffer buffer = make_buffer(lex_ok(c.source));
    ParseStream input(Cursor::begin(buffer));
    Result<Type> ty = c.without_plus ? parse_type_without_plus(input) : parse_type(input);
    ASSERT_TRUE(ty.ok()) << ty.error().messages[0].text;
    EXPECT_EQ(text(ty.value().range), printed(c.consumed));
  }
}

TEST(Syntax, GenericParameters) {
  // The bounds contain commas and angle brackets of their own, as in `use<'a, T>` and
  // `Iterator<Item: Debug>`, which must not end a parameter early. The comma before the closing
  // `>` adds no further parameter.
  Parsed p = parse(
      "struct S<'a, 'b: 'a + 'c, T: ?Sized + Clone + 'a = Vec<u8>, #[attr] U: for<'x> "
      "Fn(&'x u8) -> u8, V: (Trait) + use<'a, T>, W: Iterator<Item: Debug>, X = u8, const N: "
      "usize = 3, const M: u8 = { 1 + 2 }, const K: bool = FLAG, const L: i8 = -1,>(T);");
  ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
  const Generics& generics = p.input.value().generics;
  struct Expected {
    GenericParam::Kind kind;
    const char* ident;
    // For a lifetime the name includes the apostrophe and the identifier does not. For types and
    // constants the two read the same.
    const char* name;
    // The declaration keeps attributes and bounds but stops before the default: `const N: usize =
    // 3` becomes `const N: usize`.
    const char* decl;
  };
  using K = GenericParam::Kind;
  const Expected expected[] = {
      {K::Lifetime, "a", "'a", "'a"},
      {K::Lifetime, "b", "'b", "'b: 'a + 'c"},
      {K::Type, "T", "T", "T: ?Sized + Clone + 'a"},
      {K::Type, "U", "U", "#[attr] U: for<'x> Fn(&'x u8) -> u8"},
      {K::Type, "V", "V", "V: (Trait) + use<'a, T>"},
      {K::Type, "W", "W", "W: Iterator<Item: Debug>"},
      {K::Type, "X", "X", "X"},
      {K::Const, "N", "N", "const N: usize"},
      {K::Const, "M", "M", "const M: u8"},
      {K::Const, "K", "K", "const K: bool"},
      {K::Const, "L", "L", "const L: i8"},
  };
  // Stops the test on a wrong count, since the loop runs over the parsed parameters and would
  // otherwise index past the end of `expected`.
  ASSERT_EQ(generics.params.size(), std::size(expected));
  for (size_t i = 0; i < generics.params.size(); ++i) {
    const GenericParam& param = generics.params[i];
    SCOPED_TRACE(expected[i].decl);
    EXPECT_EQ(param.kind, expected[i].kind);
    EXPECT_EQ(param.ident->text, expected[i].ident);
    EXPECT_EQ(text(param.name), printed(expected[i].name));
    EXPECT_EQ(text(param.decl), printed(expected[i].decl));
  }
  // Index 3 is `U`. Its attribute is reachable on its own as well as being part of the
  // declaration's range.
  EXPECT_EQ(generics.params[3].attrs.size(), 1u);
  EXPECT_FALSE(generics.where_clause);
}

TEST(Syntax, WhereClauses) {
  struct Case {
    const char* source;
    std::vector<const char*> predicates;
    // Predicate ranges leave out the separating commas, so this flag is what tells whether the
    // clause ended with one.
    bool trailing_comma;
  };
  // The second source ends in a comma after `<T as Tr>::X:`, a predicate with no bounds, and the
  // brace that follows has to be read as the struct's body. The last source has the keyword and no
  // predicates at all.
  const Case cases[] = {
      {"struct S<T>(T) where T: Clone;", {"T: Clone"}, false},
      {"struct S<'a, 'b, 'c, T> where T: Clone, for<'x> &'x T: IntoIterator, 'a: 'b + 'c, "
       "Vec<T>: Debug, T::Assoc: Into<u8>, <T as Tr>::X:, { x: T }",
       {"T: Clone", "for<'x> &'x T: IntoIterator", "'a: 'b + 'c", "Vec<T>: Debug",
        "T::Assoc: Into<u8>", "<T as Tr>::X:"},
       true},
      {"enum E<T> where T: Fn(u8) -> u8 + 'static { A(T) }", {"T: Fn(u8) -> u8 + 'static"}, false},
      {"union U<T> where T: Copy { a: T }", {"T: Copy"}, false},
      {"struct S<T> where;", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source);
    ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
    const Optional<WhereClause>& clause = p.input.value().generics.where_clause;
    // The clause is present even for a bare `where`, which keeps it distinct from a definition
    // without the keyword.
    ASSERT_TRUE(clause);
    EXPECT_EQ(clause->where_token->text, "where");
    ASSERT_EQ(clause->predicates.size(), c.predicates.size());
    for (size_t i = 0; i < c.predicates.size(); ++i) {
      EXPECT_EQ(text(clause->predicates[i]), printed(c.predicates[i]));
    }
    EXPECT_EQ(clause->trailing_comma, c.trailing_comma);
  }
}

TEST(Syntax, WherePredicateStandAlone) {
  TokenBuffer buffer = make_buffer(lex_ok("Vec<T>: ::core::fmt::Display + ::core::fmt::Debug"));
  ParseStream input(Cursor::begin(buffer));
  Result<TokenRange> predicate = parse_where_predicate(input);
  ASSERT_TRUE(predicate.ok());
  // Nothing may be left over: both bounds joined by `+` belong to the one predicate.
  EXPECT_TRUE(input.is_empty());
}

TEST(Syntax, FieldsAndVisibility) {
  // Parentheses after `pub` restrict the visibility only when they hold `crate`, `self`, `super`
  // or an `in` path. In `pub (crate::A)` they are the field's type, so that field is plain `pub`
  // with a parenthesized type.
  Parsed p = parse(
      "pub(crate) struct S(pub (crate::A), pub(crate) u8, pub(in crate::m) u8, pub(self) u8, "
      "pub(super) u8, pub u8, #[x] u8);");
  ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
  const DeriveInput& input = p.input.value();
  EXPECT_EQ(text(input.vis), "pub (crate)");
  // Each row holds the printed visibility, empty when none is written, and the dump of the type.
  const char* expected[][2] = {
      {"pub", "paren`(crate :: A)`"},
      {"pub (crate)", "u8"},
      {"pub (in crate :: m)", "u8"},
      {"pub (self)", "u8"},
      {"pub (super)", "u8"},
      {"pub", "u8"},
      {"", "u8"},
  };
  ASSERT_EQ(input.fields.fields.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Field& field = input.fields.fields[i];
    EXPECT_EQ(text(field.vis), expected[i][0]) << i;
    EXPECT_EQ(dump(field.ty), expected[i][1]) << i;
    // Fields of a tuple struct have no name, which shows as a null identifier.
    EXPECT_EQ(field.ident, nullptr);
  }
  // A field's range begins at its attributes, not at its visibility or type.
  EXPECT_EQ(text(input.fields.fields.back().range), "# [x] u8");

  Parsed named = parse("struct S { pub a: u8, r#type: Vec<u8>, #[doc = \"c\"] pub(crate) c: T, }");
  ASSERT_TRUE(named.input.ok()) << named.input.error().messages[0].text;
  const Fields& fields = named.input.value().fields;
  EXPECT_EQ(fields.kind, FieldsKind::Named);
  ASSERT_EQ(fields.fields.size(), 3u);
  EXPECT_EQ(fields.fields[0].ident->text, "a");
  // A raw identifier keeps its `r#` in the stored text.
  EXPECT_EQ(fields.fields[1].ident->text, "r#type");
  EXPECT_EQ(fields.fields[2].ident->text, "c");
  EXPECT_EQ(fields.fields[2].attrs.size(), 1u);
  // The comma after the last field is outside its range.
  EXPECT_EQ(text(fields.fields[2].range), printed("#[doc = \"c\"] pub(crate) c: T"));

  for (const char* unit : {"struct S;", "struct S<T> where T: Clone;"}) {
    Parsed u = parse(unit);
    ASSERT_TRUE(u.input.ok()) << unit;
    EXPECT_EQ(u.input.value().fields.kind, FieldsKind::Unit);
  }
  // Empty braces still make a struct with named fields, only with none in it; it is not a unit
  // struct.
  Parsed empty = parse("struct S {}");
  ASSERT_TRUE(empty.input.ok());
  EXPECT_EQ(empty.input.value().fields.kind, FieldsKind::Named);
  EXPECT_TRUE(empty.input.value().fields.fields.empty());
}

TEST(Syntax, VariantsAndDiscriminants) {
  // A discriminant runs to the next comma that is not its own. Those inside `foo::<u8, u16>()`,
  // `Tr<A, B>` and `Wrapper<u8, u8>` belong to generic arguments, although the `<` in `if a < b`
  // and `1 << 2` opens no list.
  Parsed p = parse(
      "enum E { A, B(u8, T), C { x: u8 }, D = 1, E = foo::<u8, u16>(), F = <T as Tr<A, B>>::X, "
      "G = 1 << 2, H = (1, 2).0, I = if a < b { 1 } else { 2 }, J = 0 as Wrapper<u8, u8>, "
      "K = a.f::<X, Y>(c, d) - -<X>::N, #[attr] L = 'a: { 5 }, }");
  ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
  const DeriveInput& input = p.input.value();
  EXPECT_EQ(input.kind, DataKind::Enum);
  struct Expected {
    const char* ident;
    FieldsKind kind;
    size_t fields;
    // Null when the variant has no discriminant.
    const char* discriminant;
  };
  using F = FieldsKind;
  const Expected expected[] = {
      {"A", F::Unit, 0, nullptr},
      {"B", F::Unnamed, 2, nullptr},
      {"C", F::Named, 1, nullptr},
      {"D", F::Unit, 0, "1"},
      {"E", F::Unit, 0, "foo::<u8, u16>()"},
      {"F", F::Unit, 0, "<T as Tr<A, B>>::X"},
      {"G", F::Unit, 0, "1 << 2"},
      {"H", F::Unit, 0, "(1, 2).0"},
      {"I", F::Unit, 0, "if a < b { 1 } else { 2 }"},
      {"J", F::Unit, 0, "0 as Wrapper<u8, u8>"},
      {"K", F::Unit, 0, "a.f::<X, Y>(c, d) - -<X>::N"},
      {"L", F::Unit, 0, "'a: { 5 }"},
  };
  ASSERT_EQ(input.variants.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Variant& v = input.variants[i];
    SCOPED_TRACE(expected[i].ident);
    EXPECT_EQ(v.ident->text, expected[i].ident);
    EXPECT_EQ(v.fields.kind, expected[i].kind);
    EXPECT_EQ(v.fields.fields.size(), expected[i].fields);
    // Presence has to agree before the next line, which would otherwise hand a null expected
    // string to printed.
    ASSERT_EQ(v.discriminant.has_value(), expected[i].discriminant != nullptr);
    if (v.discriminant) EXPECT_EQ(text(*v.discriminant), printed(expected[i].discriminant));
  }
  // A variant's range runs from its attributes through its discriminant and again leaves out the
  // comma.
  EXPECT_EQ(text(input.variants.back().range), printed("#[attr] L = 'a: { 5 }"));
  EXPECT_EQ(text(input.variants[2].range), printed("C { x: u8 }"));

  Parsed empty = parse("enum E {}");
  ASSERT_TRUE(empty.input.ok());
  EXPECT_TRUE(empty.input.value().variants.empty());
}

TEST(Syntax, AttributesAndRanges) {
  Parsed p = parse(
      "#[a] #[b::c(x, y)] #[d = \"e\"] #[f[g]] #[g{h}] #[r#error] #[::k::l] #[doc = "
      "concat!(\"x\")] pub union U { a: u8 }");
  ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
  const DeriveInput& input = p.input.value();
  EXPECT_EQ(input.kind, DataKind::Union);
  // The body of a union is stored as named fields, in the same member a struct uses.
  EXPECT_EQ(input.fields.kind, FieldsKind::Named);
  EXPECT_EQ(input.ident->text, "U");
  using M = Attribute::Meta;
  struct Expected {
    const char* path;
    M meta;
    const char* rest;  // the list group, or the value
  };
  const Expected expected[] = {
      {"a", M::Path, ""},           {"b::c", M::List, "(x , y)"},
      {"d", M::NameValue, "\"e\""}, {"f", M::List, "[g]"},
      {"g", M::List, "{ h }"},      {"r#error", M::Path, ""},
      {"::k::l", M::Path, ""},      {"doc", M::NameValue, "concat ! (\"x\")"},
  };
  ASSERT_EQ(input.attrs.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Attribute& attr = input.attrs[i];
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(dump(attr.path), expected[i].path);
    EXPECT_EQ(attr.meta, expected[i].meta);
    EXPECT_EQ(attr.style, Attribute::Style::Outer);
    EXPECT_TRUE(attr.pound->is_punct('#'));
    EXPECT_EQ(attr.bracket->delimiter, Delimiter::Bracket);
    // The bracket group does not include the pound sign, so it is written in front by hand. The
    // attribute's range must cover both, up to the closing bracket.
    EXPECT_EQ(text(attr.range),
              "# " + str(to_string(attr.bracket, attr.bracket + attr.bracket->len + 1)));
    // Only the list form has a group to read. The group keeps the delimiter it was written with,
    // so `f[g]` is expected as `[g]` and `g{h}` as `{ h }`.
    if (attr.meta == M::List) {
      EXPECT_EQ(to_string(attr.list, attr.list + attr.list->len + 1), expected[i].rest);
    }
    if (attr.meta == M::NameValue) {
      EXPECT_TRUE(attr.eq->is_punct('='));
      // The value may be any expression, not just a literal: for `doc` it is the whole
      // `concat!("x")` call.
      EXPECT_EQ(text(attr.value), expected[i].rest);
    }
  }
  // The whole definition, attributes included.
  EXPECT_EQ(text(input.range),
            str(to_string(lex_ok("#[a] #[b::c(x, y)] #[d = \"e\"] #[f[g]] #[g{h}] "
                                 "#[r#error] #[::k::l] #[doc = concat!(\"x\")] "
                                 "pub union U { a: u8 }"))));

  // Both parsers run on one stream in source order. The inner one takes the two `#!` attributes
  // and stops at `#[outer]`, the outer one takes that and leaves the keyword unread.
  TokenBuffer buffer = make_buffer(lex_ok("#![inner] #![doc = \"x\"] #[outer] struct"));
  ParseStream stream(Cursor::begin(buffer));
  Result<Vec<Attribute>> inner = parse_inner_attributes(stream);
  ASSERT_TRUE(inner.ok());
  ASSERT_EQ(inner.value().size(), 2u);
  EXPECT_EQ(inner.value()[0].style, Attribute::Style::Inner);
  EXPECT_EQ(inner.value()[1].meta, M::NameValue);
  Result<Vec<Attribute>> outer = parse_outer_attributes(stream);
  ASSERT_TRUE(outer.ok());
  EXPECT_EQ(outer.value().size(), 1u);
  EXPECT_TRUE(stream.peek_keyword("struct"));
}

TEST(Syntax, PrefixLeavesWhatFollows) {
  TokenBuffer buffer = make_buffer(lex_ok("struct S(u8); fn f() {}"));
  ParseStream stream(Cursor::begin(buffer));
  Result<DeriveInput> input = parse_derive_input_prefix(stream);
  ASSERT_TRUE(input.ok());
  // The semicolon that ends a tuple struct belongs to the definition, so the stream continues at
  // `fn`.
  EXPECT_EQ(text(input.value().range), "struct S (u8) ;");
  EXPECT_TRUE(stream.peek_keyword("fn"));
}

TEST(Syntax, ExpressionPaths) {
  struct Case {
    const char* source;
    const char* path;  // the dump, qualified self included
    const char* consumed;
  };
  // In an expression, generic arguments need the turbofish, so `a::b<T>` stops after `a::b` and
  // leaves the `<` unread. A leading attribute is consumed and counted in the range but does not
  // show in the dump.
  const Case cases[] = {
      {"crate::fmt_error", "crate::fmt_error", "crate::fmt_error"},
      {"::a::b::<T>::c", "::a::b<T>::c", "::a::b::<T>::c"},
      {"<T as Tr>::f::<u8>", "<T>Tr::f<u8>", "<T as Tr>::f::<u8>"},
      {"<[u8]>::len", "<slice`[u8]`>::len", "<[u8]>::len"},
      {"#[attr] a::b", "a::b", "#[attr] a::b"},
      {"a::b<T>", "a::b", "a::b"},
      {"Self::new", "Self::new", "Self::new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TokenBuffer buffer = make_buffer(lex_ok(c.source));
    ParseStream input(Cursor::begin(buffer));
    Result<ExprPath> path = parse_expr_path(input);
    ASSERT_TRUE(path.ok()) << path.error().messages[0].text;
    const ExprPath& p = path.value();
    EXPECT_EQ((p.qself ? "<" + dump(*p.qself) + ">" : "") + dump(p.path), c.path);
    EXPECT_EQ(text(p.range), printed(c.consumed));
  }

  TokenBuffer buffer = make_buffer(lex_ok("::<A, B<C>>() ::x"));
  ParseStream input(Cursor::begin(buffer));
  // The two `>` that end `B<C>>` have to close two separate lists, leaving the stream at the
  // parentheses.
  ASSERT_TRUE(parse_turbofish(input).ok());
  EXPECT_TRUE(input.peek_group(Delimiter::Parenthesis));
  // Steps over the `()` to reach `::x`, which starts like a turbofish but has no `<` after the
  // colons.
  ASSERT_TRUE(input.parse_token_tree().ok());
  Status not_turbofish = parse_turbofish(input);
  ASSERT_FALSE(not_turbofish.ok());
  EXPECT_EQ(not_turbofish.error().messages[0].text, "expected `<`");
}

// The source with the identifier `HERE` replaced by an invisible group
// holding `inside`, as a macro_rules! fragment arrives.
TokenStream with_invisible(std::string_view source, std::string_view inside) {
  TokenStream written = lex_ok(source);
  TokenStream out;
  // Positions of the groups still open in `out`, innermost last. Groups are opened and closed anew
  // instead of being copied, because the replacement can change how many tokens they hold.
  std::vector<size_t> open;
  for (const Token& t : written.tokens) {
    if (t.kind == Token::Kind::Group) {
      open.push_back(out.open(t.delimiter, t.span, t.group.open));
    } else if (t.kind == Token::Kind::End) {
      out.close(open.back(), t.span);
      open.pop_back();
    } else if (t.is_ident("HERE")) {
      // An empty `inside` still leaves a group behind, only with nothing in it, which is how an
      // empty visibility fragment is imitated.
      out.group(Delimiter::None, Span::base(1000), lex_ok(inside));
    } else {
      out.tokens.push_back(t);
    }
  }
  return out;
}

// `async`, `await`, `dyn` and `try` are names in a 2015 crate, and the
// compiler has parsed the definition before the derive sees it: wherever it
// took one of them for a name, so does the parser. `dyn` before a bound is
// still a trait object. Each case: the definition, its name, the first
// field's or variant's name (or "") and the first field's type.
TEST(Syntax, WordsReservedSince2018AreNamesInADefinition) {
  struct Case {
    const char* source;
    const char* name;
    const char* member;
    const char* dump;
  };
  const Case cases[] = {
      {"struct dyn { async: u8 }", "dyn", "async", "u8"},
      {"struct S { await: try::Code }", "S", "await", "try::Code"},
      {"struct S(a::async::b::await);", "S", "", "a::async::b::await"},
      {"struct S(Box<dyn>);", "S", "", "Box<dyn>"},
      {"struct S(dyn<u8>);", "S", "", "dyn<u8>"},
      {"struct S(<dyn as Trait>::Out);", "S", "", "<dyn>Trait::Out"},
      {"struct S(Box<dyn Error + Send>);", "S", "", "Box<dyn`dyn Error + Send`>"},
      {"struct S(Box<dyn ::core::any::Any>);", "S", "", "Box<dyn`dyn :: core :: any :: Any`>"},
      {"struct S(Box<dyn for<'a> Fn(&'a u8)>);", "S", "", "Box<dyn`dyn for < 'a > Fn (& 'a u8)`>"},
      {"struct S(&'static (dyn 'static + Send));", "S", "", "&'static paren`(dyn 'static + Send)`"},
      {"struct S<async, dyn: ?Sized>(PhantomData<dyn>);", "S", "", "PhantomData<dyn>"},
      {"struct S<T: async + Send>(T);", "S", "", "T"},
      {"struct S<F: async Fn()>(F);", "S", "", "F"},
      {"struct S(pub(in async::m) u8);", "S", "", "u8"},
      {"enum try { dyn(u8), await { async: u8 }, async = 1 }", "try", "dyn", "u8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source);
    ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
    const DeriveInput& input = p.input.value();
    EXPECT_EQ(std_view(input.ident->text), c.name);
    const Fields* fields = &input.fields;
    if (input.kind == DataKind::Enum) {
      EXPECT_EQ(std_view(input.variants[0].ident->text), c.member);
      fields = &input.variants[0].fields;
    } else if (fields->kind == FieldsKind::Named) {
      EXPECT_EQ(std_view(fields->fields[0].ident->text), c.member);
    }
    EXPECT_EQ(dump(fields->fields[0].ty), c.dump);
  }

  // What the derive reads for itself has not passed the compiler: there the
  // words stay reserved, as in every later edition.
  TokenBuffer buffer = make_buffer(lex_ok("async::f"));
  ParseStream input(Cursor::begin(buffer));
  Result<ExprPath> path = parse_expr_path(input);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error().messages[0].text, "expected identifier, found keyword `async`");
}

TEST(Syntax, InvisibleGroups) {
  struct Case {
    const char* source;
    const char* inside;
    const char* dump;  // of the first field's type
  };
  // A group that stands alone as a type stays a group. When the path goes on after it, a path
  // inside is merged, so `T` gives `T::Assoc`, while another type becomes the qualified self, so
  // `[u8]` gives `<slice`[u8]`>::Assoc`. For names, lifetimes, visibilities and attributes the
  // parser looks straight through the group.
  const Case cases[] = {
      {"struct S(HERE);", "Vec<u8>", "group`Vec < u8 >`"},
      {"struct S(HERE::Assoc);", "T", "T::Assoc"},
      {"struct S(HERE::Assoc);", "[u8]", "<slice`[u8]`>::Assoc"},
      {"struct S(HERE<u8>);", "Vec", "Vec<u8>"},
      {"struct S(&HERE);", "T", "&group`T`"},
      {"struct S(Vec<HERE>);", "T", "Vec<group`T`>"},
      {"struct S(HERE u8);", "pub", "u8"},
      {"struct S(HERE u8);", "", "u8"},
      {"struct S { HERE: u8 }", "a", "u8"},
      {"#[HERE] struct S(u8);", "error(\"x\")", "u8"},
      {"struct S(&HERE u8);", "'a", "&'a u8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " with " + c.inside);
    Parsed p = parse_stream(with_invisible(c.source, c.inside));
    ASSERT_TRUE(p.input.ok()) << p.input.error().messages[0].text;
    ASSERT_FALSE(p.input.value().fields.fields.empty());
    EXPECT_EQ(dump(p.input.value().fields.fields[0].ty), c.dump);
  }
}

TEST(Syntax, InvalidInputFailsCleanly) {
  struct Case {
    const char* source;
    const char* message;  // null: any message will do
  };
  // The end of input includes the end of the enclosing group: `struct S(<T>);` runs out at the
  // closing parenthesis, not at the end of the source.
  const Case cases[] = {
      {"", "unexpected end of input, expected one of: `struct`, `enum`, `union`"},
      {"fn f() {}", "expected one of: `struct`, `enum`, `union`"},
      {"struct;", "expected identifier"},
      {"struct type;", "expected identifier, found keyword `type`"},
      {"struct S",
       "unexpected end of input, expected one of: `where`, parentheses, curly braces, `;`"},
      {"struct S(u8)", "unexpected end of input, expected `where` or `;`"},
      {"struct S(u8); extra", "unexpected token"},
      {"struct S(42);",
       "expected one of: `for`, parentheses, `fn`, `unsafe`, `extern`, identifier, `::`, `<`, "
       "`dyn`, square brackets, `*`, `&`, `!`, `impl`, `_`, lifetime"},
      {"struct S { a u8 }", "expected `:`"},
      {"struct S { a: }", nullptr},
      {"struct S { a: u8 b: u8 }", "expected `,`"},
      {"struct S(Vec<u8);", "unexpected end of input, expected `,`"},
      {"struct S(*T);", "expected `const` or `mut`"},
      {"struct S(&mut);", nullptr},
      {"struct S(dyn 'a);", "at least one trait is required for an object type"},
      {"struct S(impl 'a);", "at least one trait must be specified"},
      {"struct S(fn(u8, ..., u16));", "unexpected token"},
      {"struct S(for<'a> dyn Fn(&'a u8));", nullptr},
      {"struct S(<T>);", "unexpected end of input, expected `::`"},
      {"struct S(T::);", nullptr},
      {"struct S([u8;]);", "unexpected end of input, expected expression"},
      {"struct S((u8 u16));", "unexpected token"},
      {"struct S(fn() -> dyn A + B);", nullptr},
      {"struct S<'a: T>(u8);", "expected lifetime"},
      {"struct S<T = >(T);", nullptr},
      {"struct S<const N>(u8);", nullptr},
      {"struct S<42>(u8);", "expected one of: lifetime, identifier, `const`"},
      {"struct S<T>(T) where T Clone;", nullptr},
      {"enum E;", "expected curly braces"},
      {"enum E { A = }", "unexpected end of input, expected expression"},
      {"enum E { A B }", "expected `,`"},
      {"enum E { A = x::<, }", nullptr},
      {"union U;", "expected curly braces"},
      {"union U(u8);", "expected curly braces"},
      {"#[a b] struct S;", "unexpected token"},
      {"#[] struct S;", "unexpected end of input, expected identifier"},
      {"#[a =] struct S;", "unexpected end of input, expected expression"},
      {"#a struct S;", "expected square brackets"},
      {"pub(in) struct S;", nullptr},
      {"pub(in a b) struct S;", "unexpected token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source);
    ASSERT_FALSE(p.input.ok());
    const Error& error = p.input.error();
    // Parsing stops at the first problem, so exactly one message is expected.
    ASSERT_EQ(error.messages.size(), 1u);
    if (c.message != nullptr) EXPECT_EQ(error.messages[0].text, c.message);
  }
}

TEST(Syntax, ErrorsPointAtTheOffendingToken) {
  TokenStream tokens = lex_ok("struct S(*T);");
  // Copied out now because the stream is moved into the parser below.
  Span t_span = tokens.tokens[4].span;  // struct S ( * T
  // Makes sure index 4 really is the `T`, so that a change in how tokens are counted fails here
  // and not as a puzzling span mismatch.
  ASSERT_EQ(tokens.tokens[4].text, "T");
  Parsed p = parse_stream(std::move(tokens));
  ASSERT_FALSE(p.input.ok());
  EXPECT_EQ(p.input.error().messages[0].start, t_span);
}

std::string repeated(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(Syntax, DeepNestingIsRefusedNotOverflowed) {
  const int deep = 5000;
  // Each source repeats one construct, so that every way for a type to contain another is tried by
  // itself. In the one with bounds, the last `>` closes the struct's own parameter list after the
  // 5000 that close `Tr<`.
  const std::string cases[] = {
      "struct S(" + repeated("Box<", deep) + "u8" + repeated(">", deep) + ");",
      "struct S(" + repeated("(", deep) + "u8" + repeated(")", deep) + ");",
      "struct S(" + repeated("&", deep) + "u8);",
      "struct S(" + repeated("[", deep) + "u8" + repeated("]", deep) + ");",
      "struct S(" + repeated("*const ", deep) + "u8);",
      "struct S(" + repeated("fn() -> ", deep) + "u8);",
      "struct S(" + repeated("<", deep) + "T" + repeated(" as A>::B", deep) + ");",
      "struct S<T: " + repeated("Tr<A: ", deep) + "X" + repeated(">", deep) + ">(T);",
      "struct S(" + repeated("dyn Fn(", deep) + "u8" + repeated(")", deep) + ");",
  };
  for (const std::string& source : cases) {
    // Only the start of the source is traced, as the whole runs to tens of thousands of
    // characters.
    SCOPED_TRACE(source.substr(0, 40));
    Parsed p = parse(source);
    ASSERT_FALSE(p.input.ok());
    EXPECT_EQ(p.input.error().messages[0].text, "nesting too deep");
    // The error has to carry the place where parsing gave up, not the call site.
    EXPECT_FALSE(p.input.error().messages[0].start.is_call_site());
  }
  // Realistic depths are fine.
  Parsed ok = parse("struct S(" + repeated("Box<", 100) + "u8" + repeated(">", 100) + ");");
  // A depth of 100 passes and 5000 is refused. Where between them the limit lies is left open
  // here.
  EXPECT_TRUE(ok.input.ok());
}

}  // namespace
}  // namespace zx
