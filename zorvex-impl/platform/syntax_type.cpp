// Types. Path types and references get structure, since the derive looks
// into them; every other form is parsed in full and kept as its kind and
// token range. The first token decides the form through one lookahead, so an
// unknown start gets the "expected one of: ..." message naming them all.
#include "syntax_rules.h"

namespace zx {
namespace rules {

namespace {

struct Parsed {
  Type ty;
  // A bare trait object of exactly one trait bound, as `for<'a> Trait<'a>`:
  // in parentheses it may still be followed by `+` bounds.
  bool single_bound = false;
};

Result<Parsed> ambiguous(ParseStream& input, bool allow_plus, int depth);

Parsed other(Cursor begin, const ParseStream& input, TypeOther::Kind kind) {
  Parsed out;
  out.ty.range = range_from(begin, input);
  out.ty.other.kind = kind;
  return out;
}

Parsed path_node(Cursor begin, const ParseStream& input, TypePath&& path) {
  Parsed out;
  out.ty.kind = Type::Kind::Path;
  out.ty.range = range_from(begin, input);
  out.ty.path = zx::move(path);
  return out;
}

// The starts of a further bound after `+` in a bare trait object.
bool peek_bound_start(const ParseStream& input) {
  return input.peek_any_ident() || input.peek_punct("::") || input.peek_punct("?") ||
         input.peek_lifetime() || input.peek_group(Delimiter::Parenthesis);
}

// Whether `dyn` here starts a trait object: always where `dyn` is reserved;
// where it may be a name (a 2015 crate), only if a bound follows, as the
// compiler decides it there (`Box<dyn>`, `dyn<T>` are paths to a type of that
// name). A path after `::` is read as a bound: `dyn ::a::Trait` is an object
// in every later edition.
bool peek_dyn_object(const ParseStream& input) {
  if (!input.peek_keyword("dyn")) return false;
  if (!input.peek_ident()) return true;
  const ParseStream next = input.ahead(1);
  return next.peek_ident() || next.peek_keyword("super") || next.peek_keyword("self") ||
         next.peek_keyword("Self") || next.peek_keyword("crate") || next.peek_keyword("for") ||
         next.peek_punct("::") || next.peek_punct("?") || next.peek_lifetime() ||
         next.peek_group(Delimiter::Parenthesis);
}

// ( `+` TypeParamBound )*
Status more_bounds(ParseStream& input, int depth) {
  while (input.peek_punct("+")) {
    ZX_CHECK(input.parse_punct("+"));
    ZX_CHECK(bound(input, depth));
  }
  return success();
}

// Object and impl types need a trait among their bounds, not only lifetimes.
Status require_trait(const BoundList& list, Span start, Text text) {
  if (list.traits > 0) return success();
  return error_spanned(start, list.last_lifetime.value_or(start), zx::move(text));
}

// A None-delimited group, as `$t` of a `ty` fragment arrives. It stays a
// group type unless a path continues after it (`$t::Assoc`, `$p<T>`).
Result<Parsed> group_type(ParseStream& input, Cursor begin, int depth) {
  ZX_TRY(Cursor::Group group, input.parse_group(Delimiter::None));
  ParseStream content = parse_inside(input, group);
  ZX_TRY(Type inner, type(content, true, depth));
  ZX_CHECK(expect_end(content));
  TypePath* inner_path = inner.kind == Type::Kind::Path ? &inner.path : nullptr;
  if (input.peek_punct("::") && input.ahead(2).peek_any_ident()) {
    if (inner_path != nullptr) {
      TypePath joined = zx::move(*inner_path);
      ZX_CHECK(path_rest(input, joined.path, false, depth));
      joined.path.range = range_from(begin, input);
      return path_node(begin, input, zx::move(joined));
    }
    TypePath qualified;
    qualified.qself = boxed(zx::move(inner));
    ZX_TRY(qualified.path, path(input, false, depth));
    return path_node(begin, input, zx::move(qualified));
  }
  const bool generic_follows =
      input.peek_punct("<") || (input.peek_punct("::") && input.ahead(2).peek_punct("<"));
  if (generic_follows && inner_path != nullptr && !inner_path->qself &&
      inner_path->path.segments.back().arguments.kind == PathArguments::Kind::None) {
    TypePath joined = zx::move(*inner_path);
    ZX_TRY(joined.path.segments.back().arguments, angle_args(input, depth));
    ZX_CHECK(path_rest(input, joined.path, false, depth));
    joined.path.range = range_from(begin, input);
    return path_node(begin, input, zx::move(joined));
  }
  return other(begin, input, TypeOther::Kind::Group);
}

// ParenthesizedType: `(` Type `)`        TupleType: `(` `)` | `(` (Type `,`)+ Type? `)`
// and the parenthesized bounds of a bare trait object: `(` Bound `)` (`+` Bound)*
Result<Parsed> paren_type(ParseStream& input, Cursor begin, bool allow_plus, int depth) {
  ZX_TRY(Cursor::Group group, input.parse_group(Delimiter::Parenthesis));
  ParseStream content = parse_inside(input, group);
  if (content.is_empty()) return other(begin, input, TypeOther::Kind::Tuple);
  if (content.peek_lifetime()) {
    ZX_TRY(BoundList list, bounds(content, true, depth));
    ZX_CHECK(
        require_trait(list, content.span(), "at least one trait is required for an object type"));
    ZX_CHECK(expect_end(content));
    return other(begin, input, TypeOther::Kind::Paren);
  }
  if (content.peek_punct("?")) {
    ZX_CHECK(bound(content, depth));
    ZX_CHECK(expect_end(content));
    ZX_CHECK(more_bounds(input, depth));
    return other(begin, input, TypeOther::Kind::TraitObject);
  }
  ZX_TRY(Parsed first, ambiguous(content, true, depth));
  if (content.peek_punct(",")) {
    ZX_CHECK(content.parse_punct(","));
    while (!content.is_empty()) {
      ZX_CHECK(type(content, true, depth));
      if (content.is_empty()) break;
      ZX_CHECK(content.parse_punct(","));
    }
    return other(begin, input, TypeOther::Kind::Tuple);
  }
  ZX_CHECK(expect_end(content));
  // `(Trait) + Send`: the parentheses held the first bound of an object.
  const TypePath* first_path = first.ty.as_path();
  if (allow_plus && input.peek_punct("+") &&
      ((first_path != nullptr && !first_path->qself) || first.single_bound)) {
    ZX_CHECK(more_bounds(input, depth));
    return other(begin, input, TypeOther::Kind::TraitObject);
  }
  return other(begin, input, TypeOther::Kind::Paren);
}

// BareFunctionType: ForLifetimes? `unsafe`? (`extern` Abi?)? `fn`
//                   `(` FunctionParametersMaybeNamedVariadic? `)` (`->` TypeNoBounds)?
// MaybeNamedParam: OuterAttribute* ((IDENTIFIER | `_`) `:`)? Type
// MaybeNamedFunctionParametersVariadic: (MaybeNamedParam `,`)* OuterAttribute* (name `:`)? `...`
// `,`?
Status bare_fn(ParseStream& input, int depth) {
  if (input.peek_keyword("unsafe")) ZX_CHECK(input.parse_keyword("unsafe"));
  if (input.peek_keyword("extern")) {
    ZX_CHECK(input.parse_keyword("extern"));
    if (input.peek_lit_str()) ZX_CHECK(input.parse_lit_str());
  }
  ZX_CHECK(input.parse_keyword("fn"));
  ZX_TRY(Cursor::Group group, input.parse_group(Delimiter::Parenthesis));
  ParseStream args = parse_inside(input, group);
  while (!args.is_empty()) {
    ZX_CHECK(parse_outer_attributes(args));
    const bool named = (args.peek_ident() || args.peek_keyword("_")) &&
                       args.ahead(1).peek_punct(":") && !args.ahead(1).peek_punct("::");
    if (args.peek_punct("...") || (named && args.ahead(2).peek_punct("..."))) {
      if (named) {
        ZX_CHECK(args.parse_any_ident());
        ZX_CHECK(args.parse_punct(":"));
      }
      ZX_CHECK(args.parse_punct("..."));
      if (args.peek_punct(",")) ZX_CHECK(args.parse_punct(","));
      ZX_CHECK(expect_end(args));
      break;
    }
    if (named) {
      ZX_CHECK(args.parse_any_ident());
      ZX_CHECK(args.parse_punct(":"));
    }
    ZX_CHECK(type(args, true, depth));
    if (args.is_empty()) break;
    ZX_CHECK(args.parse_punct(","));
  }
  return return_type(input, depth);
}

// MacroInvocation: SimplePath `!` DelimTokenTree
Result<Parsed> macro_type(ParseStream& input, Cursor begin) {
  ZX_CHECK(input.parse_punct("!"));
  ZX_CHECK(input.parse_any_group());
  return other(begin, input, TypeOther::Kind::Macro);
}

// A bare trait object whose first bound, a path, has been read: `Trait + Send`.
Result<Parsed> bare_object(ParseStream& input, Cursor begin, bool allow_plus, int depth) {
  size_t count = 1;
  bool trailing_plus = false;
  while (allow_plus && input.peek_punct("+")) {
    ZX_CHECK(input.parse_punct("+"));
    if (!peek_bound_start(input)) {
      trailing_plus = true;
      break;
    }
    ZX_CHECK(bound(input, depth));
    ++count;
  }
  Parsed object = other(begin, input, TypeOther::Kind::TraitObject);
  object.single_bound = count == 1 && !trailing_plus;
  return object;
}

// TypePath, a macro type, or a bare trait object that starts with a path:
// `Trait + Send`, `for<'a> Trait<'a>`.
Result<Parsed> path_type(ParseStream& input, Cursor begin, bool allow_plus, bool has_binder,
                         int depth) {
  ZX_TRY(TypePath tp, qpath(input, false, depth));
  if (!tp.qself) {
    bool mod_style = true;
    for (const PathSegment& segment : tp.path.segments) {
      mod_style = mod_style && segment.arguments.kind == PathArguments::Kind::None;
    }
    if (mod_style && input.peek_punct("!") && !input.peek_punct("!=")) {
      return macro_type(input, begin);
    }
    if (has_binder || (allow_plus && input.peek_punct("+"))) {
      return bare_object(input, begin, allow_plus, depth);
    }
  }
  return path_node(begin, input, zx::move(tp));
}

// ArrayType: `[` Type `;` Expression `]`        SliceType: `[` Type `]`
Result<Parsed> bracket_type(ParseStream& input, Cursor begin, int depth) {
  ZX_TRY(Cursor::Group group, input.parse_group(Delimiter::Bracket));
  ParseStream content = parse_inside(input, group);
  ZX_CHECK(type(content, true, depth));
  if (!content.peek_punct(";")) {
    ZX_CHECK(expect_end(content));
    return other(begin, input, TypeOther::Kind::Slice);
  }
  ZX_CHECK(content.parse_punct(";"));
  // The length is a const expression; it runs to the closing bracket.
  if (content.is_empty()) return content.error("expected expression");
  while (!content.is_empty()) ZX_CHECK(content.parse_token_tree());
  return other(begin, input, TypeOther::Kind::Array);
}

// RawPointerType: `*` (`mut` | `const`) TypeNoBounds
Result<Parsed> pointer_type(ParseStream& input, Cursor begin, int depth) {
  ZX_CHECK(input.parse_punct("*"));
  Lookahead lookahead(input);
  if (lookahead.peek_keyword("const") || lookahead.peek_keyword("mut")) {
    ZX_CHECK(input.parse_any_ident());
  } else {
    return lookahead.error();
  }
  ZX_CHECK(type(input, false, depth));
  return other(begin, input, TypeOther::Kind::Ptr);
}

// ReferenceType: `&` Lifetime? `mut`? TypeNoBounds
Result<Parsed> reference_type(ParseStream& input, Cursor begin, int depth) {
  ZX_CHECK(input.parse_punct("&"));
  Parsed out;
  out.ty.kind = Type::Kind::Reference;
  TypeReference& ref = out.ty.reference;
  if (input.peek_lifetime()) {
    ZX_TRY(Cursor::Lifetime lifetime, input.parse_lifetime());
    ref.lifetime = Lifetime{lifetime.apostrophe, lifetime.ident};
  }
  if (input.peek_keyword("mut")) {
    ZX_CHECK(input.parse_keyword("mut"));
    ref.mutability = true;
  }
  ZX_TRY(Type elem, type(input, false, depth));
  ref.elem = boxed(zx::move(elem));
  out.ty.range = range_from(begin, input);
  return out;
}

// NeverType: `!`
Result<Parsed> never_type(ParseStream& input, Cursor begin) {
  ZX_CHECK(input.parse_punct("!"));
  return other(begin, input, TypeOther::Kind::Never);
}

// InferredType: `_`
Result<Parsed> infer_type(ParseStream& input, Cursor begin) {
  ZX_CHECK(input.parse_keyword("_"));
  return other(begin, input, TypeOther::Kind::Infer);
}

// BareFunctionType, after its ForLifetimes
Result<Parsed> bare_fn_type(ParseStream& input, Cursor begin, int depth) {
  ZX_CHECK(bare_fn(input, depth));
  return other(begin, input, TypeOther::Kind::BareFn);
}

// TraitObjectType: `dyn` TypeParamBounds        ImplTraitType: `impl` TypeParamBounds
// and a bare object that starts with a lifetime: `'a + Trait`.
Result<Parsed> bounds_type(ParseStream& input, Cursor begin, bool allow_plus, int depth) {
  const bool is_impl = input.peek_keyword("impl");
  const Span start = input.span();
  if (input.peek_keyword("dyn") || is_impl) {
    ZX_CHECK(input.parse_any_ident());
  } else {
    allow_plus = true;
  }
  ZX_TRY(BoundList list, bounds(input, allow_plus, depth));
  ZX_CHECK(require_trait(list, start,
                         is_impl ? "at least one trait must be specified"
                                 : "at least one trait is required for an object type"));
  return other(begin, input, is_impl ? TypeOther::Kind::ImplTrait : TypeOther::Kind::TraitObject);
}

// After `for<...>` only a path or a function pointer may follow.
Status after_binder(ParseStream& input, Lookahead& lookahead, int depth) {
  ZX_CHECK(bound_lifetimes(input, depth));
  lookahead = Lookahead(input);
  const bool allowed = lookahead.peek_ident() || lookahead.peek_keyword("fn") ||
                       lookahead.peek_keyword("unsafe") || lookahead.peek_keyword("extern") ||
                       lookahead.peek_keyword("super") || lookahead.peek_keyword("self") ||
                       lookahead.peek_keyword("Self") || lookahead.peek_keyword("crate");
  if (!allowed || input.peek_keyword("dyn")) return lookahead.error();
  return success();
}

// Type: TypeNoBounds | ImplTraitType | TraitObjectType
// Only dispatch happens here, each form in a function of its own: this frame
// is on the stack once per nesting level.
Result<Parsed> ambiguous(ParseStream& input, bool allow_plus, int depth) {
  ZX_CHECK(check_depth(input, depth));
  const int inner = depth + 1;
  const Cursor begin = input.cursor();
  if (input.peek_group(Delimiter::None)) return group_type(input, begin, inner);
  // Most types start with a plain name, which none of the keywords tried
  // below is: a path, decided without trying them.
  if (input.peek_ident()) {
    if (peek_dyn_object(input)) return bounds_type(input, begin, allow_plus, inner);
    return path_type(input, begin, allow_plus, false, inner);
  }

  bool has_binder = false;
  Lookahead lookahead(input);
  if (lookahead.peek_keyword("for")) {
    ZX_CHECK(after_binder(input, lookahead, inner));
    has_binder = true;
  }
  if (lookahead.peek_group(Delimiter::Parenthesis)) {
    return paren_type(input, begin, allow_plus, inner);
  }
  if (lookahead.peek_keyword("fn") || lookahead.peek_keyword("unsafe") ||
      lookahead.peek_keyword("extern")) {
    return bare_fn_type(input, begin, inner);
  }
  if (lookahead.peek_ident() || input.peek_keyword("super") || input.peek_keyword("self") ||
      input.peek_keyword("Self") || input.peek_keyword("crate") || lookahead.peek_punct("::") ||
      lookahead.peek_punct("<")) {
    return path_type(input, begin, allow_plus, has_binder, inner);
  }
  if (lookahead.peek_keyword("dyn")) return bounds_type(input, begin, allow_plus, inner);
  if (lookahead.peek_group(Delimiter::Bracket)) return bracket_type(input, begin, inner);
  if (lookahead.peek_punct("*")) return pointer_type(input, begin, inner);
  if (lookahead.peek_punct("&")) return reference_type(input, begin, inner);
  if (lookahead.peek_punct("!")) return never_type(input, begin);
  if (lookahead.peek_keyword("impl")) return bounds_type(input, begin, allow_plus, inner);
  if (lookahead.peek_keyword("_")) return infer_type(input, begin);
  if (lookahead.peek_lifetime()) return bounds_type(input, begin, true, inner);
  return lookahead.error();
}

}  // namespace

// Type, or TypeNoBounds when `+` is not allowed
Result<Type> type(ParseStream& input, bool allow_plus, int depth) {
  ZX_TRY(Parsed parsed, ambiguous(input, allow_plus, depth));
  return zx::move(parsed.ty);
}

// FunctionReturnType: `->` TypeNoBounds
Status return_type(ParseStream& input, int depth) {
  if (!input.peek_punct("->")) return success();
  ZX_CHECK(input.parse_punct("->"));
  ZX_CHECK(type(input, false, depth));
  return success();
}

}  // namespace rules

// Type
Result<Type> parse_type(ParseStream& input) {
  return rules::type(input, true, 0);
}

// TypeNoBounds, or a Type whose bounds stop before `+`
Result<Type> parse_type_without_plus(ParseStream& input) {
  return rules::type(input, false, 0);
}

}  // namespace zx
