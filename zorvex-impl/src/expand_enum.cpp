// The code derived for an enum: one error-trait impl whose methods match on
// the variant, a Display impl when the enum has a display, and one From impl
// per variant with a `#[from]` field. Every decision is the variant's own;
// the enum's attributes reached the variants when the model was built. The
// source arms are built before anything else reads the error bounds, since
// they fix the order of the inferred predicates.
#include "expand.h"
#include "generics.h"
#include "optional.h"
#include "prop.h"
#include "quote.h"

namespace zx {

namespace {

// The local a field is bound to by `fields_pat`.
TokenStream field_local(const ast::Field& field) {
  TokenStream out;
  // A bare number cannot name a local, so position 0 becomes `_0`. A named field is its own local.
  if (const Unnamed* unnamed = field.member.unnamed()) {
    out.ident("_" + decimal(unnamed->index), unnamed->span);
  } else {
    field.member.to_tokens(out);
  }
  return out;
}

// The arms are written straight into the match's stream: a variant's arm is
// small and an enum has several.
void source_arm(TokenStream& out, const Token& ty, const ast::Variant& variant,
                InferredBounds& error_bounds) {
  const Span site = Span::call_site();
  if (variant.attrs.transparent) {
    // Needs at least one field. try_expand validates the model before generating, so the list is
    // not empty here.
    const ast::Field& only = variant.fields.front();
    if (only.uses_type_param) {
      static const Template kSourceArm("::zorvex::__private::Error");
      error_bounds.insert(type_tokens(only), quote(site, kSourceArm));
    }
    TokenStream member = member_tokens(only.member);
    // The forwarding call is spanned at the attribute's `transparent` keyword, so a type error in
    // it is reported there rather than on the whole derive.
    const Span span = variant.attrs.transparent->span;
    static const Template kErrorSource("::zorvex::__private::Error::source");
    TokenStream error_source = absolute_path(span, kErrorSource);
    static const Template kSourceArm2("$error_source(transparent.as_dyn_error())");
    TokenStream forward = quote(span, kSourceArm2, {{"error_source", error_source}});
    // The pattern has no `..`, so it only compiles for a variant whose single field is this one.
    // The whole source() result is forwarded: the wrapper reports its inner error's source, not
    // the inner error itself.
    static const Template kSourceArm3("$ty::$variant {$member: transparent} => $forward,");
    quote(out, site, kSourceArm3,
          {{"ty", ty},
           {"variant", variant.ident},
           {"member", zx::move(member)},
           {"forward", zx::move(forward)}});
    return;
  }
  if (const ast::Field* source = variant.source_field()) {
    if (source->uses_type_param) {
      static const Template kSourceArm4("::zorvex::__private::Error + 'static");
      // The bound goes on the type inside an Option: a field of type `Option<T>` yields a
      // predicate on `T`. It includes 'static because the generated method returns a reference to
      // `dyn Error + 'static`.
      error_bounds.insert(unoptional_type(*source->ty), quote(site, kSourceArm4));
    }
    // Carries the call-site span although the expression around it is spanned at the field's
    // source. The pattern below binds `source` at the call site, and the two must resolve to the
    // same local.
    const Token source_var = ident_token("source", site);
    Optional<TokenStream> as_ref;
    static const Template kSourceArm5(".as_ref()?");
    // For an Option field the expression becomes `source.as_ref()?.as_dyn_error()`, where `?`
    // makes source() return None when the field is None. For other types the slot stays empty and
    // adds no tokens.
    if (type_is_option(*source->ty)) as_ref = quote(source->member.span(), kSourceArm5);
    static const Template kSourceArm6("$source $as_ref .as_dyn_error()");
    TokenStream dyn_error =
        quote(source->source_span(), kSourceArm6, {{"source", source_var}, {"as_ref", as_ref}});
    TokenStream member = member_tokens(source->member);
    // Rust accepts a brace pattern with numeric members on a tuple variant, as in `E::V {0:
    // source, ..}`, so one template serves tuple and named variants.
    static const Template kSourceArm7(
        "$ty::$variant {$member: source, ..} => "
        "::core::option::Option::Some($dyn_error),");
    quote(out, site, kSourceArm7,
          {{"ty", ty},
           {"variant", variant.ident},
           {"member", zx::move(member)},
           {"dyn_error", zx::move(dyn_error)}});
    return;
  }
  // The match must be exhaustive, so a variant without a source still needs an arm. `{..}` fits
  // unit, tuple and named variants alike.
  static const Template kSourceArm8("$ty::$variant {..} => ::core::option::Option::None,");
  quote(out, site, kSourceArm8, {{"ty", ty}, {"variant", variant.ident}});
}

// Asks the source bound in the arm's pattern to provide; spanned at `span`
// apart from the pattern's own `source` and `request`.
TokenStream source_provide(const ast::Field& source, Span span) {
  // Both names are bound outside this snippet, `source` by the arm's pattern and `request` by the
  // method's parameter, so they keep the call-site span whatever `span` is.
  const Token source_var = ident_token("source", Span::call_site());
  const Token request = ident_token("request", Span::call_site());
  if (type_is_option(*source.ty)) {
    static const Template kSome("::core::option::Option::Some");
    TokenStream some = absolute_path(span, kSome);
    // Two locals called `source` meet here. The interpolated one after `=` is the field bound by
    // the arm; the one written in the template is the unwrapped value, and both its binding and
    // its use take `span`. A None field provides nothing.
    static const Template kSourceProvide(
        "if let $some(source) = $source { "
        "source.zorvex_provide($request); }");
    return quote(span, kSourceProvide,
                 {{"some", some}, {"source", source_var}, {"request", request}});
  }
  static const Template kSourceProvide2("$source.zorvex_provide($request);");
  return quote(span, kSourceProvide2, {{"source", source_var}, {"request", request}});
}

// The templates name `backtrace` and `request` directly, so the calling arm must bind the field as
// `backtrace` inside a method whose parameter is `request`. An Option that is None provides
// nothing.
TokenStream self_provide(const ast::Field& backtrace) {
  const Span site = Span::call_site();
  if (type_is_option(*backtrace.ty)) {
    static const Template kSelfProvide(
        "if let ::core::option::Option::Some(backtrace) = backtrace { "
        "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace); }");
    return quote(site, kSelfProvide);
  }
  static const Template kSelfProvide2(
      "request.provide_ref::<::zorvex::__private::Backtrace>(backtrace);");
  return quote(site, kSelfProvide2);
}

// The cases are tested in order and each returns: no backtrace, a source beside an unmarked
// backtrace, one field in both roles, and last a backtrace that provides alone.
void provide_arm(TokenStream& out, const Token& ty, const ast::Variant& variant) {
  const Span site = Span::call_site();
  const ast::Field* backtrace = variant.backtrace_field();
  const ast::Field* source = variant.source_field();
  // Such an arm is empty even when the variant has a source: the source is not asked to provide.
  if (backtrace == nullptr) {
    static const Template kProvideArm("$ty::$variant {..} => {}");
    quote(out, site, kProvideArm, {{"ty", ty}, {"variant", variant.ident}});
    return;
  }
  TokenStream backtrace_member = member_tokens(backtrace->member);
  if (source != nullptr && backtrace->attrs.backtrace == nullptr) {
    // Found by its type: the source provides first, then the variant's own.
    TokenStream source_member = member_tokens(source->member);
    TokenStream ask = source_provide(*source, source->member.span());
    TokenStream own = self_provide(*backtrace);
    // A Request keeps the first value offered for a type, so with `$ask` before `$own` a backtrace
    // from the source wins and the variant's own is the fallback. The `use` brings the
    // zorvex_provide method into scope for this arm.
    static const Template kProvideArm2(
        "$ty::$variant {$backtrace_member: backtrace, $source_member: source, ..} => { "
        "use ::zorvex::__private::ZorvexProvide as _; $ask $own }");
    quote(out, site, kProvideArm2,
          {{"ty", ty},
           {"variant", variant.ident},
           {"backtrace_member", zx::move(backtrace_member)},
           {"source_member", zx::move(source_member)},
           {"ask", zx::move(ask)},
           {"own", zx::move(own)}});
    return;
  }
  // With a source present, the branch above has taken every unmarked backtrace, so this one
  // carries an explicit `#[backtrace]`. The member is bound once, as `source`, since a pattern may
  // not bind the same field twice.
  if (source != nullptr && source->member == backtrace->member) {
    // One field carries both roles: its backtrace travels with the source.
    TokenStream ask = source_provide(*source, backtrace->member.span());
    static const Template kProvideArm3(
        "$ty::$variant {$backtrace_member: source, ..} => { "
        "use ::zorvex::__private::ZorvexProvide as _; $ask }");
    quote(out, site, kProvideArm3,
          {{"ty", ty},
           {"variant", variant.ident},
           {"backtrace_member", zx::move(backtrace_member)},
           {"ask", zx::move(ask)}});
    return;
  }
  // Reached with no source at all, or with a marked backtrace on a different field from the
  // source. In the second case only the marked field provides.
  TokenStream own = self_provide(*backtrace);
  static const Template kProvideArm4(
      "$ty::$variant {$backtrace_member: backtrace, ..} => { $own }");
  quote(out, site, kProvideArm4,
        {{"ty", ty},
         {"variant", variant.ident},
         {"backtrace_member", zx::move(backtrace_member)},
         {"own", zx::move(own)}});
}

// One variant's match arm: the expression after `=>`, and which field positions it formats with
// which trait. Positions count within that variant, so they mean nothing against another variant's
// fields.
struct DisplayArm {
  TokenStream body;
  FieldTraits field_traits;
};

// A display message is preferred, then a `fmt` path, and whatever remains is treated as
// transparent. A variant with none of the three must therefore not get this far.
DisplayArm display_arm_body(const ast::Variant& variant) {
  const Span site = Span::call_site();
  DisplayArm arm;
  if (variant.attrs.display) {
    const Display& display = *variant.attrs.display;
    arm.field_traits = display.field_traits;
    TokenStream emission;
    display.to_tokens(emission);
    if (display.formats_itself) {
      // The emission then begins with a nested fn item, which cannot start
      // a match arm's expression; a block makes it a statement again, and
      // the item keeps the message's span, so the recursion warning still
      // points at the message.
      arm.body.group(Delimiter::Brace, site, emission);
    } else {
      arm.body = zx::move(emission);
    }
    return arm;
  }
  if (variant.attrs.fmt) {
    TokenStream locals;
    for (const ast::Field& field : variant.fields) {
      locals.append(field_local(field));
      locals.punct(',', Spacing::Alone, site);
    }
    // Every local already ends in a comma, so two tuple fields give `path(_0, _1, __formatter)`
    // and a unit variant gives `path(__formatter)`. The function must take all fields in
    // declaration order, then the formatter.
    static const Template kDisplayArmBody("$path($locals __formatter)");
    arm.body = quote(site, kDisplayArmBody,
                     {{"path", variant.attrs.fmt->path}, {"locals", zx::move(locals)}});
    // `field_traits` stays empty, so a `fmt` variant adds no inferred Display bounds.
    return arm;
  }
  // Transparent: validation guarantees the single field.
  arm.field_traits.insert(FieldTrait{0, Trait::Display});
  TokenStream local = field_local(variant.fields.front());
  static const Template kDisplayArmBody2("::core::fmt::Display::fmt($local, __formatter)");
  arm.body = quote(site, kDisplayArmBody2, {{"local", zx::move(local)}});
  return arm;
}

TokenStream display_impl(const ast::Enum& input, const Token& ty, const SplitGenerics& split) {
  const Span site = Span::call_site();
  InferredBounds display_bounds;
  TokenStream arms;
  bool uses_adapter = false;
  for (const ast::Variant& variant : input.variants) {
    // One adapter import serves the whole method, so a single variant that needs it is enough.
    if (variant.attrs.display && variant.attrs.display->uses_display_adapter) uses_adapter = true;
    DisplayArm arm = display_arm_body(variant);
    // The pattern has to bind the same names that field_local produces, as the arm's body refers
    // to the fields through them.
    TokenStream pattern = fields_pat(variant.fields);
    static const Template kDisplayImpl("$ty::$variant $pattern => $body,");
    quote(arms, site, kDisplayImpl,
          {{"ty", ty},
           {"variant", variant.ident},
           {"pattern", zx::move(pattern)},
           {"body", zx::move(arm.body)}});
    for (const FieldTrait& item : arm.field_traits.items) {
      const ast::Field& field = variant.fields[item.index];
      // Only types that mention a type parameter need a predicate. In a variant `V(T, u8)` with
      // Display on field 0 and Debug on field 1, only `T` gets a bound.
      if (field.uses_type_param) display_bounds.insert(type_tokens(field), to_tokens(item.trait));
    }
  }
  // Has to follow the loop, since the where clause is complete only once each variant has added
  // its bounds.
  TokenStream display_where = display_bounds.augment_where_clause(*input.generics);
  Optional<TokenStream> import = use_as_display(uses_adapter);
  // Matching on `*self` lets an enum without variants match with no arms.
  Optional<TokenStream> deref;
  // A non-empty enum is matched through the reference, so its fields bind by reference.
  // Dereferencing there as well would make the patterns try to move fields out of `self`.
  static const Template kDisplayImpl2("*");
  if (input.variants.empty()) deref = quote(site, kDisplayImpl2);
  static const Template kDisplayImpl3(
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl $ig ::core::fmt::Display for $ty $tg $where { "
      "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { "
      "$import "
      "#[allow(unused_variables, deprecated, clippy::used_underscore_binding)] "
      "match $deref self { $arms } } }");
  return quote(site, kDisplayImpl3,
               {{"ig", split.impl_generics},
                {"ty", ty},
                {"tg", split.ty_generics},
                {"where", zx::move(display_where)},
                {"import", zx::move(import)},
                {"deref", zx::move(deref)},
                {"arms", zx::move(arms)}});
}

}  // namespace

// Expects a validated model whose `generics` pointer is set. The pieces are built first and joined
// at the end, because the error-trait impl comes first in the output but needs the finished
// methods and the size of what follows it.
TokenStream impl_enum(ast::Enum input) {
  const Span site = Span::call_site();
  const Generics& generics = *input.generics;

  // 1.
  const Token ty = call_site_ident(input.ident);
  const SplitGenerics split = split_for_impl(generics);
  // Shared by the source arms, which fill it, and error_trait_impl, which receives it last.
  // Display keeps a separate set of its own.
  InferredBounds error_bounds;

  // 2.
  Optional<TokenStream> source_method;
  // Without this method the trait's default source() applies, which returns None.
  if (input.has_source()) {
    TokenStream arms;
    for (const ast::Variant& variant : input.variants) source_arm(arms, ty, variant, error_bounds);
    // The `use` puts as_dyn_error in scope for all arms at once.
    static const Template kImplEnum(
        "fn source(&self) -> ::core::option::Option<&(dyn "
        "::zorvex::__private::Error + 'static)> { "
        "use ::zorvex::__private::AsDynError as _; "
        "#[allow(deprecated)] match self { $arms } }");
    source_method = quote(site, kImplEnum, {{"arms", zx::move(arms)}});
  }

  // 3.
  Optional<TokenStream> provide_method;
  // The method names `core::error::Request`, an unstable part of the standard library, so it is
  // emitted only for an enum that has a backtrace.
  if (input.has_backtrace()) {
    TokenStream arms;
    for (const ast::Variant& variant : input.variants) provide_arm(arms, ty, variant);
    static const Template kImplEnum2(
        "fn provide<'_request>(&'_request self, request: &mut "
        "::core::error::Request<'_request>) { "
        "#[allow(deprecated)] match self { $arms } }");
    provide_method = quote(site, kImplEnum2, {{"arms", zx::move(arms)}});
  }

  // 4.
  Optional<TokenStream> display;
  if (input.has_display()) display = display_impl(input, ty, split);

  // 5.
  TokenStream from_impls;
  for (const ast::Variant& variant : input.variants) {
    if (const ast::Field* from = variant.from_field()) {
      static const Template kImplEnum3("$ty::$variant");
      TokenStream path = quote(site, kImplEnum3, {{"ty", ty}, {"variant", variant.ident}});
      // Passes the distinct backtrace field, not backtrace_field(), and the full `Type::Variant`
      // path as the thing to construct.
      from_impl(from_impls, *from, variant.distinct_backtrace_field(), ty, path, split);
    }
  }

  // 6-7.
  const size_t after = (display ? display->size() : 0) + from_impls.size();
  TokenStream out = error_trait_impl(generics, split, ty, error_bounds, zx::move(source_method),
                                     zx::move(provide_method), after);
  if (display) out.append(zx::move(*display));
  out.append(zx::move(from_impls));
  return out;
}

}  // namespace zx
