// Generic parameters, where clauses and the bounds they share with trait
// object and impl types. A parameter keeps two ranges: its name, and its
// declaration as an impl header repeats it (attributes, name, bounds or const
// type, without the default), which generated code copies token for token.
#include "syntax_rules.h"

namespace zx {
namespace rules {

namespace {

// Whether `async` here modifies the bound: always where `async` is
// reserved; where it may be a name (a 2015 crate), only if the rest of a
// bound follows, as in `async Fn()`, and not as in `T: async + Send`.
bool peek_async_modifier(const ParseStream& input) {
  if (!input.peek_keyword("async")) return false;
  if (!input.peek_ident()) return true;
  const ParseStream next = input.ahead(1);
  return next.peek_any_ident() || next.peek_punct("::") || next.peek_punct("?") ||
         next.peek_punct("!");
}

// TraitBound: ForLifetimes? (`~`? `const`)? `async`? (`?` | `!`)? ForLifetimes? TypePath
Status trait_bound(ParseStream& input, int depth) {
  bool has_binder = false;
  if (input.peek_keyword("for")) {
    ZX_CHECK(bound_lifetimes(input, depth));
    has_binder = true;
  }
  if (input.peek_punct("~")) {
    ZX_CHECK(input.parse_punct("~"));
    ZX_CHECK(input.parse_keyword("const"));
  } else if (input.peek_keyword("const")) {
    ZX_CHECK(input.parse_keyword("const"));
  }
  if (peek_async_modifier(input)) ZX_CHECK(input.parse_keyword("async"));
  if (input.peek_punct("?") || input.peek_punct("!")) {
    ZX_CHECK(input.parse_punct(input.peek_punct("?") ? "?" : "!"));
    if (!has_binder && input.peek_keyword("for")) ZX_CHECK(bound_lifetimes(input, depth));
  }
  ZX_CHECK(path(input, false, depth));
  return success();
}

// UseBound: `use` `<` ((Lifetime | IDENTIFIER | `Self`) `,`)* (Lifetime | IDENTIFIER | `Self`)? `>`
Status precise_capture(ParseStream& input) {
  ZX_CHECK(input.parse_keyword("use"));
  ZX_CHECK(input.parse_punct("<"));
  while (true) {
    Lookahead param(input);
    if (param.peek_lifetime()) {
      ZX_CHECK(input.parse_lifetime());
    } else if (param.peek_ident() || input.peek_keyword("Self")) {
      ZX_CHECK(input.parse_any_ident());
    } else if (param.peek_punct(">")) {
      // Reached straight after `<` or after a comma, so both `use<>` and `use<'a,>` are accepted.
      // The `>` itself is consumed after the loop.
      break;
    } else {
      return param.error();
    }
    Lookahead separator(input);
    if (separator.peek_punct(",")) {
      ZX_CHECK(input.parse_punct(","));
    } else if (separator.peek_punct(">")) {
      break;
    } else {
      return separator.error();
    }
  }
  ZX_CHECK(input.parse_punct(">"));
  return success();
}

// LifetimeParam: Lifetime (`:` LifetimeBounds)?     LifetimeBounds: (Lifetime `+`)* Lifetime?
Status lifetime_bounds(ParseStream& input) {
  // Testing for the end before each lifetime lets the list be empty, as in `'a:`, or end in a
  // plus, as in `'a: 'b +`. The closing `,` or `>` is left for the caller.
  while (!input.peek_punct(",") && !input.peek_punct(">")) {
    ZX_CHECK(input.parse_lifetime());
    if (!input.peek_punct("+")) break;
    ZX_CHECK(input.parse_punct("+"));
  }
  return success();
}

// Tells where a predicate or a whole where clause stops, without consuming anything. A single `:`
// ends it but `::` does not, because a type or bound may begin with a leading `::` as in
// `::std::fmt::Debug`.
bool at_predicate_end(const ParseStream& input) {
  return input.is_empty() || input.peek_group(Delimiter::Brace) || input.peek_punct(",") ||
         input.peek_punct(";") || (input.peek_punct(":") && !input.peek_punct("::")) ||
         input.peek_punct("=");
}

// GenericParam: OuterAttribute* (LifetimeParam | TypeParam | ConstParam)
// TypeParam: IDENTIFIER (`:` TypeParamBounds?)? (`=` Type)?
// ConstParam: `const` IDENTIFIER `:` Type (`=` (Block | IDENTIFIER | `-`? Literal))?
Result<GenericParam> generic_param(ParseStream& input, int depth) {
  GenericParam param;
  // Taken before the attributes so that decl includes them, while name gets its own later start.
  const Cursor begin = input.cursor();
  ZX_TRY(param.attrs, parse_outer_attributes(input));
  Lookahead lookahead(input);
  if (lookahead.peek_lifetime()) {
    const Cursor name = input.cursor();
    ZX_TRY(Cursor::Lifetime lifetime, input.parse_lifetime());
    param.kind = GenericParam::Kind::Lifetime;
    param.ident = lifetime.ident;
    param.name = range_from(name, input);
    if (input.peek_punct(":")) {
      ZX_CHECK(input.parse_punct(":"));
      ZX_CHECK(lifetime_bounds(input));
    }
    param.decl = range_from(begin, input);
    return param;
  }
  if (lookahead.peek_ident()) {
    const Cursor name = input.cursor();
    ZX_TRY(param.ident, input.parse_ident());
    param.kind = GenericParam::Kind::Type;
    param.name = range_from(name, input);
    // `::` is excluded because it is not the colon that introduces bounds. It stays unread, and
    // the caller then fails when it asks for a comma.
    if (input.peek_punct(":") && !input.peek_punct("::")) {
      ZX_CHECK(input.parse_punct(":"));
      // The end is tested before each bound, so `T:` and `T: Clone +` both pass. `=` is among the
      // stops because a default may follow the bounds directly.
      while (!input.peek_punct(",") && !input.peek_punct(">") && !input.peek_punct("=")) {
        ZX_CHECK(bound(input, depth));
        if (!input.peek_punct("+")) break;
        ZX_CHECK(input.parse_punct("+"));
      }
    }
    // Must come before the default is read, since the range runs up to the current position. For
    // `#[a] T: Clone = u8`, name is `T` and decl is `#[a] T: Clone`.
    param.decl = range_from(begin, input);
    if (input.peek_punct("=")) {
      ZX_CHECK(input.parse_punct("="));
      // The default is parsed only to check it and move past it; nothing of it is kept in the
      // param.
      ZX_CHECK(type(input, true, depth));
    }
    return param;
  }
  if (lookahead.peek_keyword("const")) {
    ZX_CHECK(input.parse_keyword("const"));
    const Cursor name = input.cursor();
    ZX_TRY(param.ident, input.parse_ident());
    param.kind = GenericParam::Kind::Const;
    param.name = range_from(name, input);
    ZX_CHECK(input.parse_punct(":"));
    ZX_CHECK(type(input, true, depth));
    // As for a type parameter, the range is closed before the default: `const N: usize = 3` gives
    // the decl `const N: usize`, and the name `N` without its keyword.
    param.decl = range_from(begin, input);
    if (input.peek_punct("=")) {
      ZX_CHECK(input.parse_punct("="));
      ZX_CHECK(const_argument(input, depth));
    }
    return param;
  }
  return lookahead.error();
}

}  // namespace

// TypeParamBound: Lifetime | TraitBound | `(` TraitBound `)` | UseBound
Result<BoundKind> bound(ParseStream& input, int depth) {
  ZX_CHECK(check_depth(input, depth));
  if (input.peek_lifetime()) {
    ZX_CHECK(input.parse_lifetime());
    return BoundKind::Lifetime;
  }
  if (input.peek_keyword("use")) {
    ZX_CHECK(precise_capture(input));
    return BoundKind::Capture;
  }
  if (input.peek_group(Delimiter::Parenthesis)) {
    ZX_TRY(Cursor::Group group, input.parse_group(Delimiter::Parenthesis));
    ParseStream content = parse_inside(input, group);
    ZX_CHECK(trait_bound(content, depth + 1));
    ZX_CHECK(expect_end(content));
    return BoundKind::Trait;
  }
  ZX_CHECK(trait_bound(input, depth + 1));
  return BoundKind::Trait;
}

// TypeParamBounds: TypeParamBound (`+` TypeParamBound)* `+`?
// (one bound only where `+` is not allowed)
Result<BoundList> bounds(ParseStream& input, bool allow_plus, int depth) {
  BoundList list;
  while (true) {
    // Saved before the bound is parsed, because afterwards the stream already stands on the next
    // token.
    const Span span = input.span();
    ZX_TRY(BoundKind kind, bound(input, depth));
    if (kind == BoundKind::Lifetime) list.last_lifetime = span;
    // A `use<...>` capture counts with the traits. `'a + Send + use<T>` gives traits = 2, with
    // last_lifetime at `'a`.
    if (kind != BoundKind::Lifetime) ++list.traits;
    if (!(allow_plus && input.peek_punct("+"))) break;
    ZX_CHECK(input.parse_punct("+"));
    // A `+` has just been consumed, so this decides whether it was a trailing one. Keywords such
    // as `for`, `const` and `use` are covered by peek_any_ident. In `Send + >` nothing matches,
    // and the list ends with the plus already taken.
    if (!(input.peek_any_ident() || input.peek_punct("::") || input.peek_punct("?") ||
          input.peek_lifetime() || input.peek_group(Delimiter::Parenthesis) ||
          input.peek_punct("~"))) {
      break;
    }
  }
  return list;
}

// ForLifetimes: `for` `<` (GenericParam (`,` GenericParam)* `,`?)? `>`
Status bound_lifetimes(ParseStream& input, int depth) {
  ZX_CHECK(input.parse_keyword("for"));
  ZX_CHECK(input.parse_punct("<"));
  while (!input.peek_punct(">")) {
    // Uses the same rule as a definition's own parameters, so type and const parameters are
    // accepted here too. The result is discarded.
    ZX_CHECK(generic_param(input, depth));
    if (input.peek_punct(">")) break;
    ZX_CHECK(input.parse_punct(","));
  }
  ZX_CHECK(input.parse_punct(">"));
  return success();
}

// GenericParams: `<` (GenericParam (`,` GenericParam)* `,`?)? `>`
Result<Generics> generics(ParseStream& input, int depth) {
  Generics out;
  // No `<` means no parameters: the result is empty and the stream has not moved. The where clause
  // is not read here, since in a tuple struct it comes after the fields; the item parser fills it
  // in.
  if (!input.peek_punct("<")) return out;
  ZX_CHECK(input.parse_punct("<"));
  while (!input.peek_punct(">")) {
    ZX_TRY(GenericParam param, generic_param(input, depth));
    out.params.push_back(zx::move(param));
    // After a parameter either `>` or a comma must follow. The loop condition then accepts `>`
    // after the comma, so `<T,>` is valid but `<T U>` is not.
    if (input.peek_punct(">")) break;
    ZX_CHECK(input.parse_punct(","));
  }
  ZX_CHECK(input.parse_punct(">"));
  return out;
}

// WherePredicate: Lifetime `:` LifetimeBounds
//               | ForLifetimes? Type `:` TypeParamBounds?
Result<TokenRange> where_predicate(ParseStream& input, int depth) {
  const Cursor begin = input.cursor();
  // Both tokens are checked before either is consumed, so a lifetime without a colon still goes to
  // the type rule below from the same position.
  if (input.peek_lifetime() && input.ahead(1).peek_punct(":")) {
    ZX_CHECK(input.parse_lifetime());
    ZX_CHECK(input.parse_punct(":"));
    while (!at_predicate_end(input)) {
      ZX_CHECK(input.parse_lifetime());
      if (!input.peek_punct("+")) break;
      ZX_CHECK(input.parse_punct("+"));
    }
    return range_from(begin, input);
  }
  if (input.peek_keyword("for")) ZX_CHECK(bound_lifetimes(input, depth));
  ZX_CHECK(type(input, true, depth));
  ZX_CHECK(input.parse_punct(":"));
  // The bounds may be missing, as in `T:`, or end in a plus. The token that ends the predicate is
  // left for the caller.
  while (!at_predicate_end(input)) {
    ZX_CHECK(bound(input, depth));
    if (!input.peek_punct("+")) break;
    ZX_CHECK(input.parse_punct("+"));
  }
  return range_from(begin, input);
}

// WhereClause: `where` (WherePredicate `,`)* WherePredicate?
Result<WhereClause> where_clause(ParseStream& input, int depth) {
  WhereClause out;
  // Has to be read before parse_keyword moves past it.
  out.where_token = next_ident(input);
  ZX_CHECK(input.parse_keyword("where"));
  // A bare `where` before `{` or `;` gives no predicates and trailing_comma false. `where T: A, U:
  // B,` gives two predicates and true, as the flag is reset after each predicate and set again
  // only when a comma follows it.
  while (!at_predicate_end(input)) {
    ZX_TRY(TokenRange predicate, where_predicate(input, depth));
    out.predicates.push_back(predicate);
    out.trailing_comma = false;
    if (!input.peek_punct(",")) break;
    ZX_CHECK(input.parse_punct(","));
    out.trailing_comma = true;
  }
  return out;
}

}  // namespace rules

// Starts the nesting count at 0. Tokens after the predicate are not treated as an error here, so a
// caller that wants the whole stream used must check for its end.
Result<TokenRange> parse_where_predicate(ParseStream& input) {
  return rules::where_predicate(input, 0);
}

}  // namespace zx
