// The type definition itself: struct, enum or union, with visibilities,
// field lists and variants. A discriminant is not parsed as an expression;
// its tokens are stepped over to the `,` that ends the variant, parsing only
// where a comma could belong to the expression: inside `::<...>` arguments,
// a qualified path `<T as Trait<A, B>>::X`, or the type after `as`.
#include "syntax_rules.h"

namespace zx {
namespace rules {

namespace {

// Visibility: `pub` (`(` `crate` `)` | `(` `self` `)` | `(` `super` `)` | `(` `in` SimplePath `)`)?
// An empty None group counts as a visibility: it is an empty `$vis` fragment.
Result<TokenRange> visibility(ParseStream& input) {
  const Cursor begin = input.cursor();
  if (auto group = input.cursor().group(Delimiter::None)) {
    if (ParseStream(group->inside).is_empty()) {
      input.set_cursor(group->next);
      return range_from(begin, input);
    }
  }
  if (!input.peek_keyword("pub")) return range_from(begin, input);
  ZX_CHECK(input.parse_keyword("pub"));
  if (auto group = input.cursor().group(Delimiter::Parenthesis)) {
    ParseStream content = parse_inside(input, *group);
    if (content.peek_keyword("crate") || content.peek_keyword("self") ||
        content.peek_keyword("super")) {
      ZX_CHECK(content.parse_any_ident());
      // Otherwise the parentheses are a tuple field's type: `pub (crate::A)`.
      if (content.is_empty()) input.set_cursor(group->next);
    } else if (content.peek_keyword("in")) {
      ZX_CHECK(content.parse_keyword("in"));
      ZX_CHECK(mod_style_path(content));
      ZX_CHECK(expect_end(content));
      input.set_cursor(group->next);
    }
  }
  return range_from(begin, input);
}

// StructField: OuterAttribute* Visibility? IDENTIFIER `:` Type
// TupleField: OuterAttribute* Visibility? Type
Result<Field> field(ParseStream& input, bool named) {
  Field out;
  const Cursor begin = input.cursor();
  ZX_TRY(out.attrs, parse_outer_attributes(input));
  ZX_TRY(out.vis, visibility(input));
  if (named) {
    ZX_TRY(out.ident, input.parse_ident());
    ZX_CHECK(input.parse_punct(":"));
  }
  ZX_TRY(out.ty, type(input, true, 0));
  out.range = range_from(begin, input);
  return out;
}

// StructFields: StructField (`,` StructField)* `,`?      (in braces)
// TupleFields: TupleField (`,` TupleField)* `,`?          (in parentheses)
Result<Fields> fields(const ParseStream& outer, const Cursor::Group& group, FieldsKind kind) {
  Fields out;
  out.kind = kind;
  ParseStream content = parse_inside(outer, group);
  while (!content.is_empty()) {
    ZX_TRY(Field one, field(content, kind == FieldsKind::Named));
    out.fields.push_back(zx::move(one));
    if (content.is_empty()) break;
    ZX_CHECK(content.parse_punct(","));
  }
  return out;
}

// Whether an identifier ends an operand, for telling `a < b` from `<T>::X`.
bool ends_operand(const Token& ident, Reserved reserved) {
  static constexpr Str OPERAND_WORDS[] = {"self", "Self", "super", "crate", "true", "false"};
  if (!is_reserved_word(ident.text, reserved)) return true;
  for (Str word : OPERAND_WORDS) {
    if (word == ident.text) return true;
  }
  return false;
}

// EnumItemDiscriminant: `=` Expression, up to the `,` outside any group.
Result<TokenRange> discriminant(ParseStream& input) {
  const Cursor begin = input.cursor();
  if (input.is_empty() || input.peek_punct(",")) return input.error("expected expression");
  bool operand = false;  // the previous token ends an operand
  bool joint = false;    // the previous token is a punctuation joint to this one
  while (!input.is_empty() && !input.peek_punct(",")) {
    if (input.peek_punct("::") && input.ahead(2).peek_punct("<")) {
      ZX_CHECK(parse_turbofish(input));
      operand = true;
      joint = false;
      continue;
    }
    if (!operand && !joint && input.peek_punct("<")) {
      ZX_CHECK(expr_path(input, 0));
      operand = true;
      joint = false;
      continue;
    }
    if (input.peek_keyword("as")) {
      ZX_CHECK(input.parse_keyword("as"));
      ZX_CHECK(type(input, false, 0));
      operand = true;
      joint = false;
      continue;
    }
    ZX_TRY(const Token* tree, input.parse_token_tree());
    switch (tree->kind) {
      case Token::Kind::Punct:
        operand = tree->ch == '?';
        joint = tree->spacing == Spacing::Joint;
        break;
      case Token::Kind::Ident:
        operand = ends_operand(*tree, input.reserved());
        joint = false;
        break;
      default:
        operand = true;
        joint = false;
        break;
    }
  }
  return range_from(begin, input);
}

// EnumItem: OuterAttribute* Visibility? IDENTIFIER (EnumItemTuple | EnumItemStruct)?
//           EnumItemDiscriminant?
Result<Variant> variant(ParseStream& input) {
  Variant out;
  const Cursor begin = input.cursor();
  ZX_TRY(out.attrs, parse_outer_attributes(input));
  ZX_CHECK(visibility(input));
  ZX_TRY(out.ident, input.parse_ident());
  if (auto braced = input.cursor().group(Delimiter::Brace)) {
    input.set_cursor(braced->next);
    ZX_TRY(out.fields, fields(input, *braced, FieldsKind::Named));
  } else if (auto paren = input.cursor().group(Delimiter::Parenthesis)) {
    input.set_cursor(paren->next);
    ZX_TRY(out.fields, fields(input, *paren, FieldsKind::Unnamed));
  }
  if (input.peek_punct("=")) {
    ZX_CHECK(input.parse_punct("="));
    ZX_TRY(out.discriminant, discriminant(input));
  }
  out.range = range_from(begin, input);
  return out;
}

// Struct: `struct` IDENTIFIER GenericParams? WhereClause? (`{` StructFields? `}` | `;`)
//       | `struct` IDENTIFIER GenericParams? `(` TupleFields? `)` WhereClause? `;`
Status struct_body(ParseStream& input, DeriveInput& out) {
  Lookahead lookahead(input);
  if (lookahead.peek_keyword("where")) {
    ZX_TRY(out.generics.where_clause, where_clause(input, 0));
    lookahead = Lookahead(input);
  }
  if (!out.generics.where_clause && lookahead.peek_group(Delimiter::Parenthesis)) {
    ZX_TRY(Cursor::Group paren, input.parse_group(Delimiter::Parenthesis));
    ZX_TRY(out.fields, fields(input, paren, FieldsKind::Unnamed));
    lookahead = Lookahead(input);
    if (lookahead.peek_keyword("where")) {
      ZX_TRY(out.generics.where_clause, where_clause(input, 0));
      lookahead = Lookahead(input);
    }
    if (!lookahead.peek_punct(";")) return lookahead.error();
    ZX_CHECK(input.parse_punct(";"));
    return success();
  }
  if (lookahead.peek_group(Delimiter::Brace)) {
    ZX_TRY(Cursor::Group brace, input.parse_group(Delimiter::Brace));
    ZX_TRY(out.fields, fields(input, brace, FieldsKind::Named));
    return success();
  }
  if (lookahead.peek_punct(";")) {
    ZX_CHECK(input.parse_punct(";"));
    out.fields = Fields{};
    return success();
  }
  return lookahead.error();
}

// Enumeration: `enum` IDENTIFIER GenericParams? WhereClause? `{` EnumItems? `}`
// EnumItems: EnumItem (`,` EnumItem)* `,`?
Status enum_body(ParseStream& input, DeriveInput& out) {
  if (input.peek_keyword("where")) {
    ZX_TRY(out.generics.where_clause, where_clause(input, 0));
  }
  ZX_TRY(Cursor::Group brace, input.parse_group(Delimiter::Brace));
  ParseStream content = parse_inside(input, brace);
  while (!content.is_empty()) {
    ZX_TRY(Variant one, variant(content));
    out.variants.push_back(zx::move(one));
    if (content.is_empty()) break;
    ZX_CHECK(content.parse_punct(","));
  }
  return success();
}

// Union: `union` IDENTIFIER GenericParams? WhereClause? `{` StructFields? `}`
Status union_body(ParseStream& input, DeriveInput& out) {
  if (input.peek_keyword("where")) {
    ZX_TRY(out.generics.where_clause, where_clause(input, 0));
  }
  ZX_TRY(Cursor::Group brace, input.parse_group(Delimiter::Brace));
  ZX_TRY(out.fields, fields(input, brace, FieldsKind::Named));
  return success();
}

}  // namespace

}  // namespace rules

// Item: OuterAttribute* Visibility? (Struct | Enumeration | Union)
Result<DeriveInput> parse_derive_input_prefix(ParseStream& outer) {
  // The compiler has parsed the definition in the crate's edition, so
  // 2015's names are names here (see Reserved).
  ParseStream input(outer.cursor(), Reserved::Edition2015);
  DeriveInput out;
  const Cursor begin = input.cursor();
  ZX_TRY(out.attrs, parse_outer_attributes(input));
  ZX_TRY(out.vis, rules::visibility(input));
  Lookahead lookahead(input);
  if (lookahead.peek_keyword("struct")) {
    out.kind = DataKind::Struct;
  } else if (lookahead.peek_keyword("enum")) {
    out.kind = DataKind::Enum;
  } else if (lookahead.peek_keyword("union")) {
    out.kind = DataKind::Union;
  } else {
    return lookahead.error();
  }
  ZX_CHECK(input.parse_any_ident());
  ZX_TRY(out.ident, input.parse_ident());
  ZX_TRY(out.generics, rules::generics(input, 0));
  switch (out.kind) {
    case DataKind::Struct:
      ZX_CHECK(rules::struct_body(input, out));
      break;
    case DataKind::Enum:
      ZX_CHECK(rules::enum_body(input, out));
      break;
    case DataKind::Union:
      ZX_CHECK(rules::union_body(input, out));
      break;
  }
  out.range = rules::range_from(begin, input);
  outer.advance_to(input);
  return out;
}

Result<DeriveInput> parse_derive_input(ParseStream& input) {
  ZX_TRY(DeriveInput out, parse_derive_input_prefix(input));
  ZX_CHECK(expect_end(input));
  return out;
}

}  // namespace zx
