/*
 * Runs Rust type definitions through parsing, validation and the generator, then checks the
 * resulting impls as text and by the span each token carries. expand() is the shared path: it
 * builds the model from source, shows it to a callback, then moves it into the struct or enum
 * generator. The exact-output tables pin the text. The span tests find a token by name and
 * occurrence and read its neighbours at fixed offsets, so a change to the generated text shifts
 * those counts. The helper tests near the end call the generator's building blocks directly,
 * mostly from inside the callback.
 */
#include "expand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "support.h"

namespace zx {
namespace {

// The definition, its model and what the generator wrote; the model and the
// output point into the definition's buffer, so all stay together.
struct Expansion {
  // Destroyed after `out`, since members go in reverse order of declaration, so the buffer
  // outlives the tokens that point into it. Once expand() has run the generator, the struct or
  // enum part of the model has been moved from, and the tests read only the definition's buffer
  // through this pointer.
  std::unique_ptr<Built> built;
  TokenStream out;

  // The span of the first input token with this text.
  Span input_span(std::string_view ident) const {
    // The entries are one flat list in source order, with the contents of groups included, so
    // names inside attributes and field lists are found too. The first match wins: in `struct E {
    // source: io::Error }` that is the field's name, but a name that also occurs in an earlier
    // attribute would be found there.
    for (const Token& t : built->def.buffer.entries) {
      if (t.is_ident(to_str(ident))) return t.span;
    }
    // A function that returns a value can't use the ASSERT macros, which return void, so the
    // failure is recorded and a stand-by span lets the test run on.
    ADD_FAILURE() << "no `" << ident << "` in the input";
    return Span::call_site();
  }
  // The n-th output identifier with this text (from 0).
  const Token& output(std::string_view ident, int n = 0) const {
    for (const Token& t : out.tokens) {
      // The count goes down only on a match, because `&&` evaluates its right side only then. With
      // n = 1 the first match compares 1 with 0 and leaves n at 0; the second compares equal and
      // is returned. With the operands swapped, unrelated tokens would be counted as well.
      if (t.is_ident(to_str(ident)) && n-- == 0) return t;
    }
    ADD_FAILURE() << "no `" << ident << "` in the output";
    return out.tokens.front();
  }
};

// Parses and models `source`, checks that validation accepts it, and runs
// the generator; `inspect` sees the model first, before it is taken over.
template <class Inspect>
std::unique_ptr<Expansion> expand(std::string_view source, Inspect inspect) {
  auto e = std::make_unique<Expansion>();
  e->built = build(source);
  if (!e->built->model) return e;  // the failure to parse is already reported
  Result<ast::Input>& model = *e->built->model;
  if (!model.ok()) {
    ADD_FAILURE() << source << ": " << model.error().messages[0].text;
    return e;
  }
  // Checked with EXPECT, so a definition that validation rejects still reaches the generator and
  // the caller's comparison. The error is read only when the status is not ok, since only then is
  // there one to take.
  Status valid = model.value().validate();
  EXPECT_TRUE(valid.ok()) << source << ": " << (valid.ok() ? "" : valid.error().messages[0].text);
  // Has to run before the generator call below, which moves `struct_` or `enum_` out; a later
  // callback would see a moved-from model. Callers copy spans out or build token streams here.
  inspect(model.value());
  ast::Input& input = model.value();
  if (input.kind == ast::Input::Kind::Struct) {
    // The generator consumes its part of the model, and materialize() turns the result into a
    // token stream that the tests can index and search.
    e->out = materialize(impl_struct(std::move(input.struct_)));
  } else {
    e->out = materialize(impl_enum(std::move(input.enum_)));
  }
  return e;
}

// For tests that look only at the output; the callback does nothing.
std::unique_ptr<Expansion> expand(std::string_view source) {
  return expand(source, [](const ast::Input&) {});
}

// Dereferences the result of as_struct() without a check, so the definition passed to expand() has
// to be a struct.
const ast::Struct& as_struct(const ast::Input& input) {
  return *input.as_struct();
}

// Every generated impl opens with these; spelled once here so the expected
// texts below show only what differs between cases.
constexpr std::string_view IMPL_ATTRS = "#[allow(unused_qualifications)] #[automatically_derived] ";
// Ends at the return type, without the body's brace, because what follows the brace differs: a
// `use` line, a `let`, a `match` or the delegating call.
constexpr std::string_view FMT_SIG =
    "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result";
// Includes the body's opening brace and its `use` line, so an expected text that uses it has to
// supply the matching closing brace after the body.
constexpr std::string_view SOURCE_SIG =
    "fn source(&self) -> ::core::option::Option<&(dyn ::zorvex::__private::Error + 'static)> "
    "{ use ::zorvex::__private::AsDynError as _; ";
// Stops before the brace, because the `use` line for ZorvexProvide appears only where a source is
// asked for its backtrace, and enums put it inside the match arm.
constexpr std::string_view PROVIDE_SIG =
    "fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) ";
// The From impl carries this longer lint list in place of IMPL_ATTRS. The comma before the closing
// parenthesis belongs to the generated text.
constexpr std::string_view FROM_ATTRS =
    "#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, "
    "clippy::needless_lifetimes,)] #[automatically_derived] ";

// Joins the parts without a separator, so each part brings the spaces it needs.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

// Compares the complete output, so an extra or missing impl fails just as a wrong token does. The
// impls come in the order Error, Display, From, the last two only when called for. A message
// without placeholders becomes write_str(), while `{path}` binds the field through as_display() to
// `__display_path` and hands that name to write!.
TEST(ImplStruct, ExactOutput) {
  struct Case {
    std::string_view input;
    std::string expected;
  };
  // The rows show how bounds and values depend on the field. A transparent T needs the Error trait
  // alone, a source T also `'static`. An optional source is unwrapped with `as_ref()?`. A captured
  // backtrace goes through From::from for a plain `Backtrace` but into Some for an optional one.
  // The Self bounds appear in the rows with a type parameter and not in the one with only a
  // lifetime.
  const Case cases[] = {
      {R"(#[error("plain")] struct E;)",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E {} ", IMPL_ATTRS,
            "impl ::core::fmt::Display for E { #[allow(clippy::used_underscore_binding)] ", FMT_SIG,
            " { #[allow(unused_variables, deprecated)] let Self {} = self; "
            "__formatter.write_str(\"plain\") } }"})},
      // No display attribute and not transparent: the error trait only.
      {"struct E { source: io::Error }",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "::core::option::Option::Some(self.source.as_dyn_error()) } }"})},
      {R"(#[error("failed to read {path}")] struct ReadError { path: PathBuf, source: io::Error })",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for ReadError { ", SOURCE_SIG,
            "::core::option::Option::Some(self.source.as_dyn_error()) } } ", IMPL_ATTRS,
            "impl ::core::fmt::Display for ReadError { "
            "#[allow(clippy::used_underscore_binding)] ",
            FMT_SIG,
            " { use ::zorvex::__private::AsDisplay as _; "
            "#[allow(unused_variables, deprecated)] let Self { path, source } = self; "
            "match (path.as_display(),) { (__display_path,) => "
            "::core::write!(__formatter, \"failed to read {__display_path}\") } } }"})},
      {"#[error(transparent)] struct E<T>(T);",
       cat({IMPL_ATTRS,
            "impl<T> ::zorvex::__private::Error for E<T> where T: ::zorvex::__private::Error, "
            "Self: ::core::fmt::Debug + ::core::fmt::Display { ",
            SOURCE_SIG, "::zorvex::__private::Error::source(self.0.as_dyn_error()) } } ",
            IMPL_ATTRS,
            "impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display { "
            "#[allow(clippy::used_underscore_binding)] ",
            FMT_SIG, " { ::core::fmt::Display::fmt(&self.0, __formatter) } }"})},
      {"#[error(transparent)] struct E(Inner);",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "::zorvex::__private::Error::source(self.0.as_dyn_error()) } } ", IMPL_ATTRS,
            "impl ::core::fmt::Display for E { #[allow(clippy::used_underscore_binding)] ", FMT_SIG,
            " { ::core::fmt::Display::fmt(&self.0, __formatter) } }"})},
      // The user's predicate comes first; the From impl gets no inferred bound.
      {R"(#[error("x")] struct E<T>(#[from] T) where T: Clone;)",
       cat({IMPL_ATTRS,
            "impl<T> ::zorvex::__private::Error for E<T> where T: Clone, "
            "T: ::zorvex::__private::Error + 'static, "
            "Self: ::core::fmt::Debug + ::core::fmt::Display { ",
            SOURCE_SIG, "::core::option::Option::Some(self.0.as_dyn_error()) } } ", IMPL_ATTRS,
            "impl<T> ::core::fmt::Display for E<T> where T: Clone { "
            "#[allow(clippy::used_underscore_binding)] ",
            FMT_SIG,
            " { #[allow(unused_variables, deprecated)] let Self (_0) = self; "
            "__formatter.write_str(\"x\") } } ",
            FROM_ATTRS,
            "impl<T> ::core::convert::From<T> for E<T> where T: Clone { "
            "fn from(source: T) -> Self { E { 0: source, } } }"})},
      {R"(#[error("x")] struct E { #[source] cause: Option<Box<dyn std::error::Error + Send>>, backtrace: Backtrace })",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "::core::option::Option::Some(self.cause.as_ref()?.as_dyn_error()) } ", PROVIDE_SIG,
            "{ use ::zorvex::__private::ZorvexProvide as _; "
            "if let ::core::option::Option::Some(source) = &self.cause { "
            "source.zorvex_provide(request); } "
            "request.provide_ref::<::zorvex::__private::Backtrace>(&self.backtrace); } } ",
            IMPL_ATTRS,
            "impl ::core::fmt::Display for E { #[allow(clippy::used_underscore_binding)] ", FMT_SIG,
            " { #[allow(unused_variables, deprecated)] let Self { cause, backtrace } = self; "
            "__formatter.write_str(\"x\") } }"})},
      {R"(#[error("x")] struct E { #[from] source: Inner, backtrace: Backtrace })",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "::core::option::Option::Some(self.source.as_dyn_error()) } ", PROVIDE_SIG,
            "{ use ::zorvex::__private::ZorvexProvide as _; self.source.zorvex_provide(request); "
            "request.provide_ref::<::zorvex::__private::Backtrace>(&self.backtrace); } } ",
            IMPL_ATTRS,
            "impl ::core::fmt::Display for E { #[allow(clippy::used_underscore_binding)] ", FMT_SIG,
            " { #[allow(unused_variables, deprecated)] let Self { source, backtrace } = self; "
            "__formatter.write_str(\"x\") } } ",
            FROM_ATTRS,
            "impl ::core::convert::From<Inner> for E { fn from(source: Inner) -> Self { E { "
            "source: source, backtrace: "
            "::core::convert::From::from(::zorvex::__private::Backtrace::capture()), } } }"})},
      // The source is its own backtrace field: it is asked, and nothing else.
      {"struct E { #[source] #[backtrace] inner: Inner }",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "::core::option::Option::Some(self.inner.as_dyn_error()) } ", PROVIDE_SIG,
            "{ use ::zorvex::__private::ZorvexProvide as _; self.inner.zorvex_provide(request); "
            "} }"})},
      // A backtrace and no source: no `use` line. A Option<E> from-field
      // converts from E.
      {"struct E { #[backtrace] trace: Option<Backtrace> }",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", PROVIDE_SIG,
            "{ if let ::core::option::Option::Some(backtrace) = &self.trace { "
            "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace); } } }"})},
      {"struct E(#[from] Option<Inner>, #[backtrace] Option<Backtrace>);",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "::core::option::Option::Some(self.0.as_ref()?.as_dyn_error()) } ", PROVIDE_SIG,
            "{ use ::zorvex::__private::ZorvexProvide as _; "
            "if let ::core::option::Option::Some(source) = &self.0 { "
            "source.zorvex_provide(request); } "
            "if let ::core::option::Option::Some(backtrace) = &self.1 { "
            "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace); } } } ",
            FROM_ATTRS,
            "impl ::core::convert::From<Inner> for E { fn from(source: Inner) -> Self { E { "
            "0: ::core::option::Option::Some(source), "
            "1: ::core::option::Option::Some(::zorvex::__private::Backtrace::capture()), } } }"})},
      // Generic only over a lifetime: no Self bounds.
      {R"(#[error("{name}")] struct E<'a> { name: &'a str })",
       cat({IMPL_ATTRS, "impl<'a> ::zorvex::__private::Error for E<'a> {} ", IMPL_ATTRS,
            "impl<'a> ::core::fmt::Display for E<'a> { "
            "#[allow(clippy::used_underscore_binding)] ",
            FMT_SIG,
            " { use ::zorvex::__private::AsDisplay as _; "
            "#[allow(unused_variables, deprecated)] let Self { name } = self; "
            "match (name.as_display(),) { (__display_name,) => "
            "::core::write!(__formatter, \"{__display_name}\") } } }"})},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the streamed definition tells which
  // row failed.
  for (const Case& c : cases) {
    auto e = expand(c.input);
    EXPECT_EQ(render(e->out), text(c.expected)) << c.input;
  }
}

