// Attribute records and the reader that fills them from one item's
// attribute list; also the token emission of a parsed message and of a
// formatting trait. Records borrow the attribute they were read from.
#pragma once

#include <cstdint>

#include "optional.h"
#include "syntax.h"
#include "vec.h"

namespace zx {

namespace ast {
struct Field;
}
enum class ContainerKind : uint8_t;

enum class Trait : uint8_t {
  Debug,
  Display,
  Octal,
  LowerHex,
  UpperHex,
  Pointer,
  Binary,
  LowerExp,
  UpperExp
};
// Appends `::core::fmt::«Trait»`, all at the call site.
void to_tokens(Trait trait, TokenStream& out);
TokenStream to_tokens(Trait trait);

struct FieldTrait {
  uint32_t index = 0;
  Trait trait = Trait::Display;
  friend bool operator==(const FieldTrait&, const FieldTrait&) = default;
  friend bool operator<(const FieldTrait& a, const FieldTrait& b) {
    return a.index != b.index ? a.index < b.index : a.trait < b.trait;
  }
};
// An ordered set of (field position, trait): sorted, no repeats.
struct FieldTraits {
  Vec<FieldTrait> items;
  void insert(FieldTrait item);
};

struct Binding {
  Token local;
  TokenStream value;
};

struct MarkerAttr {
  const Attribute* attr = nullptr;
  Span span;
};

struct Display {
  const Attribute* attr = nullptr;
  Token message;  // a string literal token
  TokenStream args;
  bool needs_formatting = false;
  bool uses_display_adapter = false;
  bool formats_itself = false;
  FieldTraits field_traits;
  Vec<Binding> bindings;

  // Rewrites the message's placeholders against a field list (fmt.cpp).
  Status expand_shorthand(const Vec<ast::Field>& fields, ContainerKind kind);
  // Appends the expression that formats this message (attr_emit.cpp).
  void to_tokens(TokenStream& out) const;
};

struct Fmt {
  const Attribute* attr = nullptr;
  TokenStream path;
};

struct Attrs {
  Optional<Display> display;
  Optional<Fmt> fmt;
  Optional<MarkerAttr> transparent;
  Optional<MarkerAttr> source;
  Optional<MarkerAttr> from;
  const Attribute* backtrace = nullptr;
};

Result<Attrs> get(const Vec<Attribute>& input);
Status parse_error_attribute(Attrs& attrs, const Attribute& attr);
// Rewrites `.field` and `.0` shorthands in format arguments into locals.
Result<TokenStream> parse_token_expr(ParseStream& input, bool begin_expr);

}  // namespace zx
