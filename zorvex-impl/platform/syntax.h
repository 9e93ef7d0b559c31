// The syntax tree of a type definition. Nodes point into the token buffer
// they were parsed from (which outlives them) and keep the range of their own
// tokens, so generated code can interpolate what the user wrote, spans and
// all, without re-printing. Only what the derive inspects is given structure;
// every other construct is still parsed in full, so anything that is not
// valid Rust fails with a parse error rather than being misread.
#pragma once

#include <cstdint>

#include "optional.h"
#include "parse.h"
#include "vec.h"

namespace zx {

// The tokens of a node: [begin, end) in one buffer.
struct TokenRange {
  Cursor begin;
  Cursor end;
};
TokenStream tokens_of(const TokenRange& range);
// An error over a syntax element: from its first token tree to its last;
// an empty element gives the call-site span twice.
Error error_over(const TokenRange& range, Text text);
Error error_over(const TokenRange& range, const char* text);
Error error_over(const TokenStream& stream, Text text);

struct Lifetime {
  const Token* apostrophe = nullptr;
  const Token* ident = nullptr;  // the name without its apostrophe
};

struct Type;

// Owns one boxed Type, as a unique pointer would. Releasing it is out of line,
// so dropping a node does not expand the whole node's destructor in place.
class TypePtr {
 public:
  TypePtr() = default;
  explicit TypePtr(Type* type) noexcept : p_(type) {}
  TypePtr(TypePtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  TypePtr& operator=(TypePtr&& other) noexcept;
  TypePtr(const TypePtr&) = delete;
  TypePtr& operator=(const TypePtr&) = delete;
  ~TypePtr();

  Type* get() const noexcept { return p_; }
  Type& operator*() const noexcept { return *p_; }
  Type* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const TypePtr& p, decltype(nullptr)) noexcept { return p.p_ == nullptr; }

 private:
  Type* p_ = nullptr;
};

struct GenericArgument {
  enum class Kind : uint8_t { Lifetime, Type, Const, AssocType, AssocConst, Constraint };
  Kind kind = Kind::Type;
  Lifetime lifetime;  // Kind::Lifetime
  TypePtr ty;         // Kind::Type
  TokenRange range;
};

// `range` covers `<...>` with the `::` before it if written, or `(...) -> T`.
struct PathArguments {
  enum class Kind : uint8_t { None, AngleBracketed, Parenthesized };
  Kind kind = Kind::None;
  Vec<GenericArgument> args;  // AngleBracketed, in order
  TokenRange range;
};

struct PathSegment {
  const Token* ident = nullptr;
  PathArguments arguments;
};

// For a qualified path `<Q as Trait>::X` the segments are those of
// `Trait::X`; for `<Q>::X` just `X` (with leading_colon set), and the range
// covers the whole qualified path from its `<`. Type-style paths may take
// `(...) -> T` arguments on any segment, expression-style ones only `::<...>`.
struct Path {
  // This and the other larger records (attributes, generics, fields,
  // variants, the definition) move and drop out of line, in syntax.cpp: each
  // passes through a Result at every step of the parser, and inline, every
  // step would expand all of its members' code again.
  Path();
  Path(Path&&) noexcept;
  Path& operator=(Path&&) noexcept;
  ~Path();

  bool leading_colon = false;
  Vec<PathSegment> segments;  // never empty once parsed
  TokenRange range;
};

struct TypePath {
  TypePtr qself;  // Q of `<Q as Trait>::X`, if written
  Path path;
};
struct TypeReference {
  Optional<Lifetime> lifetime;
  bool mutability = false;
  TypePtr elem;
};
// Types the derive never looks into.
struct TypeOther {
  enum class Kind : uint8_t {
    Ptr,
    Slice,
    Array,
    Tuple,
    Paren,
    BareFn,
    TraitObject,
    ImplTrait,
    Never,
    Infer,
    Macro,
    Group
  };
  Kind kind = Kind::Infer;
};

// A type is one of three forms, told by `kind`; only that form's member is
// meaningful, the others stay empty.
struct Type {
  // Out of line, as for Path.
  Type();
  Type(Type&&) noexcept;
  Type& operator=(Type&&) noexcept;
  ~Type();

  enum class Kind : uint8_t { Path, Reference, Other };
  Kind kind = Kind::Other;
  TokenRange range;
  TypePath path;            // Kind::Path
  TypeReference reference;  // Kind::Reference
  TypeOther other;          // Kind::Other