// Rust reports an error at the spans of the tokens involved, so a problem with the generated
// as_dyn_error() call shows up at the field or attribute that gave rise to it.
TEST(ImplStruct, SourceSpans) {
  // A field named `source`: the call points at the field's name.
  auto named = expand("struct E { source: io::Error }");
  Span field = named->input_span("source");
  EXPECT_EQ(named->output("as_dyn_error").span, field);
  EXPECT_EQ(named->output("self").span, Span::call_site());  // `&self` of the signature
  EXPECT_EQ(named->output("self", 1).span, field);
  // Every token of `self.source.as_dyn_error()`, the dots and the empty
  // parentheses too, is at the field's name.
  const Token* call = &named->output("self", 1);
  // The chain lies flat from `self`: `self` 0, `.` 1, `source` 2, `.` 3, `as_dyn_error` 4, the
  // parentheses 5 and their closing token 6. The shape is asserted first because the checks below
  // index by these offsets.
  ASSERT_TRUE(call[1].is_punct('.') && call[3].is_punct('.') && call[5].is_group());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(call[i].span, field) << "token " << i;
  EXPECT_EQ(call[5].group.open, field);
  // A group's `len` counts the tokens after its opening one, the closing token included. An empty
  // pair therefore has len 1, and its closing token is at 5 + 1 = 6.
  EXPECT_EQ(call[5 + call[5].len].span, field);
  EXPECT_EQ(call[5].len, 1u);

  // `#[source]` on an optional field: `.as_ref()?` at the member, the rest at
  // the attribute.
  Span marker;
  // The attribute's span is copied out in the callback, because the model has been handed to the
  // generator by the time expand() returns.
  auto option = expand("struct E { #[source] cause: Option<Inner> }", [&](const ast::Input& in) {
    marker = as_struct(in).fields[0].attrs.source->span;
  });
  EXPECT_EQ(option->output("self", 1).span, marker);
  EXPECT_EQ(option->output("as_dyn_error").span, marker);
  EXPECT_EQ(option->output("as_ref").span, option->input_span("cause"));
  // The wrapper around the chain is the generator's own and stays at the call site.
  EXPECT_EQ(option->output("Some").span, Span::call_site());
}

