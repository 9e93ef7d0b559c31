// Attributes, outer (`#[...]`) and inner (`#![...]`). The path is read
// into a Path and the form after it recorded (bare path, a delimited list, or
// `= value`); the contents of a list are left as tokens, for whoever owns the
// attribute to parse with its own grammar.
#include "syntax_rules.h"

namespace zx {
namespace rules {

namespace {

// The path of an attribute: any identifiers, keywords included, joined by `::`.
Result<Path> meta_path(ParseStream& input) {
  Path out;
  const Cursor begin = input.cursor();
  if (input.peek_punct("::")) {
    ZX_CHECK(input.parse_punct("::"));
    out.leading_colon = true;
  }
  while (true) {
    PathSegment segment;
    ZX_TRY(segment.ident, input.parse_any_ident());
    out.segments.push_back(zx::move(segment));
    if (!input.peek_punct("::")) break;
    ZX_CHECK(input.parse_punct("::"));
  }
  out.range = range_from(begin, input);
  return out;
}

}  // namespace

// OuterAttribute: `#` `[` Attr `]`          InnerAttribute: `#` `!` `[` Attr `]`
// Attr: SimplePath AttrInput?              AttrInput: DelimTokenTree | `=` Expression
Result<Attribute> attribute(ParseStream& input, Attribute::Style style) {
  Attribute attr;
  attr.style = style;
  const Cursor begin = input.cursor();
  attr.pound = next_punct(input);
  ZX_CHECK(input.parse_punct("#"));
  if (style == Attribute::Style::Inner) ZX_CHECK(input.parse_punct("!"));
  ZX_TRY(Cursor::Group bracket, input.parse_group(Delimiter::Bracket));
  attr.bracket = bracket.token;
  ParseStream content = parse_inside(input, bracket);
  ZX_TRY(attr.path, meta_path(content));
  if (content.peek_any_group()) {
    ZX_TRY(Cursor::Group list, content.parse_any_group());
    attr.meta = Attribute::Meta::List;
    attr.list = list.token;
  } else if (content.peek_punct("=")) {
    attr.meta = Attribute::Meta::NameValue;
    attr.eq = next_punct(content);
    ZX_CHECK(content.parse_punct("="));
    const Cursor value = content.cursor();
    if (content.is_empty()) return content.error("expected expression");
    while (!content.is_empty()) ZX_CHECK(content.parse_token_tree());
    attr.value = range_from(value, content);
  }
  ZX_CHECK(expect_end(content));
  attr.range = range_from(begin, input);
  return attr;
}

}  // namespace rules

Result<Vec<Attribute>> parse_outer_attributes(ParseStream& input) {
  Vec<Attribute> attrs;
  while (input.peek_punct("#")) {
    ZX_TRY(Attribute attr, rules::attribute(input, Attribute::Style::Outer));
    attrs.push_back(zx::move(attr));
  }
  return attrs;
}

Result<Vec<Attribute>> parse_inner_attributes(ParseStream& input) {
  Vec<Attribute> attrs;
  while (input.peek_punct("#") && input.ahead(1).peek_punct("!")) {
    ZX_TRY(Attribute attr, rules::attribute(input, Attribute::Style::Inner));
    attrs.push_back(zx::move(attr));
  }
  return attrs;
}

}  // namespace zx
