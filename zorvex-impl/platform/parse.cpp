// The parse stream's vocabulary over a cursor, and the lookahead that writes
// "expected ..." from what it tried. Error placement is decided in one place,
// `error_here`: at the end of a stream the message gains the "unexpected end
// of input, " prefix and goes to the scope's closing delimiter; otherwise it
// goes to the next token, a group's opening delimiter standing for the group.
#include "parse.h"

#include <initializer_list>

#include "optional.h"

namespace zx {

namespace {

constexpr Str RESERVED_WORDS[] = {
    "_",        "abstract", "as",     "async",    "await", "become", "box",    "break",  "const",
    "continue", "crate",    "do",     "dyn",      "else",  "enum",   "extern", "false",  "final",
    "fn",       "for",      "if",     "impl",     "in",    "let",    "loop",   "macro",  "match",
    "mod",      "move",     "mut",    "override", "priv",  "pub",    "ref",    "return", "Self",
    "self",     "static",   "struct", "super",    "trait", "true",   "try",    "type",   "typeof",
    "unsafe",   "unsized",  "use",    "virtual",  "where", "while",  "yield",
};
static_assert(sizeof RESERVED_WORDS / sizeof RESERVED_WORDS[0] == 52);

Error error_here(Cursor cursor, Str text) {
  if (cursor.eof()) {
    return error_at(cursor.span(), "unexpected end of input, " + Text(text));
  }
  const Token& t = cursor.entry();
  return error_at(t.kind == Token::Kind::Group ? t.group.open : t.span, Text(text));
}

Text backquoted(Str text) {
  return "`" + Text(text) + "`";
}

Str group_name(Delimiter delimiter) noexcept {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return "parentheses";
    case Delimiter::Brace:
      return "curly braces";
    case Delimiter::Bracket:
      return "square brackets";
    case Delimiter::None:
      return "invisible group";
  }
  return "group";
}

bool is_numeric(const Token& literal) noexcept {
  return !literal.text.empty() && literal.text[0] >= '0' && literal.text[0] <= '9';
}

// Where a literal as the grammar reads it ends, if one starts here.
Optional<Cursor> lit_end(Cursor cursor) noexcept {
  if (auto leaf = cursor.literal()) return leaf->next;
  if (auto leaf = cursor.ident()) {
    if (leaf->token->text == "true" || leaf->token->text == "false") return leaf->next;
    return nullopt;
  }
  if (auto minus = cursor.punct(); minus && minus->token->ch == '-') {
    auto leaf = minus->next.literal();
    if (leaf && is_numeric(*leaf->token)) return leaf->next;
  }
  return nullopt;
}

// Where the punctuation sequence ends, if it is here with every character
// but the last joint.
Optional<Cursor> punct_end(Cursor cursor, Str chars) noexcept {
  if (chars.empty()) return nullopt;
  for (size_t i = 0; i < chars.size(); ++i) {
    auto leaf = cursor.punct();
    if (!leaf || leaf->token->ch != chars[i]) return nullopt;
    if (i + 1 < chars.size() && leaf->token->spacing != Spacing::Joint) return nullopt;
    cursor = leaf->next;
  }
  return cursor;
}

// The entry at the cursor when it is the token a peek looks at: not the end,
// and not an invisible group, which the cursor's lookups see through. The
// parser peeks at most tokens several times, and this spares each peek the
// walk.
const Token* plain_entry(const Cursor& cursor) noexcept {
  if (cursor.eof()) return nullptr;
  const Token& t = cursor.entry();
  if (t.kind == Token::Kind::Group && t.delimiter == Delimiter::None) return nullptr;
  return &t;
}

bool is_lit_str(const Token& t) noexcept {
  if (t.kind != Token::Kind::Literal || t.text.empty()) return false;
  if (t.text[0] == '"') return true;
  return t.text.size() > 1 && t.text[0] == 'r' && (t.text[1] == '"' || t.text[1] == '#');
}

}  // namespace

// Where the words of RESERVED_WORDS with a given first letter are: all of
// them lie from `begin` up to `end` (the list keeps them together).
struct ReservedByLetter {
  uint8_t begin[128] = {};
  uint8_t end[128] = {};
  constexpr ReservedByLetter() {
    for (size_t i = 0; i < sizeof RESERVED_WORDS / sizeof RESERVED_WORDS[0]; ++i) {
      const auto c = static_cast<unsigned char>(RESERVED_WORDS[i][0]);
      if (end[c] == 0) begin[c] = static_cast<uint8_t>(i);
      end[c] = static_cast<uint8_t>(i + 1);
    }
  }
};
constexpr ReservedByLetter kReservedByLetter;