// A span has two parts here: the location where an error is shown and the place from which a name
// is resolved. located_at(keyword, call_site()) takes the first from the user's keyword and the
// second from the derive call, so a generated path resolves as generated code while complaints
// about it point at what the user wrote.
TEST(ImplStruct, TransparentAndFromSpans) {
  auto transparent = expand("#[error(transparent)] struct E(Inner);");
  Span keyword = transparent->input_span("transparent");
  EXPECT_EQ(transparent->output("as_dyn_error").span, keyword);
  EXPECT_EQ(transparent->output("self", 1).span, keyword);
  // The delegating call's path, its leading `::` included, is located at the
  // keyword but resolves at the call site.
  const Token& delegate = transparent->output("zorvex", 3);
  EXPECT_TRUE((&delegate)[-1].is_punct(':'));
  // Each `::` is two tokens. The path runs from the leading colons at -2 and -1 over `zorvex` 0,
  // `__private` 3 and `Error` 6 to `source` 9, with the parentheses at 10.
  for (int i = -2; i <= 9; ++i) {
    EXPECT_EQ((&delegate)[i].span, located_at(keyword, Span::call_site())) << "token " << i;
  }
  EXPECT_TRUE((&delegate)[9].is_ident("source"));
  EXPECT_EQ((&delegate)[10].span, keyword);                             // its parentheses
  EXPECT_EQ(transparent->output("zorvex", 2).span, Span::call_site());  // the `use` line

  Span marker;
  auto from =
      expand(R"(#[error("x")] struct E { #[from] source: Inner })",
             [&](const ast::Input& in) { marker = as_struct(in).fields[0].attrs.from->span; });
  // Index 2 means the third impl, From, after Error and Display. The message in the definition
  // matters for these counts: without it there would be no Display impl and From would be at index
  // 1.
  EXPECT_EQ(from->output("automatically_derived", 2).span, marker);
  EXPECT_EQ(from->output("impl", 2).span, marker);
  // `::core::convert::From`, the trait's path alone, resolves at the call site.
  const Token& trait = from->output("From");
  // Counting back from `From`, `convert` is at -3, `core` at -6 and the leading colons at -7 and
  // -8. The neighbours at -9 and 1 lie outside the path and keep the plain marker span.
  EXPECT_TRUE((&trait)[-8].is_punct(':'));
  for (int i = -8; i <= 0; ++i) {
    EXPECT_EQ((&trait)[i].span, located_at(marker, Span::call_site())) << "token " << i;
  }
  EXPECT_EQ((&trait)[-9].span, marker);  // `impl`
  EXPECT_EQ((&trait)[1].span, marker);   // `<`
  EXPECT_EQ(from->output("for", 2).span, marker);
  EXPECT_EQ(from->output("deprecated").span, Span::call_site());
  // Functions 0, 1 and 2 are source(), fmt() and from().
  EXPECT_EQ(from->output("fn", 2).span, Span::call_site());
  // The parameter `source`, and the value that uses it, carry the marker.
  const Token& param = from->output("from");
  EXPECT_EQ((&param)[2].text, "source");
  EXPECT_EQ((&param)[2].span, marker);

  // The type is named where the user wrote it but resolves at the call site.
  EXPECT_EQ(from->output("E").span, located_at(from->input_span("E"), Span::call_site()));
}

