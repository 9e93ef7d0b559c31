// The driver from parsed definition to output tokens, the struct and enum
// generators, and the small functions they share.
#pragma once

#include <optional>
#include <vector>

#include "ast.h"

namespace zx {

TokenStream derive(const DeriveInput& node);
Result<TokenStream> try_expand(const DeriveInput& node);

TokenStream impl_struct(ast::Struct input);  // expand_struct.cpp
TokenStream impl_enum(ast::Enum input);      // expand_enum.cpp

// Helpers (expand_helpers.cpp).
TokenStream member_tokens(const MemberUnraw& member);
TokenStream type_tokens(const ast::Field& field);
Token call_site_ident(const Token& ident);
TokenStream fields_pat(const std::vector<ast::Field>& fields);
std::optional<TokenStream> use_as_display(bool uses_display_adapter);
TokenStream from_initializer(const ast::Field& from, const ast::Field* backtrace,
                             const Token& source_var);
const Type* type_parameter_of_option(const Type& ty);
bool type_is_option(const Type& ty);
TokenStream unoptional_type(const Type& ty);

}  // namespace zx