// Every identifier the parser meets asks this, so most are turned away by
// length (no reserved word is longer than 8) or by first letter.
bool is_reserved_word(Str text, Reserved reserved) noexcept {
  if (text.empty() || text.size() > 8) return false;
  const auto c = static_cast<unsigned char>(text[0]);
  if (c >= 128) return false;
  for (size_t i = kReservedByLetter.begin[c]; i < kReservedByLetter.end[c]; ++i) {
    if (RESERVED_WORDS[i] == text) {
      return reserved == Reserved::AnyEdition ||
             !(text == "async" || text == "await" || text == "dyn" || text == "try");
    }
  }
  return false;
}

ParseStream ParseStream::ahead(size_t n) const noexcept {
  Cursor c = cur_;
  for (size_t i = 0; i < n; ++i) {
    auto next = c.skip();
    if (!next) break;
    c = *next;
  }
  return ParseStream(c, reserved_);
}

Error ParseStream::error(Str text) const {
  return error_here(cur_, text);
}

bool ParseStream::peek_ident() const noexcept {
  if (const Token* t = plain_entry(cur_)) {
    return t->kind == Token::Kind::Ident && !is_reserved_word(t->text, reserved_);
  }
  auto leaf = cur_.ident();
  return leaf && !is_reserved_word(leaf->token->text, reserved_);
}

bool ParseStream::peek_any_ident() const noexcept {
  return cur_.ident().has_value();
}

bool ParseStream::peek_keyword(Str kw) const noexcept {
  if (const Token* t = plain_entry(cur_)) return t->kind == Token::Kind::Ident && t->text == kw;
  auto leaf = cur_.ident();
  return leaf && leaf->token->text == kw;
}

bool ParseStream::peek_punct(Str chars) const noexcept {
  if (chars.empty()) return false;
  // A first character that differs, or a single one, needs no walk.
  if (const Token* t = plain_entry(cur_)) {
    if (t->kind != Token::Kind::Punct || t->ch != chars[0] || t->ch == '\'') return false;
    if (chars.size() == 1) return true;
  }
  return punct_end(cur_, chars).has_value();
}

bool ParseStream::peek_lifetime() const noexcept {
  return cur_.lifetime().has_value();
}

bool ParseStream::peek_literal() const noexcept {
  return cur_.literal().has_value();
}

bool ParseStream::peek_lit_str() const noexcept {
  auto leaf = cur_.literal();
  return leaf && is_lit_str(*leaf->token);
}

bool ParseStream::peek_lit() const noexcept {
  return lit_end(cur_).has_value();
}

bool ParseStream::peek_group(Delimiter delimiter) const noexcept {
  return cur_.group(delimiter).has_value();
}

bool ParseStream::peek_any_group() const noexcept {
  return peek_group(Delimiter::Parenthesis) || peek_group(Delimiter::Brace) ||
         peek_group(Delimiter::Bracket);
}

Result<const Token*> ParseStream::parse_ident() {
  auto leaf = cur_.ident();
  if (!leaf) return error("expected identifier");
  if (is_reserved_word(leaf->token->text, reserved_)) {
    return error("expected identifier, found keyword `" + leaf->token->text + "`");
  }
  cur_ = leaf->next;
  return leaf->token;
}

Result<const Token*> ParseStream::parse_any_ident() {
  auto leaf = cur_.ident();
  if (!leaf) return error("expected identifier");
  cur_ = leaf->next;
  return leaf->token;
}

Result<Span> ParseStream::parse_keyword(Str kw) {
  auto leaf = cur_.ident();
  if (!leaf || leaf->token->text != kw) return error("expected " + backquoted(kw));
  cur_ = leaf->next;
  return leaf->token->span;
}

Result<Span> ParseStream::parse_punct(Str chars) {
  auto end = punct_end(cur_, chars);
  if (!end) return error("expected " + backquoted(chars));
  Span first = cur_.punct()->token->span;
  cur_ = *end;
  return first;
}