TEST(ImplStruct, ProvideSpans) {
  // `if let ::core::option::Option::Some(source) = &self.source { ... }` is at
  // the member; its path alone resolves at the call site.
  auto e = expand(R"(#[error("a")] struct E { source: Option<Inner>, backtrace: Backtrace })");
  Span member = e->input_span("source");
  // Occurrence 0 of `Some` wraps the value that source() returns, so index 1 is the one in
  // provide().
  const Token& some = e->output("Some", 1);  // in the `if let`
  // The path `::core::option::Option::Some` has four names and eight single colons, 12 tokens, so
  // it starts at -11 and `let` is just before it at -12.
  EXPECT_TRUE((&some)[-12].is_ident("let"));
  EXPECT_EQ((&some)[-12].span, member);
  for (int i = -11; i <= 0; ++i) {
    EXPECT_EQ((&some)[i].span, located_at(member, Span::call_site())) << "token " << i;
  }
  EXPECT_EQ((&some)[2].text, "source");  // the binding and its use stay together
  EXPECT_EQ((&some)[2].span, member);
  EXPECT_EQ(e->output("zorvex_provide").span, member);
}

// Ends before the matched value, which differs: an enum without variants matches on `*self`,
// because Rust accepts a match with no arms on an empty enum but not on a reference to one. The
// lint for underscore bindings sits on the match here, while the struct form puts it on fmt().
constexpr std::string_view ENUM_DISPLAY_MATCH =
    "#[allow(unused_variables, deprecated, clippy::used_underscore_binding)] match ";

