// Small pieces the struct, enum and fallback expansions share: the name the
// impls give the type, field patterns, the display-adapter import, the body
// of a generated `from`, and the tests that recognise an optional type. None
// of them fails; all of them leave the model unchanged.

#include "expand.h"
#include "quote.h"

namespace zx {

TokenStream member_tokens(const MemberUnraw& member) {
  TokenStream out;
  member.to_tokens(out);
  return out;
}

TokenStream type_tokens(const ast::Field& field) {
  return tokens_of(field.ty->range);
}

// Located where the user wrote the name, so diagnostics about the impls
// point there, but resolved at the call site like the rest of the output.
Token call_site_ident(const Token& ident) {
  Token copy = ident;
  copy.span = located_at(ident.span, Span::call_site());
  return copy;
}

// An absolute path (`::core::…`, `::zorvex::…`) for a template spanned at a
// user's span: located there, so diagnostics keep their place, but resolved
// at the call site. A leading `::` resolves by the edition of its span, and a
// 2015 crate would look the path up in its own root, where `core` is not.
// Only the path moves to the call site's hygiene: a template's other tokens
// keep the user's, so no error gains a note that it comes from the derive.
TokenStream absolute_path(Span span, const Template& path) {
  return quote(located_at(span, Span::call_site()), path);
}

// The members of one list are all of one kind, so the first decides the
// form of the whole pattern.
TokenStream fields_pat(const Vec<ast::Field>& fields) {
  const Span site = Span::call_site();
  TokenStream out;
  if (fields.empty()) {
    out.close(out.open(Delimiter::Brace, site));
    return out;
  }
  bool named = fields.front().member.is_named();
  size_t group = out.open(named ? Delimiter::Brace : Delimiter::Parenthesis, site);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.punct(',', Spacing::Alone, site);
    const MemberUnraw& member = fields[i].member;
    if (const Unnamed* unnamed = member.unnamed()) {
      out.ident("_" + decimal(unnamed->index), unnamed->span);
    } else {
      member.to_tokens(out);
    }
  }
  out.close(group);
  return out;
}

Optional<TokenStream> use_as_display(bool uses_display_adapter) {
  if (!uses_display_adapter) return nullopt;
  static const Template kUseAsDisplay("use ::zorvex::__private::AsDisplay as _;");
  return quote(Span::call_site(), kUseAsDisplay);
}

TokenStream from_initializer(const ast::Field& from, const ast::Field* backtrace,
                             const Token& source_var) {
  const Span site = Span::call_site();
  TokenStream from_member = member_tokens(from.member);
  TokenStream some_source;
  if (type_is_option(*from.ty)) {
    static const Template kFromInitializer("::core::option::Option::Some($source)");
    some_source = quote(site, kFromInitializer, {{"source", source_var}});
  } else {
    some_source.append(&source_var, &source_var + 1);
  }
  Optional<TokenStream> backtrace_init;
  if (backtrace != nullptr) {
    TokenStream backtrace_member = member_tokens(backtrace->member);
    static const Template kCaptureSome(
        "$member: ::core::option::Option::Some(::zorvex::__private::Backtrace::capture()),");
    static const Template kCaptureFrom(
        "$member: ::core::convert::From::from(::zorvex::__private::Backtrace::capture()),");
    backtrace_init = quote(site, type_is_option(*backtrace->ty) ? kCaptureSome : kCaptureFrom,
                           {{"member", zx::move(backtrace_member)}});
  }
  static const Template kFromInitializer2("{ $member: $some_source, $backtrace_init }");
  return quote(site, kFromInitializer2,
               {{"member", zx::move(from_member)},
                {"some_source", zx::move(some_source)},
                {"backtrace_init", zx::move(backtrace_init)}});
}

// Only the last segment is looked at, so any path ending in `Option<T>`
// counts; the identifier is compared as written, so `r#Option` does not.
const Type* type_parameter_of_option(const Type& ty) {
  const TypePath* path = ty.as_path();
  if (path == nullptr || path->path.segments.empty()) return nullptr;
  const PathSegment& last = path->path.segments.back();
  if (last.ident == nullptr || last.ident->text != "Option") return nullptr;
  const PathArguments& arguments = last.arguments;
  if (arguments.kind != PathArguments::Kind::AngleBracketed || arguments.args.size() != 1) {
    return nullptr;
  }
  const GenericArgument& arg = arguments.args.front();
  if (arg.kind != GenericArgument::Kind::Type || !arg.ty) return nullptr;
  return arg.ty.get();
}

bool type_is_option(const Type& ty) {
  return type_parameter_of_option(ty) != nullptr;
}

TokenStream unoptional_type(const Type& ty) {
  const Type* inner = type_parameter_of_option(ty);
  return tokens_of((inner != nullptr ? inner : &ty)->range);
}

void from_impl(TokenStream& out, const ast::Field& from, const ast::Field* backtrace,
               const Token& ty, const TokenStream& path, const SplitGenerics& split) {
  const Span site = Span::call_site();
  const Span span = from.attrs.from->span;
  const Token source_var = ident_token("source", span);
  TokenStream from_type = unoptional_type(*from.ty);
  TokenStream initializer = from_initializer(from, backtrace, source_var);
  static const Template kFromImpl("fn from($source: $from_type) -> Self { $path $initializer }");
  TokenStream function = quote(site, kFromImpl,
                               {{"source", source_var},
                                {"from_type", from_type},
                                {"path", path},
                                {"initializer", zx::move(initializer)}});
  static const Template kFromImpl2(
      "#[allow(deprecated, unused_qualifications, "
      "clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]");
  quote(out, site, kFromImpl2);
  static const Template kFromTrait("::core::convert::From");
  TokenStream from_trait = absolute_path(span, kFromTrait);
  static const Template kFromImpl3(
      "#[automatically_derived] impl $ig $from_trait<$from_type> for $ty $tg "
      "$where { $function }");
  quote(out, span, kFromImpl3,
        {{"ig", split.impl_generics},
         {"from_trait", zx::move(from_trait)},
         {"from_type", zx::move(from_type)},
         {"ty", ty},
         {"tg", split.ty_generics},
         {"where", split.where_clause},
         {"function", zx::move(function)}});
}

TokenStream error_trait_impl(const Generics& generics, const SplitGenerics& split, const Token& ty,
                             InferredBounds& error_bounds, Optional<TokenStream> source,
                             Optional<TokenStream> provide, size_t after) {
  const Span site = Span::call_site();
  if (has_type_params(generics)) {
    TokenStream self_type;
    self_type.ident("Self", site);
    error_bounds.insert(self_type, to_tokens(Trait::Debug));
    error_bounds.insert(self_type, to_tokens(Trait::Display));
  }
  TokenStream error_where = error_bounds.augment_where_clause(generics);
  static const Template kErrorTraitImpl(
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl $ig ::zorvex::__private::Error for $ty $tg $where { $source $provide }");
  const Template& error_impl = kErrorTraitImpl;
  TokenStream out;
  // Room for the impl and what is appended after it; the template writes a
  // dozen entries itself, each of its Runs being one.
  out.tokens.reserve(12 + split.impl_generics.size() + split.ty_generics.size() +
                     error_where.size() + (source ? source->size() : 0) +
                     (provide ? provide->size() : 0) + 1 + after);
  quote(out, site, error_impl,
        {{"ig", split.impl_generics},
         {"ty", ty},
         {"tg", split.ty_generics},
         {"where", zx::move(error_where)},
         {"source", zx::move(source)},
         {"provide", zx::move(provide)}});
  return out;
}

}  // namespace zx
