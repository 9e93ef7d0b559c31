// Field roles, decided from the helper attributes and, where those are
// absent, from a field's name (`source`) or type (`Backtrace`). Every query
// is a short scan over the model that returns a pointer into it; an explicit
// attribute anywhere in a field list always beats a name or a type.
#include "prop.h"

namespace zx {

const ast::Field* from_field(const Vec<ast::Field>& fields) {
  for (const ast::Field& field : fields) {
    if (field.attrs.from) return &field;
  }
  return nullptr;
}

const ast::Field* source_field(const Vec<ast::Field>& fields) {
  for (const ast::Field& field : fields) {
    if (field.attrs.from || field.attrs.source) return &field;
  }
  // As written: a field spelled `r#source` has opted out of the convention.
  for (const ast::Field& field : fields) {
    if (field.member.equals_text("source")) return &field;
  }
  return nullptr;
}

const ast::Field* backtrace_field(const Vec<ast::Field>& fields) {
  for (const ast::Field& field : fields) {
    if (field.attrs.backtrace != nullptr) return &field;
  }
  for (const ast::Field& field : fields) {
    if (field.is_backtrace()) return &field;
  }
  return nullptr;
}

const ast::Field* distinct_backtrace_field(const ast::Field& backtrace, const ast::Field* from) {
  if (from != nullptr && from->member == backtrace.member) return nullptr;
  return &backtrace;
}

bool type_is_backtrace(const Type& ty) {
  const TypePath* path = ty.as_path();
  if (path == nullptr) return false;
  const PathSegment& last = path->path.segments.back();
  if (!last.ident->is_ident("Backtrace")) return false;
  switch (last.arguments.kind) {
    case PathArguments::Kind::None:
      return true;
    case PathArguments::Kind::AngleBracketed:
      return last.arguments.args.empty();
    case PathArguments::Kind::Parenthesized:
      return false;
  }
  return false;
}

namespace ast {

bool Field::is_backtrace() const {
  return type_is_backtrace(*ty);
}

Span Field::source_span() const {
  if (attrs.source) return attrs.source->span;
  if (attrs.from) return attrs.from->span;
  return member.span();
}

const Field* Struct::from_field() const {
  return zx::from_field(fields);
}
const Field* Struct::source_field() const {
  return zx::source_field(fields);
}
const Field* Struct::backtrace_field() const {
  return zx::backtrace_field(fields);
}
const Field* Struct::distinct_backtrace_field() const {
  const Field* backtrace = backtrace_field();
  if (backtrace == nullptr) return nullptr;
  return zx::distinct_backtrace_field(*backtrace, from_field());
}

const Field* Variant::from_field() const {
  return zx::from_field(fields);
}
const Field* Variant::source_field() const {
  return zx::source_field(fields);
}
const Field* Variant::backtrace_field() const {
  return zx::backtrace_field(fields);
}
const Field* Variant::distinct_backtrace_field() const {
  const Field* backtrace = backtrace_field();
  if (backtrace == nullptr) return nullptr;
  return zx::distinct_backtrace_field(*backtrace, from_field());
}

bool Enum::has_source() const {
  for (const Variant& variant : variants) {
    if (variant.source_field() != nullptr || variant.attrs.transparent) return true;
  }
  return false;
}

bool Enum::has_backtrace() const {
  for (const Variant& variant : variants) {
    if (variant.backtrace_field() != nullptr) return true;
  }
  return false;
}

bool Enum::has_display() const {
  if (attrs.display || attrs.transparent || attrs.fmt) return true;
  for (const Variant& variant : variants) {
    if (variant.attrs.display || variant.attrs.fmt) return true;
  }
  // Vacuously true without variants: such an enum still gets a Display.
  for (const Variant& variant : variants) {
    if (!variant.attrs.transparent) return false;
  }
  return true;
}

}  // namespace ast
}  // namespace zx