// Once one variant has a source, source() gets an arm for each variant, and provide() does the
// same once one has a backtrace. Variants with nothing to offer yield None or an empty block,
// which keeps the match exhaustive. When no variant has one, the method is left out.
TEST(ImplEnum, ExactOutput) {
  struct Case {
    std::string_view input;
    std::string expected;
  };
  // Patterns rename the field to a fixed name, as in `{cause: source, ..}` or `{0: source, ..}`,
  // so the arm's call reads the same whatever the field is called. In variant C the marked
  // backtrace is provided and the source is not asked, unlike the struct table's tuple row, where
  // a source beside a marked backtrace is asked first.
  const Case cases[] = {
      {"enum E {}", cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E {} ", IMPL_ATTRS,
                         "impl ::core::fmt::Display for E { ", FMT_SIG, " { ", ENUM_DISPLAY_MATCH,
                         "*self {} } }"})},
      // Nothing to find but a type parameter: only the Self bounds.
      {R"(enum E<T> { #[error("a")] A(T), #[error("b")] B })",
       cat({IMPL_ATTRS,
            "impl<T> ::zorvex::__private::Error for E<T> "
            "where Self: ::core::fmt::Debug + ::core::fmt::Display {} ",
            IMPL_ATTRS, "impl<T> ::core::fmt::Display for E<T> { ", FMT_SIG, " { ",
            ENUM_DISPLAY_MATCH,
            "self { E::A(_0) => __formatter.write_str(\"a\"), "
            "E::B {} => __formatter.write_str(\"b\"), } } }"})},
      // Source arms for transparent, optional source and nothing; display
      // arms for a message, a fmt function and the inherited message.
      {R"(#[error("default")] enum E<T> {
            #[error(transparent)] Io(io::Error),
            #[error("wrapped")] Wrapped { #[source] cause: Option<T> },
            #[error(fmt = path::to::f)] Custom { a: u8, b: T },
            #[error(fmt = g)] Bare,
            Unit,
          })",
       cat({IMPL_ATTRS,
            "impl<T> ::zorvex::__private::Error for E<T> "
            "where T: ::zorvex::__private::Error + 'static, "
            "Self: ::core::fmt::Debug + ::core::fmt::Display { ",
            SOURCE_SIG,
            "#[allow(deprecated)] match self { "
            "E::Io {0: transparent} => "
            "::zorvex::__private::Error::source(transparent.as_dyn_error()), "
            "E::Wrapped {cause: source, ..} => "
            "::core::option::Option::Some(source.as_ref()?.as_dyn_error()), "
            "E::Custom {..} => ::core::option::Option::None, "
            "E::Bare {..} => ::core::option::Option::None, "
            "E::Unit {..} => ::core::option::Option::None, } } } ",
            IMPL_ATTRS, "impl<T> ::core::fmt::Display for E<T> { ", FMT_SIG, " { ",
            ENUM_DISPLAY_MATCH,
            "self { E::Io(_0) => ::core::fmt::Display::fmt(_0, __formatter), "
            "E::Wrapped { cause } => __formatter.write_str(\"wrapped\"), "
            "E::Custom { a, b } => path::to::f(a, b, __formatter), "
            "E::Bare {} => g(__formatter), "
            "E::Unit {} => __formatter.write_str(\"default\"), } } }"})},
      // Provide arms: A (backtrace by type), B (one field, both roles),
      // C (a marked backtrace beside a source), D (none), and a From impl
      // that captures a backtrace.
      {R"(enum E {
            #[error("a")] A { source: Inner, backtrace: Backtrace },
            #[error("b")] B { #[source] #[backtrace] inner: Inner },
            #[error("c")] C { #[source] cause: Inner, #[backtrace] trace: Option<Backtrace> },
            #[error("d")] D,
            #[error("f")] F(#[from] Option<Inner>, Backtrace),
          })",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "#[allow(deprecated)] match self { "
            "E::A {source: source, ..} => ::core::option::Option::Some(source.as_dyn_error()), "
            "E::B {inner: source, ..} => ::core::option::Option::Some(source.as_dyn_error()), "
            "E::C {cause: source, ..} => ::core::option::Option::Some(source.as_dyn_error()), "
            "E::D {..} => ::core::option::Option::None, "
            "E::F {0: source, ..} => "
            "::core::option::Option::Some(source.as_ref()?.as_dyn_error()), } } ",
            PROVIDE_SIG,
            "{ #[allow(deprecated)] match self { "
            "E::A {backtrace: backtrace, source: source, ..} => { "
            "use ::zorvex::__private::ZorvexProvide as _; source.zorvex_provide(request); "
            "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace); } "
            "E::B {inner: source, ..} => { use ::zorvex::__private::ZorvexProvide as _; "
            "source.zorvex_provide(request); } "
            "E::C {trace: backtrace, ..} => { "
            "if let ::core::option::Option::Some(backtrace) = backtrace { "
            "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace); } } "
            "E::D {..} => {} "
            "E::F {1: backtrace, 0: source, ..} => { "
            "use ::zorvex::__private::ZorvexProvide as _; "
            "if let ::core::option::Option::Some(source) = source { "
            "source.zorvex_provide(request); } "
            "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace); } } } } ",
            IMPL_ATTRS, "impl ::core::fmt::Display for E { ", FMT_SIG, " { ", ENUM_DISPLAY_MATCH,
            "self { E::A { source, backtrace } => __formatter.write_str(\"a\"), "
            "E::B { inner } => __formatter.write_str(\"b\"), "
            "E::C { cause, trace } => __formatter.write_str(\"c\"), "
            "E::D {} => __formatter.write_str(\"d\"), "
            "E::F(_0, _1) => __formatter.write_str(\"f\"), } } } ",
            FROM_ATTRS,
            "impl ::core::convert::From<Inner> for E { fn from(source: Inner) -> Self { E::F { "
            "0: ::core::option::Option::Some(source), "
            "1: ::core::convert::From::from(::zorvex::__private::Backtrace::capture()), } } }"})},
      // A field that is both the From field and the backtrace gets no capture.
      {"enum E { #[error(\"x\")] A { #[from] #[backtrace] source: Inner } }",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "#[allow(deprecated)] match self { "
            "E::A {source: source, ..} => ::core::option::Option::Some(source.as_dyn_error()), "
            "} } ",
            PROVIDE_SIG,
            "{ #[allow(deprecated)] match self { E::A {source: source, ..} => { "
            "use ::zorvex::__private::ZorvexProvide as _; source.zorvex_provide(request); } } } } ",
            IMPL_ATTRS, "impl ::core::fmt::Display for E { ", FMT_SIG, " { ", ENUM_DISPLAY_MATCH,
            "self { E::A { source } => __formatter.write_str(\"x\"), } } } ", FROM_ATTRS,
            "impl ::core::convert::From<Inner> for E { fn from(source: Inner) -> Self { "
            "E::A { source: source, } } }"})},
      // Some variants transparent, none with a message: no Display impl.
      {"enum E { #[error(transparent)] A(Inner), B(Inner) }",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E { ", SOURCE_SIG,
            "#[allow(deprecated)] match self { "
            "E::A {0: transparent} => "
            "::zorvex::__private::Error::source(transparent.as_dyn_error()), "
            "E::B {..} => ::core::option::Option::None, } } }"})},
      // A message that formats the value itself is wrapped in a block.
      {R"(enum E { #[error("{self}")] A })",
       cat({IMPL_ATTRS, "impl ::zorvex::__private::Error for E {} ", IMPL_ATTRS,
            "impl ::core::fmt::Display for E { ", FMT_SIG,
            " { use ::zorvex::__private::AsDisplay as _; ", ENUM_DISPLAY_MATCH,
            "self { E::A {} => { #[warn(unconditional_recursion)] fn _fmt() { _fmt() } "
            "::core::write!(__formatter, \"{self}\") }, } } }"})},
  };
  for (const Case& c : cases) {
    auto e = expand(c.input);
    EXPECT_EQ(render(e->out), text(c.expected)) << c.input;
  }
}

