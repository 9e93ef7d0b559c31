// What a rejected definition still gets: its compile error, then an empty
// error-trait impl and a Display impl that is never reached, so the type
// implements both and no follow-on "trait not implemented" errors bury the
// one that matters. Works from the parsed definition alone: the model may
// not exist.
#include "fallback.h"

#include "expand.h"
#include "generics.h"
#include "lib.h"
#include "quote.h"

namespace zx::fallback {

TokenStream expand(const DeriveInput& node, Error error) {
  const Span site = Span::call_site();
  TokenStream out = to_compile_error(error);
  const Token ty = call_site_ident(*node.ident);
  const SplitGenerics split = split_for_impl(node.generics);

  // The error trait requires Debug, which the user may not have derived. A
  // bound on a concrete type that does not hold is an error of its own; under
  // a binder the type does not use, the compiler leaves the bound to each use
  // of the impl instead, so the only error at the definition stays the one
  // reported above.
  TokenStream where_clause;
  where_clause.ident("where", site);
  if (!split.where_clause.empty()) {
    // The split's clause is `where` followed by the user's predicates as
    // written; only the predicates are taken over.
    where_clause.append(split.where_clause.tokens.data() + 1,
                        split.where_clause.tokens.data() + split.where_clause.tokens.size());
    if (!node.generics.where_clause->trailing_comma) where_clause.punct(',', Spacing::Alone, site);
  }
  static const Template kExpand("for<'workaround> $ty $tg: ::core::fmt::Debug,");
  quote(where_clause, site, kExpand, {{"ty", ty}, {"tg", split.ty_generics}});

  static const Template kExpand2(
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl $ig ::zorvex::__private::Error for $ty $tg $where {} "
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl $ig ::core::fmt::Display for $ty $tg $display_where { "
      "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { "
      "::core::unreachable!() } }");
  quote(out, site, kExpand2,
        {{"ig", split.impl_generics},
         {"ty", ty},
         {"tg", split.ty_generics},
         {"where", where_clause},
         {"display_where", split.where_clause}});
  return out;
}

}  // namespace zx::fallback
