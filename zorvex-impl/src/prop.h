// Field roles: which field is converted from, which is the source, which
// holds the backtrace. Pure queries over the model; nothing is cached.
#pragma once

#include "ast.h"
#include "vec.h"

namespace zx {

const ast::Field* from_field(const Vec<ast::Field>& fields);
const ast::Field* source_field(const Vec<ast::Field>& fields);
const ast::Field* backtrace_field(const Vec<ast::Field>& fields);
// The backtrace field, or null when it is the From field itself.
const ast::Field* distinct_backtrace_field(const ast::Field& backtrace, const ast::Field* from);
bool type_is_backtrace(const Type& ty);

}  // namespace zx
