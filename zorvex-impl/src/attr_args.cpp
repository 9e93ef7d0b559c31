// Extra format arguments with the `.field` / `.0` / `.0.1` shorthand
// rewritten into the locals that generated Display code binds. Works on
// tokens only: one flag, "at the start of an expression", tells a shorthand
// dot from a field access, and is set by the previous token alone.
//
// Groups are entered with an explicit stack rather than by recursion, since
// their depth is whatever the user wrote.
#include "attr.h"
#include "literal.h"
#include "optional.h"
#include "vec.h"

namespace zx {

namespace {

// Tokens after which an expression may begin.
constexpr Str EXPR_START_KEYWORDS[] = {"break", "continue", "if",     "in",
                                       "match", "mut",      "return", "while"};
constexpr Str EXPR_START_PUNCTS = "+&!^,/=><|%;*-";

bool begins_expr(const ParseStream& input) {
  if (auto ident = input.cursor().ident()) {
    for (Str kw : EXPR_START_KEYWORDS) {
      if (ident->token->text == kw) return true;
    }
    return false;
  }
  if (auto punct = input.cursor().punct()) {
    return EXPR_START_PUNCTS.find(punct->token->ch) != Str::npos;
  }
  return false;
}

void append_tree(TokenStream& out, const Token* tree) {
  out.append(tree, tree + tree->len + 1);
}

Text local_name(uint32_t index) {
  return "_" + decimal(index);
}

Optional<uint32_t> tuple_index_of(Str digits, Span span) {
  if (digits.empty()) return nullopt;
  Token literal;
  literal.kind = Token::Kind::Literal;
  literal.text = digits;
  literal.span = span;
  Result<uint32_t> index = parse_tuple_index(literal);
  if (!index) return nullopt;
  return index.value();
}

// `.0.1` reaches us as `.` and the float literal `0.1`. Rewrites it to
// `_0.1` when the literal is exactly two tuple indexes; otherwise leaves the
// stream untouched and returns false.
bool parse_nested_index(ParseStream& input, TokenStream& out) {
  ParseStream ahead = input;
  if (!ahead.parse_punct(".").ok()) return false;
  Result<const Token*> literal = ahead.parse_literal();
  if (!literal) return false;
  const Token& lit = *literal.value();
  Str text = lit.text;
  size_t dot = text.find('.');
  if (dot == Str::npos || text.find('.', dot + 1) != Str::npos) {
    return false;
  }
  Optional<uint32_t> first = tuple_index_of(text.substr(0, dot), lit.span);
  Optional<uint32_t> second = tuple_index_of(text.substr(dot + 1), lit.span);
  if (!first || !second) return false;
  input.advance_to(ahead);
  out.ident(local_name(*first), lit.span);
  out.punct('.', Spacing::Alone, lit.span);
  out.literal(decimal(*second), lit.span);
  return true;
}

// What follows a `.` that stands at the start of an expression.
enum class AfterDot { Ident, Int, Float, Other };

// The lexer's notion, not the type's: `1f32` is an integer token whose
// suffix happens to make it a float; only a `.` or an exponent makes a
// float token.
bool is_float_token(const Token& literal) {
  Str text = literal.text;
  Str digits = text.substr(0, text.size() - literal_suffix(literal).size());
  return digits.find_first_of(".eE") != Str::npos;
}

AfterDot after_dot(const ParseStream& input) {
  ParseStream ahead = input;
  if (!ahead.parse_punct(".").ok()) return AfterDot::Other;
  if (ahead.peek_ident()) return AfterDot::Ident;
  if (auto literal = ahead.cursor().literal()) {
    switch (literal_kind(*literal->token)) {
      case LiteralKind::Int:
        return AfterDot::Int;
      case LiteralKind::Float:
        return is_float_token(*literal->token) ? AfterDot::Float : AfterDot::Int;
      default:
        break;
    }
  }
  return AfterDot::Other;
}

}  // namespace

Result<TokenStream> parse_token_expr(ParseStream& input, bool begin_expr) {
  struct Frame {
    ParseStream stream;  // inside the group being rewritten
    size_t handle;       // its opening in `out`
    Span close;          // its closing delimiter
  };
  TokenStream out;
  Vec<Frame> groups;
  for (;;) {
    ParseStream& stream = groups.empty() ? input : groups.back().stream;
    if (stream.is_empty()) {
      if (groups.empty()) break;
      out.close(groups.back().handle, groups.back().close);
      groups.pop_back();
      // A group is not an expression-start token.
      begin_expr = false;
      continue;
    }

    // Macro-produced invisible groups pass through whole, unread.
    if (stream.peek_group(Delimiter::None)) {
      ZX_TRY(const Token* tree, stream.parse_token_tree());
      append_tree(out, tree);
      begin_expr = false;
      continue;
    }

    if (begin_expr && stream.peek_punct(".")) {
      switch (after_dot(stream)) {
        case AfterDot::Ident:
          // Drop the dot; the name itself is moved by the next round.
          ZX_CHECK(stream.parse_punct("."));
          begin_expr = false;
          continue;
        case AfterDot::Int: {
          ZX_CHECK(stream.parse_punct("."));
          ZX_TRY(const Token* literal, stream.parse_literal());
          ZX_TRY(uint32_t index, parse_tuple_index(*literal));
          out.ident(local_name(index), literal->span);
          begin_expr = false;
          continue;
        }
        case AfterDot::Float:
          if (parse_nested_index(stream, out)) {
            begin_expr = false;
            continue;
          }
          break;
        case AfterDot::Other:
          break;
      }
    }

    begin_expr = begins_expr(stream);

    if (stream.peek_any_group()) {
      ZX_TRY(Cursor::Group group, stream.parse_any_group());
      const Token& g = *group.token;
      size_t handle = out.open(g.delimiter, g.span, g.group.open);
      // `stream` is not used past this point: the push may move it.
      groups.push_back(Frame{ParseStream(group.inside), handle, (&g)[g.len].span});
      begin_expr = true;
      continue;
    }
    ZX_TRY(const Token* tree, stream.parse_token_tree());
    append_tree(out, tree);
  }
  return out;
}

}  // namespace zx
