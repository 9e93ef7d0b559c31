// The input model: the struct or enum the derive works on, with its variants
// and fields, each carrying the attributes read from it. The model borrows
// syntax-tree nodes from the parsed definition, which outlives it. Methods
// declared here are defined with their module: roles in prop.cpp, checks in
// valid.cpp, building in ast.cpp.
#pragma once

#include <cstdint>

#include "attr.h"
#include "str.h"
#include "syntax.h"
#include "unraw.h"
#include "vec.h"

namespace zx {

struct ParamsInScope;

enum class ContainerKind : uint8_t {
  Struct,
  TupleStruct,
  UnitStruct,
  StructVariant,
  TupleVariant,
  UnitVariant
};
Str display_word(ContainerKind kind);
ContainerKind container_kind_from_struct(const Fields& fields);
ContainerKind container_kind_from_variant(const Variant& variant);

namespace ast {

struct Field {
  const zx::Field* node = nullptr;
  Attrs attrs;
  MemberUnraw member;
  const Type* ty = nullptr;
  bool uses_type_param = false;

  static Result<Vec<Field>> multiple_from_syn(const Fields& fields, const ParamsInScope& scope);
  static Result<Field> from_syn(uint32_t index, const zx::Field& node, const ParamsInScope& scope);

  // Roles (prop.cpp).
  bool is_backtrace() const;
  Span source_span() const;
  // Checks (valid.cpp).
  Status validate() const;
};

struct Struct {
  Attrs attrs;
  Token ident;
  const Generics* generics = nullptr;
  Vec<Field> fields;

  static Result<Struct> from_syn(const DeriveInput& node);

  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
  Status validate() const;
};

struct Variant {
  const zx::Variant* node = nullptr;
  Attrs attrs;
  Token ident;
  Vec<Field> fields;

  static Result<Variant> from_syn(const zx::Variant& node, const ParamsInScope& scope);

  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
  Status validate() const;
};

struct Enum {
  Attrs attrs;
  Token ident;
  const Generics* generics = nullptr;
  Vec<Variant> variants;

  static Result<Enum> from_syn(const DeriveInput& node);

  bool has_source() const;
  bool has_backtrace() const;
  bool has_display() const;
  Status validate() const;
};

// A struct or an enum: `kind` says which member holds the model; the other
// stays empty.
struct Input {
  enum class Kind : uint8_t { Struct, Enum };
  Kind kind = Kind::Struct;
  Struct struct_;
  Enum enum_;

  const Struct* as_struct() const { return kind == Kind::Struct ? &struct_ : nullptr; }
  const Enum* as_enum() const { return kind == Kind::Enum ? &enum_ : nullptr; }

  static Result<Input> from_syn(const DeriveInput& node);
  Status validate() const;
};

}  // namespace ast
}  // namespace zx