Result<Cursor::Lifetime> ParseStream::parse_lifetime() {
  auto lifetime = cur_.lifetime();
  if (!lifetime) return error("expected lifetime");
  cur_ = lifetime->next;
  return *lifetime;
}

Result<const Token*> ParseStream::parse_literal() {
  auto leaf = cur_.literal();
  if (!leaf) return error("expected literal");
  cur_ = leaf->next;
  return leaf->token;
}

Result<const Token*> ParseStream::parse_lit_str() {
  auto leaf = cur_.literal();
  if (!leaf || !is_lit_str(*leaf->token)) return error("expected string literal");
  cur_ = leaf->next;
  return leaf->token;
}

Status ParseStream::parse_lit() {
  auto end = lit_end(cur_);
  if (!end) return error("expected literal");
  cur_ = *end;
  return success();
}

Result<Cursor::Group> ParseStream::parse_group(Delimiter delimiter) {
  auto group = cur_.group(delimiter);
  if (!group) return error("expected " + Text(group_name(delimiter)));
  cur_ = group->next;
  return *group;
}

Result<Cursor::Group> ParseStream::parse_any_group() {
  for (Delimiter d : {Delimiter::Parenthesis, Delimiter::Brace, Delimiter::Bracket}) {
    if (auto group = cur_.group(d)) {
      cur_ = group->next;
      return *group;
    }
  }
  return error("expected delimiter");
}

Result<const Token*> ParseStream::parse_token_tree() {
  auto tree = cur_.token_tree();
  if (!tree) return error("expected token tree");
  cur_ = tree->next;
  return tree->token;
}

Status expect_end(const ParseStream& input) {
  // Walks entries rather than trees so that tokens inside leftover
  // invisible groups are found without recursion; every End met on the way
  // closes such a group.
  const Cursor c = input.cursor();
  for (const Token* p = c.ptr(); p != c.scope(); ++p) {
    if (p->kind == Token::Kind::End) continue;
    if (p->kind == Token::Kind::Group && p->delimiter == Delimiter::None) continue;
    return error_at(p->span, "unexpected token");
  }
  return success();
}

Lookahead::Lookahead(Lookahead&&) noexcept = default;
Lookahead& Lookahead::operator=(Lookahead&&) noexcept = default;
Lookahead::~Lookahead() = default;

void Lookahead::note(Str name, bool quoted) {
  if (count_ < kInline) {
    first_[count_++] = Tried{name, quoted};
  } else {
    more_.push_back(Tried{name, quoted});
  }
}

Text Lookahead::shown(size_t i) const {
  const Tried& t = i < count_ ? first_[i] : more_[i - count_];
  return t.quoted ? backquoted(t.name) : Text(t.name);
}

bool Lookahead::peek(bool matched, Str name) {
  if (!matched) note(name, false);
  return matched;
}

bool Lookahead::peek_keyword(Str kw) {
  if (input_.peek_keyword(kw)) return true;
  note(kw, true);
  return false;
}

bool Lookahead::peek_punct(Str chars) {
  if (input_.peek_punct(chars)) return true;
  note(chars, true);
  return false;
}

bool Lookahead::peek_ident() {
  return peek(input_.peek_ident(), "identifier");
}

bool Lookahead::peek_lifetime() {
  return peek(input_.peek_lifetime(), "lifetime");
}

bool Lookahead::peek_literal() {
  return peek(input_.peek_literal(), "literal");
}

bool Lookahead::peek_lit_str() {
  return peek(input_.peek_lit_str(), "string literal");
}

bool Lookahead::peek_lit() {
  return peek(input_.peek_lit(), "literal");
}

bool Lookahead::peek_group(Delimiter delimiter) {
  return peek(input_.peek_group(delimiter), group_name(delimiter));
}

Error Lookahead::error() const {
  switch (tried()) {
    case 0:
      if (input_.is_empty()) return error_at(input_.span(), "unexpected end of input");
      return input_.error("unexpected token");
    case 1:
      return input_.error("expected " + shown(0));
    case 2:
      return input_.error("expected " + shown(0) + " or " + shown(1));
    default: {
      Text text = "expected one of: ";
      for (size_t i = 0; i < tried(); ++i) {
        if (i > 0) text += ", ";
        text += shown(i);
      }
      return input_.error(text);
    }
  }
}

}  // namespace zx
