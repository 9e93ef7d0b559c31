// The code derived for a struct: the error-trait impl, the Display impl
// when the struct says how to display itself, and the From impl of its
// `#[from]` field. The steps run in a fixed order because the error bounds
// are collected along the way and their order is the order of the output.
// Validation has already ruled out every case these templates cannot take.
#include "expand.h"
#include "generics.h"
#include "optional.h"
#include "prop.h"
#include "quote.h"

namespace zx {

namespace {

TokenStream error_trait_bound() {
  static const Template kErrorTraitBound("::zorvex::__private::Error");
  return quote(Span::call_site(), kErrorTraitBound);
}

// Gives the expression that `source()` returns, or nullopt when the struct has no source. It also
// adds to `error_bounds`, so it must run before `error_trait_impl` turns those bounds into the
// where clause.
Optional<TokenStream> source_body(const ast::Struct& input, InferredBounds& error_bounds) {
  if (input.attrs.transparent) {
    const ast::Field& only = input.fields.front();
    // A bound is needed just where the field's type depends on a type parameter: a field of type
    // `T` adds `T: Error` to the impl.
    if (only.uses_type_param) error_bounds.insert(type_tokens(only), error_trait_bound());
    TokenStream member = member_tokens(only.member);
    const Span span = input.attrs.transparent->span;
    static const Template kErrorSource("::zorvex::__private::Error::source");
    TokenStream error_source = absolute_path(span, kErrorSource);
    // The call goes to the inner error's own `source()`, so a transparent struct adds no link of
    // its own to the chain of sources.
    static const Template kSourceBody("$error_source(self.$member.as_dyn_error())");
    return quote(span, kSourceBody,
                 {{"error_source", zx::move(error_source)}, {"member", zx::move(member)}});
  }
  const ast::Field* source = input.source_field();
  if (source == nullptr) return nullopt;
  if (source->uses_type_param) {
    static const Template kSourceBody2("::zorvex::__private::Error + 'static");
    // `source()` hands out a `dyn Error + 'static`, hence the extra lifetime bound. It falls on
    // the type inside an `Option`: for a field of type `Option<E>` the bound is on `E`, not on the
    // option.
    error_bounds.insert(unoptional_type(*source->ty), quote(Span::call_site(), kSourceBody2));
  }
  Optional<TokenStream> as_ref;
  static const Template kSourceBody3(".as_ref()?");
  // The `?` leaves the generated `source()` early with `None` when the field is empty, and
  // `as_ref` borrows the value instead of moving it out of `&self`. For a field `cause: Option<E>`
  // the whole body reads `Some(self.cause.as_ref()?.as_dyn_error())`; for a plain field `$as_ref`
  // expands to nothing.
  if (type_is_option(*source->ty)) as_ref = quote(source->member.span(), kSourceBody3);
  TokenStream member = member_tokens(source->member);
  static const Template kSourceBody4("self.$member $as_ref .as_dyn_error()");
  TokenStream dyn_error = quote(source->source_span(), kSourceBody4,
                                {{"member", zx::move(member)}, {"as_ref", zx::move(as_ref)}});
  static const Template kSourceBody5("::core::option::Option::Some($dyn_error)");
  return quote(Span::call_site(), kSourceBody5, {{"dyn_error", zx::move(dyn_error)}});
}

// Wraps the body in the method's signature. Without a body no method is written, and the trait's
// default `source()` stays in force. The `as _` import makes `as_dyn_error` callable without
// bringing a name into scope.
Optional<TokenStream> source_method(Optional<TokenStream> body) {
  if (!body) return nullopt;
  static const Template kSourceMethod(
      "fn source(&self) -> ::core::option::Option<&(dyn ::zorvex::__private::Error + "
      "'static)> { use ::zorvex::__private::AsDynError as _; $body }");
  return quote(Span::call_site(), kSourceMethod, {{"body", zx::move(*body)}});
}

// Builds `provide` from the backtrace field and the source. Without a backtrace field there is no
// method, even if the struct has a source.
Optional<TokenStream> provide_method(const ast::Struct& input) {
  const ast::Field* backtrace = input.backtrace_field();
  if (backtrace == nullptr) return nullopt;
  const Span site = Span::call_site();

  TokenStream backtrace_member = member_tokens(backtrace->member);
  static const Template kProvideMethod(
      "if let ::core::option::Option::Some(backtrace) = &self.$member { "
      "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace); }");
  static const Template kProvideMethod2(
      "request.provide_ref::<::zorvex::__private::Backtrace>(&self.$member);");
  // An optional backtrace is offered to the request only when it is `Some`; a plain one is offered
  // unconditionally.
  Optional<TokenStream> self_provide =
      type_is_option(*backtrace->ty) ? quote(site, kProvideMethod, {{"member", backtrace_member}})
                                     : quote(site, kProvideMethod2, {{"member", backtrace_member}});

  TokenStream body;
  if (const ast::Field* source = input.source_field()) {
    // The source templates below are spanned at the user's field, while `request` is a parameter
    // of a function spanned at the call site. Passing the identifier in with the call site's span
    // lets both resolve to the same variable.
    TokenStream request_ident;
    request_ident.ident("request", site);
    TokenStream source_member = member_tokens(source->member);
    static const Template kSome("::core::option::Option::Some");
    TokenStream some = absolute_path(source->member.span(), kSome);
    static const Template kProvideMethod3(
        "if let $some(source) = &self.$member { "
        "source.zorvex_provide($request); }");
    static const Template kProvideMethod4("self.$member.zorvex_provide($request);");
    TokenStream source_provide =
        type_is_option(*source->ty)
            ? quote(source->member.span(), kProvideMethod3,
                    {{"some", some}, {"member", source_member}, {"request", request_ident}})
            : quote(source->member.span(), kProvideMethod4,
                    {{"member", source_member}, {"request", request_ident}});
    // A source that is itself the backtrace field carries the backtrace
    // with it; offering it a second time would only repeat it.
    if (source->member == backtrace->member) self_provide.reset();
    // The source answers the request before the struct offers its own backtrace, so the order of
    // these two placeholders matters.
    static const Template kProvideMethod5(
        "use ::zorvex::__private::ZorvexProvide as _; $source_provide $self_provide");
    body = quote(
        site, kProvideMethod5,
        {{"source_provide", zx::move(source_provide)}, {"self_provide", zx::move(self_provide)}});
  } else {
    // `self_provide` is reset only in the branch above, so it holds a value here.
    body = zx::move(*self_provide);
  }
  static const Template kProvideMethod6(
      "fn provide<'_request>(&'_request self, request: &mut "
      "::core::error::Request<'_request>) { $body }");
  return quote(site, kProvideMethod6, {{"body", zx::move(body)}});
}

// The body of `fmt`, with the traits it needs from the fields. Each trait entry refers to a field
// by its position in `input.fields`, which `impl_struct` uses to derive the bounds.
struct DisplayPart {
  FieldTraits field_traits;
  TokenStream body;
};

Optional<DisplayPart> display_part(const ast::Struct& input) {
  const Span site = Span::call_site();
  if (input.attrs.transparent) {
    DisplayPart part;
    // A transparent struct forwards to its one field, so position 0 needs `Display`.
    part.field_traits.insert(FieldTrait{0, Trait::Display});
    TokenStream member = member_tokens(input.fields.front().member);
    static const Template kDisplayPart("::core::fmt::Display::fmt(&self.$member, __formatter)");
    part.body = quote(site, kDisplayPart, {{"member", zx::move(member)}});
    return part;
  }
  if (!input.attrs.display) return nullopt;
  const Display& display = *input.attrs.display;
  DisplayPart part;
  part.field_traits = display.field_traits;
  Optional<TokenStream> import = use_as_display(display.uses_display_adapter);
  TokenStream pattern = fields_pat(input.fields);
  TokenStream emission;
  display.to_tokens(emission);
  // The pattern binds the fields to the locals that the message's bindings read: two unnamed
  // fields give `let Self(_0, _1) = self;`, and no fields give `let Self {} = self;`. A message
  // need not mention every field, hence the allowed unused variables.
  static const Template kDisplayPart2(
      "$import #[allow(unused_variables, deprecated)] let Self $pattern = self; "
      "$emission");
  part.body = quote(site, kDisplayPart2,
                    {{"import", zx::move(import)},
                     {"pattern", zx::move(pattern)},
                     {"emission", zx::move(emission)}});
  return part;
}

}  // namespace

TokenStream impl_struct(ast::Struct input) {
  const Span site = Span::call_site();
  const Generics& generics = *input.generics;
  const Token ty = call_site_ident(input.ident);
  const SplitGenerics split = split_for_impl(generics);

  // 1-3: the error bounds start empty and the source may add the first one.
  InferredBounds error_bounds;
  // `source_body` fills `error_bounds` here; `error_trait_impl` later adds the bounds on `Self`
  // after it.
  Optional<TokenStream> source = source_method(source_body(input, error_bounds));
  Optional<TokenStream> provide = provide_method(input);

  // 4: Display.
  Optional<TokenStream> display_impl;
  if (Optional<DisplayPart> part = display_part(input)) {
    InferredBounds display_bounds;
    for (const FieldTrait& item : part->field_traits.items) {
      const ast::Field& field = input.fields[item.index];
      // With a field of type `T` shown as `{0:?}`, this adds `T: Debug`. These bounds are kept
      // apart from `error_bounds`, so they reach the Display impl alone.
      if (field.uses_type_param) display_bounds.insert(type_tokens(field), to_tokens(item.trait));
    }
    TokenStream display_where = display_bounds.augment_where_clause(generics);
    static const Template kImplStruct(
        "#[allow(unused_qualifications)] #[automatically_derived] "
        "impl $ig ::core::fmt::Display for $ty $tg $where { "
        "#[allow(clippy::used_underscore_binding)] "
        "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> "
        "::core::fmt::Result { $body } }");
    display_impl = quote(site, kImplStruct,
                         {{"ig", split.impl_generics},
                          {"ty", ty},
                          {"tg", split.ty_generics},
                          {"where", zx::move(display_where)},
                          {"body", zx::move(part->body)}});
  }

  // 5: From, with the struct's own where clause and nothing inferred.
  Optional<TokenStream> from;
  if (const ast::Field* field = input.from_field()) {
    TokenStream path;
    // The path is just the type's name, followed by a braced initializer. That form also suits
    // tuple structs, since `Name { 0: source }` is valid Rust.
    path.tokens.push_back(ty);
    // The initializer sets the `#[from]` member and the backtrace passed here, so the two must be
    // different fields, or one member would be set twice.
    from_impl(from.emplace(), *field, input.distinct_backtrace_field(), ty, path, split);
  }

  // 6-7.
  const size_t after = (display_impl ? display_impl->size() : 0) + (from ? from->size() : 0);
  TokenStream out = error_trait_impl(generics, split, ty, error_bounds, zx::move(source),
                                     zx::move(provide), after);
  if (display_impl) out.append(zx::move(*display_impl));
  if (from) out.append(zx::move(*from));
  return out;
}

}  // namespace zx
