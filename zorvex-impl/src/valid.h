// The rules on where the helper attributes may stand and how they combine.
// Checked in a fixed order; the first violation is the one error reported.
#pragma once

#include "ast.h"
#include "vec.h"

namespace zx {

Status check_non_field_attrs(const Attrs& attrs);
Status check_field_attrs(const Vec<ast::Field>& fields);
bool contains_non_static_lifetime(const Type& ty);

}  // namespace zx
