// Building the input model. Order matters because the first error wins: a
// container's own attributes, then its fields in order, then its message,
// which can only be rewritten once the fields it may name are known. An
// enum's message is a default: each variant without a message of its own
// gets a copy, rewritten against that variant's fields.
#include "ast.h"

#include "generics.h"

namespace zx {

Str display_word(ContainerKind kind) {
  switch (kind) {
    case ContainerKind::Struct:
      return "struct";
    case ContainerKind::TupleStruct:
      return "tuple struct";
    case ContainerKind::UnitStruct:
      return "unit struct";
    case ContainerKind::StructVariant:
      return "struct variant";
    case ContainerKind::TupleVariant:
      return "tuple variant";
    case ContainerKind::UnitVariant:
      return "unit variant";
  }
  // Each enumerator returns from its own case, so only a value outside the enumeration gets here.
  return "struct";
}

ContainerKind container_kind_from_struct(const Fields& fields) {
  switch (fields.kind) {
    case FieldsKind::Named:
      return ContainerKind::Struct;
    case FieldsKind::Unnamed:
      return ContainerKind::TupleStruct;
    case FieldsKind::Unit:
      return ContainerKind::UnitStruct;
  }
  return ContainerKind::UnitStruct;
}

ContainerKind container_kind_from_variant(const Variant& variant) {
  switch (variant.fields.kind) {
    case FieldsKind::Named:
      return ContainerKind::StructVariant;
    case FieldsKind::Unnamed:
      return ContainerKind::TupleVariant;
    case FieldsKind::Unit:
      return ContainerKind::UnitVariant;
  }
  return ContainerKind::UnitVariant;
}

namespace ast {

// The kind is set together with the one member it selects. An error from either builder returns at
// once, so no half-built Input gets out.
Result<Input> Input::from_syn(const DeriveInput& node) {
  switch (node.kind) {
    case DataKind::Struct: {
      Input input;
      input.kind = Input::Kind::Struct;
      ZX_TRY(input.struct_, Struct::from_syn(node));
      return input;
    }
    case DataKind::Enum: {
      Input input;
      input.kind = Input::Kind::Enum;
      ZX_TRY(input.enum_, Enum::from_syn(node));
      return input;
    }
    case DataKind::Union:
      break;
  }
  return error_over(node.range, "union as errors are not supported");
}

Result<Struct> Struct::from_syn(const DeriveInput& node) {
  ZX_TRY(Attrs attrs, get(node.attrs));
  // Built before the fields, which ask it whether their type mentions a type parameter.
  ParamsInScope scope(node.generics);
  ZX_TRY(Vec<Field> fields, Field::multiple_from_syn(node.fields, scope));
  // Must run before `attrs` and `fields` are moved into the result: it rewrites the message in
  // place and reads the field list.
  if (attrs.display)
    ZX_CHECK(attrs.display->expand_shorthand(fields, container_kind_from_struct(node.fields)));
  Struct s;
  s.attrs = zx::move(attrs);
  s.ident = *node.ident;
  s.generics = &node.generics;
  s.fields = zx::move(fields);
  return s;
}

Result<Enum> Enum::from_syn(const DeriveInput& node) {
  ZX_TRY(Attrs attrs, get(node.attrs));
  ParamsInScope scope(node.generics);
  Vec<Variant> variants;
  variants.reserve(node.variants.size());
  for (const zx::Variant& v : node.variants) {
    ZX_TRY(Variant variant, Variant::from_syn(v, scope));
    Attrs& va = variant.attrs;
    // All three are empty here, so each copy constructs in place.
    if (!va.display && !va.transparent && !va.fmt) {
      // Inheritance is all or nothing: a variant marked transparent does not take the enum's
      // message, because any one of the three attributes on the variant blocks all three copies.
      // The enum's record is copied from, not moved, as later variants may need it too.
      if (attrs.display) va.display.emplace(*attrs.display);
      if (attrs.transparent) va.transparent.emplace(*attrs.transparent);
      if (attrs.fmt) va.fmt.emplace(*attrs.fmt);
    }
    // Covers a variant's own message as well as an inherited one. The enum's own record keeps the
    // message as written.
    if (va.display)
      ZX_CHECK(va.display->expand_shorthand(variant.fields, container_kind_from_variant(v)));
    variants.push_back(zx::move(variant));
  }
  Enum e;
  e.attrs = zx::move(attrs);
  e.ident = *node.ident;
  e.generics = &node.generics;
  e.variants = zx::move(variants);
  return e;
}

// Leaves the message unexpanded, because the variant may still inherit one; Enum::from_syn expands
// it after that choice.
Result<Variant> Variant::from_syn(const zx::Variant& node, const ParamsInScope& scope) {
  ZX_TRY(Attrs attrs, get(node.attrs));
  Variant v;
  v.node = &node;
  v.attrs = zx::move(attrs);
  v.ident = *node.ident;
  ZX_TRY(v.fields, Field::multiple_from_syn(node.fields, scope));
  return v;
}

Result<Vec<Field>> Field::multiple_from_syn(const Fields& fields, const ParamsInScope& scope) {
  Vec<Field> out;
  out.reserve(fields.fields.size());
  // Counts positions from 0, so the third field of a tuple gets 2. A named field is passed its
  // position too but does not keep it.
  uint32_t index = 0;
  for (const zx::Field& f : fields.fields) {
    ZX_TRY(Field field, Field::from_syn(index++, f, scope));
    out.push_back(zx::move(field));
  }
  return out;
}

Result<Field> Field::from_syn(uint32_t index, const zx::Field& node, const ParamsInScope& scope) {
  ZX_TRY(Attrs attrs, get(node.attrs));
  Field f;
  f.node = &node;
  f.attrs = zx::move(attrs);
  // A tuple field has no name token to take a span from, so its position becomes the member,
  // spanned at the call site.
  if (node.ident)
    f.member = MemberUnraw{IdentUnraw(*node.ident)};
  else
    f.member = MemberUnraw{Unnamed{index, Span::call_site()}};
  f.ty = &node.ty;
  // Decided once here; the enum generator adds inferred bounds only for fields where this is true.
  f.uses_type_param = scope.intersects(node.ty);
  return f;
}

}  // namespace ast
}  // namespace zx
