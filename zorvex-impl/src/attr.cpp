// The attribute reader: one item's attribute list into an Attrs record.
// Only the grammar of each helper attribute and repetition are checked here;
// whether a combination makes sense on an item is left to validation. The
// first error ends the walk and nothing of the partial record survives.
#include "attr.h"

#include "move.h"

namespace zx {

namespace {

// A path that is exactly one identifier with this text as written, so a raw
// `r#error` or a path such as `error::other` is not ours.
bool path_is(const Attribute& attr, Str name) {
  const Path& path = attr.path;
  return !path.leading_colon && path.segments.size() == 1 &&
         path.segments[0].arguments.kind == PathArguments::Kind::None &&
         path.segments[0].ident->is_ident(name);
}

Error error_over_attr(const Attribute& attr, const char* text) {
  return error_spanned(attr.pound->span, attr.bracket->span, text);
}

// From `#` to `]`; where spans cannot be joined, the attribute's name.
Span marker_span(const Attribute& attr) {
  return join(attr.pound->span, attr.bracket->span, attr.path.segments[0].ident->span);
}

Status require_path_only(const Attribute& attr) {
  switch (attr.meta) {
    case Attribute::Meta::Path:
      return success();
    case Attribute::Meta::List:
      return error_at(attr.list->group.open, "unexpected token in attribute");
    case Attribute::Meta::NameValue:
      return error_at(attr.eq->span, "unexpected token in attribute");
  }
  return success();
}

// "string literal" args?: the message and what follows it.
Status parse_display(Attrs& attrs, const Attribute& attr, ParseStream& input) {
  ZX_TRY(const Token* message, input.parse_lit_str());
  if (input.peek_punct(",")) {
    ParseStream ahead = input;
    ZX_CHECK(ahead.parse_punct(","));
    if (ahead.is_empty()) input.advance_to(ahead);
  }
  TokenStream args;
  if (!input.is_empty()) {
    ZX_TRY(args, parse_token_expr(input, false));
  }
  // Checked only after the arguments, so a malformed second attribute
  // reports its own syntax error first.
  if (attrs.display) return error_over_attr(attr, "only one #[error(...)] attribute is allowed");
  Display display;
  display.attr = &attr;
  display.message = *message;
  display.needs_formatting = !args.empty();
  display.args = zx::move(args);
  attrs.display = zx::move(display);
  return success();
}

// "transparent"
Status parse_transparent(Attrs& attrs, const Attribute& attr, ParseStream& input) {
  ZX_TRY(Span span, input.parse_keyword("transparent"));
  if (attrs.transparent) return error_over_attr(attr, "duplicate #[error(transparent)] attribute");
  attrs.transparent = MarkerAttr{&attr, span};
  return success();
}

// "fmt" "=" path-expression
Status parse_fmt(Attrs& attrs, const Attribute& attr, ParseStream& input) {
  ZX_CHECK(input.parse_keyword("fmt"));
  ZX_CHECK(input.parse_punct("="));
  ZX_TRY(ExprPath path, parse_expr_path(input));
  if (attrs.fmt) return error_over_attr(attr, "duplicate #[error(fmt = ...)] attribute");
  attrs.fmt = Fmt{&attr, tokens_of(path.range)};
  return success();
}

}  // namespace

// Appended, then moved down to its place: linear, like an insertion.
void FieldTraits::insert(FieldTrait item) {
  size_t at = items.size();
  while (at > 0 && item < items[at - 1]) --at;
  if (at > 0 && items[at - 1] == item) return;
  items.push_back(item);
  for (size_t i = items.size() - 1; i > at; --i) items[i] = items[i - 1];
  items[at] = item;
}

Result<Attrs> get(const Vec<Attribute>& input) {
  Attrs attrs;
  for (const Attribute& attr : input) {
    if (path_is(attr, "error")) {
      ZX_CHECK(parse_error_attribute(attrs, attr));
    } else if (path_is(attr, "source")) {
      ZX_CHECK(require_path_only(attr));
      if (attrs.source) return error_over_attr(attr, "duplicate #[source] attribute");
      attrs.source = MarkerAttr{&attr, marker_span(attr)};
    } else if (path_is(attr, "backtrace")) {
      ZX_CHECK(require_path_only(attr));
      if (attrs.backtrace) return error_over_attr(attr, "duplicate #[backtrace] attribute");
      attrs.backtrace = &attr;
    } else if (path_is(attr, "from")) {
      // `#[from(...)]` and `#[from = ...]` belong to someone else.
      if (attr.meta != Attribute::Meta::Path) continue;
      if (attrs.from) return error_over_attr(attr, "duplicate #[from] attribute");
      attrs.from = MarkerAttr{&attr, marker_span(attr)};
    }
  }
  return attrs;
}

// error-args: "string literal" args? | "transparent" | "fmt" "=" path
Status parse_error_attribute(Attrs& attrs, const Attribute& attr) {
  switch (attr.meta) {
    case Attribute::Meta::Path:
      return error_over(attr.path.range,
                        "expected attribute arguments in parentheses: #[error(...)]");
    case Attribute::Meta::NameValue:
      return error_at(attr.eq->span, "expected parentheses: #[error(...)]");
    case Attribute::Meta::List:
      break;
  }
  ParseStream input(Cursor::inside(attr.list));
  Lookahead lookahead(input);
  if (lookahead.peek_lit_str()) {
    ZX_CHECK(parse_display(attrs, attr, input));
  } else if (lookahead.peek_keyword("transparent")) {
    ZX_CHECK(parse_transparent(attrs, attr, input));
  } else if (lookahead.peek_keyword("fmt")) {
    ZX_CHECK(parse_fmt(attrs, attr, input));
  } else {
    return lookahead.error();
  }
  return expect_end(input);
}

}  // namespace zx