// The Display impl's header from its trait path up to its body, as text.
std::string display_header(const TokenStream& out) {
  // The path `::core::fmt::` puts eight tokens before `Display`, so starting at 8 keeps `i - 8`
  // from wrapping below zero. The condition on `i + 1` keeps the look at the next token in range
  // and ends the loop at once for an empty stream.
  for (size_t i = 8; i + 1 < out.size(); ++i) {
    // A bound such as `T: ::core::fmt::Display` is followed by a comma or the body, so the `for`
    // picks out the impl header.
    if (out.tokens[i].is_ident("Display") && out.tokens[i + 1].is_ident("for")) {
      // Angle brackets are plain punctuation and not groups, so the scan passes over `<T, U>` and
      // the where clause and stops at the brace that opens the body.
      size_t end = i;
      while (end < out.size() && !out.tokens[end].is_group()) ++end;
      TokenStream header;
      // The range is half-open: it starts at the leading `::` and leaves out the body's brace.
      header.append(out.tokens.data() + i - 8, out.tokens.data() + end);
      return render(std::move(header));
    }
  }
  // Returned as text, so the caller's comparison fails with a readable value.
  return "no Display impl";
}

// In the first case `{0}` asks Display of T, `{1:?}` asks Debug of U, and transparent B then adds
// Display, which gives U `Debug + Display` in that order. A transparent field needs no `'static`,
// a `#[source]` field does. In the second case T precedes S although S is declared first, because
// the order follows the fields: A holds T and B holds S.
TEST(ImplEnum, BoundsFollowVariantAndFieldOrder) {
  struct Case {
    std::string_view input;
    std::string_view error_where;
    std::string_view display_header;
  };
  const Case cases[] = {
      {R"(enum E<T, U> { #[error("{0} {1:?}")] A(T, U), #[error(transparent)] B(U) })",
       "where U: ::zorvex::__private::Error, Self: ::core::fmt::Debug + ::core::fmt::Display",
       "::core::fmt::Display for E<T, U> "
       "where T: ::core::fmt::Display, U: ::core::fmt::Debug + ::core::fmt::Display"},
      // Fields of concrete types add nothing; the first source comes first.
      {R"(enum E<S, T> where S: Clone {
            #[error("{code}")] A { code: u8, #[source] cause: T },
            #[error("b")] B(#[source] S),
          })",
       "where S: Clone, T: ::zorvex::__private::Error + 'static, "
       "S: ::zorvex::__private::Error + 'static, "
       "Self: ::core::fmt::Debug + ::core::fmt::Display",
       "::core::fmt::Display for E<S, T> where S: Clone"},
  };
  for (const Case& c : cases) {
    auto e = expand(c.input);
    std::string out = render(e->out);
    std::string header = text(c.error_where);
    // The Error impl's clause is searched for anywhere in the output, while the Display header is
    // compared whole, so there a surplus bound fails too.
    EXPECT_NE(out.find(header), std::string::npos) << c.input << "\n" << out;
    EXPECT_EQ(display_header(e->out), text(c.display_header)) << c.input;
  }
}