  const TypePath* as_path() const noexcept { return kind == Kind::Path ? &path : nullptr; }
  const TypeReference* as_reference() const noexcept {
    return kind == Kind::Reference ? &reference : nullptr;
  }
  const TypeOther* as_other() const noexcept { return kind == Kind::Other ? &other : nullptr; }
};

struct Attribute {
  Attribute();
  Attribute(Attribute&&) noexcept;
  Attribute& operator=(Attribute&&) noexcept;
  ~Attribute();

  enum class Style : uint8_t { Outer, Inner };
  enum class Meta : uint8_t { Path, List, NameValue };
  Style style = Style::Outer;
  const Token* pound = nullptr;
  const Token* bracket = nullptr;  // the [...] group
  Path path;
  Meta meta = Meta::Path;
  const Token* list = nullptr;  // Meta::List: the delimited group after the path
  const Token* eq = nullptr;    // Meta::NameValue: the `=`
  TokenRange value;             // Meta::NameValue: the tokens after `=`
  TokenRange range;             // from `#` through `]`
};

// A path in expression position: outer attributes, an optional qualified
// self, an optional leading `::`, segments with `::<...>` arguments.
struct ExprPath {
  Vec<Attribute> attrs;
  TypePtr qself;
  Path path;
  TokenRange range;
};

struct GenericParam {
  GenericParam();
  GenericParam(GenericParam&&) noexcept;
  GenericParam& operator=(GenericParam&&) noexcept;
  ~GenericParam();

  enum class Kind : uint8_t { Lifetime, Type, Const };
  Kind kind = Kind::Type;
  Vec<Attribute> attrs;
  const Token* ident = nullptr;  // Lifetime: the name after the apostrophe
  TokenRange name;               // `'a`, `T` or `N`
  TokenRange decl;               // attributes, name, bounds or const type; no default
};

struct WhereClause {
  const Token* where_token = nullptr;
  Vec<TokenRange> predicates;
  bool trailing_comma = false;
};

struct Generics {
  Generics();
  Generics(Generics&&) noexcept;
  Generics& operator=(Generics&&) noexcept;
  ~Generics();

  Vec<GenericParam> params;  // in declared order
  Optional<WhereClause> where_clause;
};

enum class FieldsKind : uint8_t { Named, Unnamed, Unit };

struct Field {
  Field();
  Field(Field&&) noexcept;
  Field& operator=(Field&&) noexcept;
  ~Field();

  Vec<Attribute> attrs;
  TokenRange vis;                // empty when none is written
  const Token* ident = nullptr;  // null for a tuple field
  Type ty;
  TokenRange range;
};

struct Fields {
  FieldsKind kind = FieldsKind::Unit;
  Vec<Field> fields;
};

struct Variant {
  Variant();
  Variant(Variant&&) noexcept;
  Variant& operator=(Variant&&) noexcept;
  ~Variant();

  Vec<Attribute> attrs;
  const Token* ident = nullptr;
  Fields fields;
  Optional<TokenRange> discriminant;  // the expression after `=`
  TokenRange range;                   // attributes included
};

enum class DataKind : uint8_t { Struct, Enum, Union };

struct DeriveInput {
  DeriveInput();
  DeriveInput(DeriveInput&&) noexcept;
  DeriveInput& operator=(DeriveInput&&) noexcept;
  ~DeriveInput();

  Vec<Attribute> attrs;
  TokenRange vis;  // empty when none is written
  DataKind kind = DataKind::Struct;
  const Token* ident = nullptr;
  Generics generics;
  Fields fields;          // Struct and Union (a union's are Named)
  Vec<Variant> variants;  // Enum
  TokenRange range;       // the whole definition
};

// Nesting of types, paths and groups deeper than this is refused with
// "nesting too deep" rather than risking the compiler's stack.
inline constexpr int MAX_NESTING = 256;

// The whole stream must be one type definition.
Result<DeriveInput> parse_derive_input(ParseStream& input);
// One type definition from the start of the stream; leaves what follows.
Result<DeriveInput> parse_derive_input_prefix(ParseStream& input);
Result<Type> parse_type(ParseStream& input);
// A type whose trait-object bounds stop before `+` (as after `as` or `->`).
Result<Type> parse_type_without_plus(ParseStream& input);
Result<Path> parse_path(ParseStream& input);
Result<ExprPath> parse_expr_path(ParseStream& input);
// `::<...>`, generic arguments of a method call.
Status parse_turbofish(ParseStream& input);
Result<Vec<Attribute>> parse_outer_attributes(ParseStream& input);
// `#![...]` attributes, as at the start of a block or module.
Result<Vec<Attribute>> parse_inner_attributes(ParseStream& input);
// A where-clause predicate; used to check generated predicates.
Result<TokenRange> parse_where_predicate(ParseStream& input);

}  // namespace zx
