// The grammar rules shared between the parser's files, each taking the
// nesting depth of its caller. Only `type` and `bound` add a level: every
// cycle of the grammar (type in generic argument, bound in constraint, type
// in qualified self, ...) passes through one of them, so checking there caps
// the whole recursive descent. Internal to the syntax-tree parser.
#pragma once

#include "optional.h"
#include "syntax.h"

namespace zx::rules {

// "nesting too deep" at the next token once `depth` passes MAX_NESTING.
Status check_depth(const ParseStream& input, int depth);

inline TokenRange range_from(Cursor begin, const ParseStream& input) noexcept {
  return TokenRange{begin, input.cursor()};
}
TypePtr boxed(Type ty);
// The token of the punctuation or identifier about to be consumed.
const Token* next_punct(const ParseStream& input) noexcept;
const Token* next_ident(const ParseStream& input) noexcept;

// Types (syntax_type.cpp).
Result<Type> type(ParseStream& input, bool allow_plus, int depth);
// An optional `-> Type`, the type without `+` bounds.
Status return_type(ParseStream& input, int depth);

// Paths (syntax_path.cpp). Type-style paths take `<...>` and `(...) -> T`
// arguments on any segment; expression-style ones only `::<...>`.
Result<Path> path(ParseStream& input, bool expr_style, int depth);
Result<TypePath> qpath(ParseStream& input, bool expr_style, int depth);
Status path_rest(ParseStream& input, Path& path, bool expr_style, int depth);
Result<PathArguments> angle_args(ParseStream& input, int depth);
Result<Path> mod_style_path(ParseStream& input);
Result<ExprPath> expr_path(ParseStream& input, int depth);
Status const_argument(ParseStream& input, int depth);

// Bounds and generics (syntax_generics.cpp).
enum class BoundKind : uint8_t { Trait, Lifetime, Capture };
struct BoundList {
  size_t traits = 0;
  Optional<Span> last_lifetime;
};
Result<BoundKind> bound(ParseStream& input, int depth);
Result<BoundList> bounds(ParseStream& input, bool allow_plus, int depth);
Status bound_lifetimes(ParseStream& input, int depth);
Result<Generics> generics(ParseStream& input, int depth);
Result<WhereClause> where_clause(ParseStream& input, int depth);
Result<TokenRange> where_predicate(ParseStream& input, int depth);

// Attributes (syntax_attr.cpp).
Result<Attribute> attribute(ParseStream& input, Attribute::Style style);

}  // namespace zx::rules