TEST(ImplEnum, ArmSpans) {
  Span transparent_span;
  Span from_span;
  auto e = expand(
      R"(enum E { #[error(transparent)] A(Inner), #[error("b")] B { #[from] cause: Option<Inner> } })",
      [&](const ast::Input& in) {
        const auto& en = *in.as_enum();
        transparent_span = en.variants[0].attrs.transparent->span;
        from_span = en.variants[1].fields[0].attrs.from->span;
      });
  // The pattern's `transparent` is generated; the call is at the user's keyword.
  EXPECT_EQ(e->output("transparent").span, Span::call_site());
  // Index 1 is the value the call is made on; index 0 is the name the pattern binds.
  EXPECT_EQ(e->output("transparent", 1).span, transparent_span);
  // `::zorvex::__private::Error::source(` is there too, but resolves at the call site.
  EXPECT_EQ(e->output("source", 1).span, located_at(transparent_span, Span::call_site()));
  EXPECT_EQ(e->output("zorvex", 3).span, located_at(transparent_span, Span::call_site()));
  // The variant name is the user's own token.
  EXPECT_EQ(e->output("A").span, e->input_span("A"));
  // `source` of the pattern is generated, `.as_ref()?` is at the member, the
  // call at the source span (here the #[from] marker).
  EXPECT_EQ(e->output("source", 2).span, Span::call_site());
  // The occurrences of `source` are the method's name 0, the delegating call 1, B's pattern 2 and
  // the use in B's arm 3. Pattern and use are both at the call site, so they resolve to the same
  // variable.
  EXPECT_EQ(e->output("source", 3).span, Span::call_site());
  EXPECT_EQ(e->output("as_ref").span, e->input_span("cause"));
  // Arm A contains the first as_dyn_error(), so index 1 belongs to B.
  EXPECT_EQ(e->output("as_dyn_error", 1).span, from_span);
}

TEST(ImplEnum, ProvideSpans) {
  auto e = expand(R"(enum E { #[error("a")] A { source: Option<Inner>, backtrace: Backtrace } })");
  Span member = e->input_span("source");
  // In `if let Some(source) = source { source.zorvex_provide(request); }`
  // only the arm's binding and `request` stay at the call site.
  const Token& zorvex_provide = e->output("zorvex_provide");
  EXPECT_EQ(zorvex_provide.span, member);
  EXPECT_EQ(e->output("if").span, member);
  // The receiver is two tokens back, past the dot, and the argument two ahead, past the opening
  // parenthesis.
  const Token* t = &zorvex_provide;
  EXPECT_EQ(t[-2].text, "source");
  EXPECT_EQ(t[-2].span, member);
  EXPECT_TRUE(t[2].is_ident("request"));
  EXPECT_EQ(t[2].span, Span::call_site());
  // The pattern's path resolves at the call site, its `::` included.
  const Token& some = e->output("Some", 1);  // in the `if let`
  for (int i = -11; i <= 0; ++i) {
    EXPECT_EQ((&some)[i].span, located_at(member, Span::call_site())) << "token " << i;
  }
  EXPECT_TRUE((&some)[-12].is_ident("let"));
  EXPECT_EQ((&some)[-12].span, member);
  EXPECT_EQ((&some)[1].span, member);    // the parentheses
  EXPECT_EQ((&some)[2].text, "source");  // the `if let` binding
  EXPECT_EQ((&some)[2].span, member);
  EXPECT_EQ((&some)[5].text, "source");  // after `( source ) =`
  // This names the variable that the arm's pattern bound at the call site, so it carries the same
  // span as that binding, whereas the `source` inside the parentheses is a new one.
  EXPECT_EQ((&some)[5].span, Span::call_site());
}

// Unit, braced and tuple definitions without fields all give `{}`, since Rust accepts `Self {}`
// for each of them. Tuple fields have no names and are bound as `_0`, `_1` and so on. The `r#`
// prefix stays where the name is a keyword, as in `r#type`, and goes where it is not needed, as in
// `source`.
TEST(ExpansionHelpers, FieldsPattern) {
  struct Case {
    std::string_view input;
    std::string_view pattern;
  };
  const Case cases[] = {
      {"struct E;", "{}"},
      {"struct E {}", "{}"},
      {"struct E();", "{}"},
      {"struct E { a: u8, b: u8 }", "{ a, b }"},
      {"struct E { r#type: u8, r#source: u8 }", "{ r#type, source }"},
      {"struct E(u8, u8, u8);", "(_0, _1, _2)"},
  };
  for (const Case& c : cases) {
    TokenStream pattern;
    expand(c.input, [&](const ast::Input& in) { pattern = fields_pat(as_struct(in).fields); });
    EXPECT_EQ(render(pattern), text(c.pattern)) << c.input;
    ASSERT_FALSE(pattern.empty());
    // `len` counts the tokens after the opening one, so len + 1 equals the size only when the
    // first group spans the whole stream. For `{ a, b }` that is 4 + 1 = 5, for `{}` it is 1 + 1 =
    // 2.
    EXPECT_EQ(pattern.tokens.front().len + 1, pattern.size()) << c.input << ": one group";
  }
}

