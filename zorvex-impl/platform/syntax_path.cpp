// Paths: type-style (`Vec<T>`, `Fn(A) -> B`), expression-style (`f::<T>`),
// qualified (`<T as Trait>::X`) and the plain module paths of attributes and
// visibilities, with the generic arguments between angle brackets. `<` and
// `>` are single punctuation characters, so the `>>` closing two argument
// lists arrives as two `>` and each list takes its own.
#include "syntax_rules.h"

namespace zx {
namespace rules {

namespace {

bool peek_path_keyword(const ParseStream& input) {
  return input.peek_keyword("super") || input.peek_keyword("self") || input.peek_keyword("crate") ||
         input.peek_keyword("try");
}

// TypePathFn: `::`? `(` (Type (`,` Type)* `,`?)? `)` (`->` TypeNoBounds)?
Result<PathArguments> fn_args(ParseStream& input, int depth) {
  PathArguments args;
  args.kind = PathArguments::Kind::Parenthesized;
  const Cursor begin = input.cursor();
  if (input.peek_punct("::")) ZX_CHECK(input.parse_punct("::"));
  ZX_TRY(Cursor::Group group, input.parse_group(Delimiter::Parenthesis));
  ParseStream content = parse_inside(input, group);
  while (!content.is_empty()) {
    ZX_CHECK(type(content, true, depth));
    if (content.is_empty()) break;
    ZX_CHECK(content.parse_punct(","));
  }
  ZX_CHECK(return_type(input, depth));
  args.range = range_from(begin, input);
  return args;
}

bool peek_fn_args(const ParseStream& input) {
  return input.peek_group(Delimiter::Parenthesis) ||
         (input.peek_punct("::") && input.ahead(2).peek_group(Delimiter::Parenthesis));
}

// PathSegment: PathIdent (`::`? GenericArgs)?      (expression style: `::` GenericArgs)
// PathIdent: IDENTIFIER | `super` | `self` | `Self` | `crate`
Result<PathSegment> path_segment(ParseStream& input, bool expr_style, int depth) {
  PathSegment segment;
  // A plain name is none of the keywords a path may hold.
  const bool plain = input.peek_ident();
  if (!plain && peek_path_keyword(input)) {
    ZX_TRY(segment.ident, input.parse_any_ident());
    return segment;
  }
  if (!plain && input.peek_keyword("Self")) {
    ZX_TRY(segment.ident, input.parse_any_ident());
  } else {
    ZX_TRY(segment.ident, input.parse_ident());
  }
  if ((!expr_style && input.peek_punct("<") && !input.peek_punct("<=")) ||
      (input.peek_punct("::") && input.ahead(2).peek_punct("<"))) {
    ZX_TRY(segment.arguments, angle_args(input, depth));
  }
  return segment;
}

// GenericArg: Lifetime
Result<GenericArgument> lifetime_argument(ParseStream& input) {
  GenericArgument arg;
  const Cursor begin = input.cursor();
  ZX_TRY(Cursor::Lifetime lifetime, input.parse_lifetime());
  arg.kind = GenericArgument::Kind::Lifetime;
  arg.lifetime = Lifetime{lifetime.apostrophe, lifetime.ident};
  arg.range = range_from(begin, input);
  return arg;
}

// GenericArg: ConstArg
Result<GenericArgument> const_generic_argument(ParseStream& input, int depth) {
  GenericArgument arg;
  const Cursor begin = input.cursor();
  ZX_CHECK(const_argument(input, depth));
  arg.kind = GenericArgument::Kind::Const;
  arg.range = range_from(begin, input);
  return arg;
}

// GenericArgsBinding: IDENT GenericArgs? `=` (Type | ConstArg)
// GenericArgsConstraint: IDENT GenericArgs? `:` TypeParamBounds?
// from the `=` or `:` on, the name having been read as a type.
Result<GenericArgument> binding_argument(ParseStream& input, Cursor begin, int depth) {
  GenericArgument arg;
  if (input.peek_punct("=")) {
    ZX_CHECK(input.parse_punct("="));
    if (input.peek_lit() || input.peek_group(Delimiter::Brace)) {
      ZX_CHECK(const_argument(input, depth));
      arg.kind = GenericArgument::Kind::AssocConst;
    } else {
      ZX_CHECK(type(input, true, depth));
      arg.kind = GenericArgument::Kind::AssocType;
    }
  } else {
    ZX_CHECK(input.parse_punct(":"));
    while (!input.peek_punct(",") && !input.peek_punct(">")) {
      ZX_CHECK(bound(input, depth));
      if (!input.peek_punct("+")) break;
      ZX_CHECK(input.parse_punct("+"));
    }
    arg.kind = GenericArgument::Kind::Constraint;
  }
  arg.range = range_from(begin, input);
  return arg;
}

// GenericArg: Type, or the name of a binding or constraint
Result<GenericArgument> type_argument(ParseStream& input, int depth) {
  const Cursor begin = input.cursor();
  ZX_TRY(Type ty, type(input, true, depth));
  const TypePath* tp = ty.as_path();
  const bool single_ident =
      tp != nullptr && !tp->qself && !tp->path.leading_colon && tp->path.segments.size() == 1 &&
      tp->path.segments[0].arguments.kind != PathArguments::Kind::Parenthesized;
  if (single_ident &&
      (input.peek_punct("=") || (input.peek_punct(":") && !input.peek_punct("::")))) {
    return binding_argument(input, begin, depth);
  }
  GenericArgument arg;
  arg.kind = GenericArgument::Kind::Type;
  arg.ty = boxed(zx::move(ty));
  arg.range = range_from(begin, input);
  return arg;
}

// GenericArg: Lifetime | Type | ConstArg | IDENT GenericArgs? `=` (Type | ConstArg)
//           | IDENT GenericArgs? `:` TypeParamBounds
Result<GenericArgument> generic_argument(ParseStream& input, int depth) {
  if (input.peek_lifetime() && !input.ahead(1).peek_punct("+")) return lifetime_argument(input);
  if (input.peek_lit() || input.peek_group(Delimiter::Brace)) {
    return const_generic_argument(input, depth);
  }
  return type_argument(input, depth);
}

}  // namespace

// GenericArgs: `::`? `<` (GenericArg (`,` GenericArg)* `,`?)? `>`
Result<PathArguments> angle_args(ParseStream& input, int depth) {
  PathArguments args;
  args.kind = PathArguments::Kind::AngleBracketed;
  const Cursor begin = input.cursor();
  if (input.peek_punct("::")) ZX_CHECK(input.parse_punct("::"));
  ZX_CHECK(input.parse_punct("<"));
  while (!input.peek_punct(">")) {
    ZX_TRY(GenericArgument arg, generic_argument(input, depth));
    args.args.push_back(zx::move(arg));
    if (input.peek_punct(">")) break;
    ZX_CHECK(input.parse_punct(","));
  }
  ZX_CHECK(input.parse_punct(">"));
  args.range = range_from(begin, input);
  return args;
}

// Continues a path: (`::` PathSegment)*, and in type style the `(...) -> T`
// arguments a segment without arguments may take.
Status path_rest(ParseStream& input, Path& path, bool expr_style, int depth) {
  while (true) {
    PathSegment& last = path.segments.back();
    if (!expr_style && last.arguments.kind == PathArguments::Kind::None && peek_fn_args(input)) {
      ZX_TRY(last.arguments, fn_args(input, depth));
    }
    if (!input.peek_punct("::") || input.ahead(2).peek_group(Delimiter::Parenthesis)) break;
    ZX_CHECK(input.parse_punct("::"));
    ZX_TRY(PathSegment segment, path_segment(input, expr_style, depth));
    path.segments.push_back(zx::move(segment));
  }
  return success();
}

// Path: `::`? PathSegment (`::` PathSegment)*
Result<Path> path(ParseStream& input, bool expr_style, int depth) {
  Path out;
  const Cursor begin = input.cursor();
  if (input.peek_punct("::")) {
    ZX_CHECK(input.parse_punct("::"));
    out.leading_colon = true;
  }
  ZX_TRY(PathSegment first, path_segment(input, expr_style, depth));
  out.segments.push_back(zx::move(first));
  ZX_CHECK(path_rest(input, out, expr_style, depth));
  out.range = range_from(begin, input);
  return out;
}

namespace {

// QualifiedPathType: `<` Type (`as` TypePath)? `>`, then `::` PathSegment (`::` PathSegment)*
Result<TypePath> qualified_path(ParseStream& input, bool expr_style, int depth) {
  TypePath out;
  const Cursor begin = input.cursor();
  ZX_CHECK(input.parse_punct("<"));
  ZX_TRY(Type self_type, type(input, true, depth));
  out.qself = boxed(zx::move(self_type));
  Path trait_path;
  const bool has_trait = input.peek_keyword("as");
  if (has_trait) {
    ZX_CHECK(input.parse_keyword("as"));
    ZX_TRY(trait_path, path(input, false, depth));
  }
  ZX_CHECK(input.parse_punct(">"));
  ZX_CHECK(input.parse_punct("::"));
  // `<T>::X` has no trait of its own: its path is `::X`.
  if (!has_trait) trait_path.leading_colon = true;
  ZX_TRY(PathSegment segment, path_segment(input, expr_style, depth));
  trait_path.segments.push_back(zx::move(segment));
  ZX_CHECK(path_rest(input, trait_path, expr_style, depth));
  trait_path.range = range_from(begin, input);
  out.path = zx::move(trait_path);
  return out;
}

// Path, as a TypePath without qualified self
Result<TypePath> unqualified_path(ParseStream& input, bool expr_style, int depth) {
  TypePath out;
  ZX_TRY(out.path, path(input, expr_style, depth));
  return out;
}

}  // namespace

// QualifiedPath | Path
Result<TypePath> qpath(ParseStream& input, bool expr_style, int depth) {
  if (input.peek_punct("<")) return qualified_path(input, expr_style, depth);
  return unqualified_path(input, expr_style, depth);
}

// SimplePath: `::`? SimplePathSegment (`::` SimplePathSegment)*
// SimplePathSegment: IDENTIFIER | `super` | `self` | `Self` | `crate`
Result<Path> mod_style_path(ParseStream& input) {
  Path out;
  const Cursor begin = input.cursor();
  if (input.peek_punct("::")) {
    ZX_CHECK(input.parse_punct("::"));
    out.leading_colon = true;
  }
  while (true) {
    PathSegment segment;
    if (peek_path_keyword(input) || input.peek_keyword("Self")) {
      ZX_TRY(segment.ident, input.parse_any_ident());
    } else {
      ZX_TRY(segment.ident, input.parse_ident());
    }
    out.segments.push_back(zx::move(segment));
    if (!input.peek_punct("::")) break;
    ZX_CHECK(input.parse_punct("::"));
  }
  out.range = range_from(begin, input);
  return out;
}

// PathExpression: OuterAttribute* (QualifiedPathInExpression | PathInExpression)
Result<ExprPath> expr_path(ParseStream& input, int depth) {
  ExprPath out;
  const Cursor begin = input.cursor();
  ZX_TRY(out.attrs, parse_outer_attributes(input));
  ZX_TRY(TypePath qualified, qpath(input, true, depth));
  out.qself = zx::move(qualified.qself);
  out.path = zx::move(qualified.path);
  out.range = range_from(begin, input);
  return out;
}

// ConstArg: BlockExpression | `-`? LiteralExpression | PathInExpression
Status const_argument(ParseStream& input, int depth) {
  Lookahead lookahead(input);
  if (lookahead.peek_lit()) return input.parse_lit();
  if (lookahead.peek_ident()) {
    ZX_CHECK(expr_path(input, depth));
    return success();
  }
  if (lookahead.peek_group(Delimiter::Brace)) {
    ZX_CHECK(input.parse_group(Delimiter::Brace));
    return success();
  }
  return lookahead.error();
}

}  // namespace rules

// TypePath: `::`? TypePathSegment (`::` TypePathSegment)*
Result<Path> parse_path(ParseStream& input) {
  return rules::path(input, false, 0);
}

// PathExpression
Result<ExprPath> parse_expr_path(ParseStream& input) {
  return rules::expr_path(input, 0);
}

// Turbofish: `::` GenericArgs
Status parse_turbofish(ParseStream& input) {
  if (!input.peek_punct("::")) return input.error("expected `::`");
  ZX_CHECK(rules::angle_args(input, 0));
  return success();
}

}  // namespace zx
