// The driver: model, validate, generate; any error goes to the fallback.
#include "expand.h"

#include "fallback.h"

namespace zx {

Result<TokenStream> try_expand(const DeriveInput& node) {
  ZX_TRY(ast::Input input, ast::Input::from_syn(node));
  ZX_CHECK(input.validate());
  if (input.kind == ast::Input::Kind::Struct) return impl_struct(zx::move(input.struct_));
  return impl_enum(zx::move(input.enum_));
}

TokenStream derive(const DeriveInput& node) {
  Result<TokenStream> expanded = try_expand(node);
  if (expanded) return zx::move(expanded).take_value();
  return fallback::expand(node, zx::move(expanded).take_error());
}

}  // namespace zx