// An optional from-field wraps the parameter in Some, which lets the conversion start from the
// inner type. The backtrace depends on its type in the same way: From::from around capture() for a
// plain `Backtrace`, Some for an Option, even one written with a longer path.
TEST(ExpansionHelpers, FromInitializer) {
  struct Case {
    std::string_view input;
    std::string_view initializer;
  };
  const Case cases[] = {
      {"struct E(#[from] Option<Inner>, Backtrace);",
       "{ 0: ::core::option::Option::Some(source), "
       "1: ::core::convert::From::from(::zorvex::__private::Backtrace::capture()), }"},
      {"struct E { #[from] cause: Inner }", "{ cause: source, }"},
      {"struct E { #[from] cause: Inner, #[backtrace] trace: std::option::Option<Backtrace> }",
       "{ cause: source, trace: "
       "::core::option::Option::Some(::zorvex::__private::Backtrace::capture()), }"},
  };
  for (const Case& c : cases) {
    TokenStream init;
    expand(c.input, [&](const ast::Input& in) {
      const ast::Struct& s = as_struct(in);
      // Built by hand with a span of its own, so the check below can tell this token from a
      // `source` that the helper made itself.
      Token source;
      source.kind = Token::Kind::Ident;
      source.text = "source";
      source.span = Span::base(77);
      // Picked by position and not by type or attribute, so the rows put the backtrace second.
      // With a single field there is none and null is passed.
      const ast::Field* bt = s.fields.size() > 1 ? &s.fields[1] : nullptr;
      init = from_initializer(*s.from_field(), bt, source);
    });
    EXPECT_EQ(render(init), text(c.initializer)) << c.input;
    bool found = false;
    for (const Token& t : init.tokens) {
      // Assigned anew at each match, so the last `source` decides. The expected initializers
      // contain the name once each, and without a match `found` stays false.
      if (t.is_ident("source")) found = t.span == Span::base(77);
    }
    EXPECT_TRUE(found) << c.input << ": the parameter keeps its own span";
  }
}

// A type counts as optional when the last segment of its path is `Option` with exactly one
// argument in angle brackets and that argument is a type. What precedes the segment doesn't
// matter, so `my::Option<T>` counts. One layer is taken off: `Option<Option<T>>` gives
// `Option<T>`. An Option behind a reference, a Box or parentheses is not looked for, and names
// compare as written, so `r#Option` and `option` don't match.
TEST(ExpansionHelpers, OptionTypes) {
  struct Case {
    std::string_view ty;
    bool is_option;
    std::string_view unoptional;
  };
  const Case cases[] = {
      {"Option<T>", true, "T"},
      {"std::option::Option<T>", true, "T"},
      {"::core::option::Option<T>", true, "T"},
      {"my::Option<T>", true, "T"},
      {"<X as Y>::Option<T>", true, "T"},
      {"Option<T,>", true, "T"},
      {"Option<Option<T>>", true, "Option<T>"},
      {"Option<Box<dyn Trait>>", true, "Box<dyn Trait>"},
      {"Option<&'a T>", true, "&'a T"},
      {"&Option<T>", false, "&Option<T>"},
      {"Box<Option<T>>", false, "Box<Option<T>>"},
      {"Option", false, "Option"},
      {"Option<>", false, "Option<>"},
      {"Option<'a>", false, "Option<'a>"},
      {"Option<T, U>", false, "Option<T, U>"},
      {"Option<Item = T>", false, "Option<Item = T>"},
      {"Option<{ 3 }>", false, "Option<{ 3 }>"},
      {"Option(T)", false, "Option(T)"},
      {"r#Option<T>", false, "r#Option<T>"},
      {"option<T>", false, "option<T>"},
      {"(Option<T>)", false, "(Option<T>)"},
      {"io::Error", false, "io::Error"},
  };
  for (const Case& c : cases) {
    std::string source = "struct E { f: " + std::string(c.ty) + " }";
    bool is_option = false;
    TokenStream unoptional;
    expand(source, [&](const ast::Input& in) {
      const Type& ty = *as_struct(in).fields[0].ty;
      is_option = type_is_option(ty);
      // The two queries have to agree: the parameter is null exactly when the type is not
      // optional.
      EXPECT_EQ(type_parameter_of_option(ty) != nullptr, is_option);
      unoptional = unoptional_type(ty);
    });
    EXPECT_EQ(is_option, c.is_option) << c.ty;
    EXPECT_EQ(render(unoptional), text(c.unoptional)) << c.ty;
    ASSERT_FALSE(unoptional.empty());
    // The result is made of the user's own tokens, with or without a layer removed, so an error in
    // the type can be shown where it was written.
    EXPECT_FALSE(unoptional.tokens.front().span.is_call_site()) << c.ty << ": the type's own spans";
  }
}

TEST(ExpansionHelpers, UseAsDisplayAndCallSiteIdent) {
  // An empty optional means that no import is written. When there is one, `as _` brings the
  // trait's methods into scope without adding a name that could clash with the user's.
  EXPECT_FALSE(use_as_display(false).has_value());
  ASSERT_TRUE(use_as_display(true).has_value());
  EXPECT_EQ(render(*use_as_display(true)), text("use ::zorvex::__private::AsDisplay as _;"));

  Token raw;
  raw.kind = Token::Kind::Ident;
  raw.text = "r#Type";
  raw.span = Span::base(12);
  // The copy keeps the text, `r#` prefix included, and the location 12. Only the resolution is
  // replaced, by that of the call site, which reads as 0 below.
  Token copy = call_site_ident(raw);
  EXPECT_EQ(copy.text, "r#Type");
  EXPECT_EQ(copy.span, located_at(Span::base(12), Span::call_site()));
  EXPECT_EQ(copy.span.location(), 12u);
  EXPECT_EQ(copy.span.resolution(), 0u);
}

}  // namespace
}  // namespace zx
