// The driver from parsed definition to output tokens, the struct and enum
// generators, and the small functions they share.
#pragma once

#include "ast.h"
#include "generics.h"
#include "optional.h"
#include "str.h"
#include "vec.h"

namespace zx {

class Template;  // quote.h

TokenStream derive(const DeriveInput& node);
Result<TokenStream> try_expand(const DeriveInput& node);

TokenStream impl_struct(ast::Struct input);  // expand_struct.cpp
TokenStream impl_enum(ast::Enum input);      // expand_enum.cpp

// Helpers (expand_helpers.cpp).
TokenStream member_tokens(const MemberUnraw& member);
TokenStream type_tokens(const ast::Field& field);
Token call_site_ident(const Token& ident);
TokenStream absolute_path(Span span, const Template& path);
TokenStream fields_pat(const Vec<ast::Field>& fields);
Optional<TokenStream> use_as_display(bool uses_display_adapter);
TokenStream from_initializer(const ast::Field& from, const ast::Field* backtrace,
                             const Token& source_var);
// Appends the From impl of a struct (`path` is the type) or variant
// (`Type::Variant`) converting from `from`, filling `backtrace` if given.
void from_impl(TokenStream& out, const ast::Field& from, const ast::Field* backtrace,
               const Token& ty, const TokenStream& path, const SplitGenerics& split);
// The error-trait impl around its methods; first bounds `Self` by Debug and
// Display where a type parameter makes them conditional. The stream has room
// for `after` more tokens, so that the impls appended to it do not move it.
TokenStream error_trait_impl(const Generics& generics, const SplitGenerics& split, const Token& ty,
                             InferredBounds& error_bounds, Optional<TokenStream> source,
                             Optional<TokenStream> provide, size_t after);
const Type* type_parameter_of_option(const Type& ty);
bool type_is_option(const Type& ty);
TokenStream unoptional_type(const Type& ty);

}  // namespace zx
