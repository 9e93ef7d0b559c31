// The driver: model, validate, generate; any error goes to the fallback.
#include "expand.h"

#include "fallback.h"

namespace zx {

Result<TokenStream> try_expand(const DeriveInput& node) {
  ZX_TRY(ast::Input input, ast::Input::from_syn(node));
  ZX_CHECK(input.validate());
  if (auto* s = std::get_if<ast::Struct>(&input.value)) return impl_struct(std::move(*s));
  return impl_enum(std::move(std::get<ast::Enum>(input.value)));
}

TokenStream derive(const DeriveInput& node) {
  Result<TokenStream> expanded = try_expand(node);
  if (expanded) return std::move(expanded).take_value();
  return fallback::expand(node, std::move(expanded).take_error());
}

}  // namespace zx
