// Which generic type parameters a field type mentions, the bounds generated
// implementations need beyond the user's own, and the split of a
// definition's generics for an impl header.
#pragma once


#include "syntax.h"
#include "vec.h"

namespace zx {

struct ParamsInScope {
  Vec<const Token*> names;  // type parameters, sorted by text as written

  explicit ParamsInScope(const Generics& generics);
  bool intersects(const Type& ty) const;
  void crawl(const Type& ty, bool& found) const;
};

// Recordings are kept as made and merged by the type's text form only when
// the where clause is written: one sort then, instead of a lookup structure
// kept up to date on every insert.
struct InferredBounds {
  struct Recording {
    Text ty_text;     // the text form of `ty`
    Text bound_text;  // the text form of `bound`
    TokenStream ty;
    TokenStream bound;
  };
  Vec<Recording> recorded;  // in the order inserted

  void insert(const TokenStream& ty, const TokenStream& bound);
  // The definition's own where clause followed by one predicate per type;
  // empty when there are no predicates at all.
  TokenStream augment_where_clause(const Generics& generics) const;
};

// «impl_generics», «ty_generics» and «where_clause»; each empty when absent.
struct SplitGenerics {
  TokenStream impl_generics;
  TokenStream ty_generics;
  TokenStream where_clause;
};
SplitGenerics split_for_impl(const Generics& generics);
bool has_type_params(const Generics& generics);

}  // namespace zx
