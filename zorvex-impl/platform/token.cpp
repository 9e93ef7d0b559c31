// Builders and the text form of the flat token model. Groups are only built
// through open/close, which set `len` on both the Group and its End entry, so
// every stream made here is well nested and any whole tree can be copied as a
// plain run of entries. Rendering walks the entries in one flat loop: nesting
// depth is the user's, and nothing here may recurse on it.
#include "token.h"

#include <new>

#include "chars.h"
#include "move.h"
#include "result.h"

namespace zx {

namespace {

// Everything but the union, whose live member the caller then makes.
void copy_head(Token& to, const Token& from) {
  to.kind = from.kind;
  to.delimiter = from.delimiter;
  to.spacing = from.spacing;
  to.ch = from.ch;
  to.len = from.len;
  to.span = from.span;
}

}  // namespace

Token::Token(const Token& other) {
  copy_head(*this, other);
  if (kind == Kind::Group) {
    new (&group) GroupSpans(other.group);
  } else {
    new (&text) Text(other.text);
  }
}

Token::Token(Token&& other) noexcept {
  copy_head(*this, other);
  if (kind == Kind::Group) {
    new (&group) GroupSpans(other.group);
  } else {
    new (&text) Text(zx::move(other.text));
  }
}

Token& Token::operator=(const Token& other) {
  if (this != &other) {
    Token copy(other);
    *this = zx::move(copy);
  }
  return *this;
}

Token& Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    this->~Token();
    new (this) Token(zx::move(other));
  }
  return *this;
}

Token::~Token() {
  if (kind != Kind::Group) text.~Text();
}

TokenStream::TokenStream() noexcept = default;
TokenStream::TokenStream(const TokenStream&) = default;
TokenStream::TokenStream(TokenStream&&) noexcept = default;
TokenStream& TokenStream::operator=(const TokenStream&) = default;
TokenStream& TokenStream::operator=(TokenStream&&) noexcept = default;
TokenStream::~TokenStream() = default;

Token ident_token(Str text, Span span) {
  Token t;
  t.kind = Token::Kind::Ident;
  t.text = text;
  t.span = span;
  return t;
}

// The builders make each entry in place: they run for every token generated.
void TokenStream::ident(Str text, Span span) {
  Token& t = tokens.emplace_back();
  t.kind = Token::Kind::Ident;
  t.text.assign(text);
  t.span = span;
}

void TokenStream::punct(char ch, Spacing spacing, Span span) {
  Token& t = tokens.emplace_back();
  t.kind = Token::Kind::Punct;
  t.ch = ch;
  t.spacing = spacing;
  t.span = span;
}

void TokenStream::puncts(Str chars, Span span) {
  for (size_t i = 0; i < chars.size(); ++i) {
    punct(chars[i], i + 1 < chars.size() ? Spacing::Joint : Spacing::Alone, span);
  }
}

void TokenStream::literal(Str text, Span span) {
  Token& t = tokens.emplace_back();
  t.kind = Token::Kind::Literal;
  t.text.assign(text);
  t.span = span;
}

size_t TokenStream::open(Delimiter delimiter, Span span) {
  return open(delimiter, span, span);
}

size_t TokenStream::open(Delimiter delimiter, Span span, Span open_span) {
  Token& t = tokens.emplace_back();
  // The entry's text is empty and owns nothing: ending it costs nothing.
  t.text.~Text();
  t.kind = Token::Kind::Group;
  new (&t.group) GroupSpans{open_span, 0};
  t.delimiter = delimiter;
  t.span = span;
  return tokens.size() - 1;
}

// A group opened with one span closes with it.
void TokenStream::close(size_t handle) {
  ZX_ASSERT(handle < tokens.size());
  close(handle, tokens[handle].span);
}

void TokenStream::close(size_t handle, Span close_span) {
  // An open group is the only Group entry whose len is still 0.
  ZX_ASSERT(handle < tokens.size() && tokens[handle].kind == Token::Kind::Group &&
            tokens[handle].len == 0);
  const auto len = static_cast<uint32_t>(tokens.size() - handle);
  Token& end = tokens.emplace_back();
  // The reference is taken after emplace_back, which may have moved the
  // entries.
  const Token& group = tokens[handle];
  end.kind = Token::Kind::End;
  end.delimiter = group.delimiter;
  end.len = len;
  end.span = close_span;
  tokens[handle].len = len;
}

void TokenStream::append(const Token* begin, const Token* end) {
  tokens.append(begin, end);
}

void TokenStream::group(Delimiter delimiter, Span span, const TokenStream& contents) {
  size_t handle = open(delimiter, span);
  append(contents);
  close(handle);
}

namespace {

void append_hex(Text& out, unsigned value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = DIGITS[value & 0xf];
    value >>= 4;
  } while (value != 0);
  out += "\\u{";
  while (n > 0) out += buf[--n];
  out += '}';
}

}  // namespace

Text string_literal(Str value) {
  // Most messages need no escape: the part before the first that may is
  // copied at once.
  size_t plain = 0;
  while (plain < value.size() && value[plain] >= 0x20 && value[plain] < 0x7f &&
         value[plain] != '"' && value[plain] != '\\') {
    ++plain;
  }
  Text out;
  out.reserve(value.size() + 2);
  out += '"';
  out += value.substr(0, plain);
  for (size_t i = plain; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          append_hex(out, c);
        } else if (c == 0xc2 && i + 1 < value.size() &&
                   static_cast<unsigned char>(value[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(value[i + 1]) <= 0x9f) {
          // U+0080..U+009F, the C1 controls, escaped as the compiler does.
          append_hex(out, static_cast<unsigned char>(value[i + 1]));
          ++i;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

void TokenStream::read(Str t, Span span) {
  constexpr size_t MAX_OPEN = 32;
  size_t open_at[MAX_OPEN];
  size_t depth = 0;
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (char_is(c, kCharSpace)) {
      ++i;
    } else if (char_is(c, kCharIdent)) {
      size_t j = i;
      while (j < t.size() && char_is(t[j], kCharIdent)) ++j;
      if (char_is(c, kCharIdentStart)) {
        if (j == i + 1 && c == 'r' && j < t.size() && t[j] == '#') {
          for (++j; j < t.size() && char_is(t[j], kCharIdent);) ++j;
        }
        ident(t.substr(i, j - i), span);
      } else {
        literal(t.substr(i, j - i), span);
      }
      i = j;
    } else if (char_is(c, kCharOpen)) {
      ZX_ASSERT(depth < MAX_OPEN);
      open_at[depth++] = open(c == '('   ? Delimiter::Parenthesis
                              : c == '[' ? Delimiter::Bracket
                                         : Delimiter::Brace,
                              span);
      ++i;
    } else if (char_is(c, kCharClose)) {
      ZX_ASSERT(depth > 0);
      close(open_at[--depth]);
      ++i;
    } else {
      ZX_ASSERT(char_is(c, kCharPunct));
      const bool joint =
          i + 1 < t.size() && (c == '\'' ? char_is(t[i + 1], kCharIdentStart)
                                         : char_is(t[i + 1], kCharPunct) && t[i + 1] != '\'');
      punct(c, joint ? Spacing::Joint : Spacing::Alone, span);
      ++i;
    }
  }
  ZX_ASSERT(depth == 0);
}

bool has_runs(const TokenStream& stream) {
  for (const Token& t : stream.tokens) {
    if (t.kind == Token::Kind::Run) return true;
  }
  return false;
}

TokenStream materialize(TokenStream stream) {
  if (!has_runs(stream)) return stream;
  TokenStream out;
  out.tokens.reserve(stream.size() * 4);
  // Each group is opened again: its entries, and so its length, change.
  Vec<size_t> open_at;
  for (Token& t : stream.tokens) {
    switch (t.kind) {
      case Token::Kind::Group:
        open_at.push_back(out.open(t.delimiter, t.span, t.group.open));
        break;
      case Token::Kind::End:
        out.close(open_at.back(), t.span);
        open_at.pop_back();
        break;
      case Token::Kind::Run:
        out.read(t.text, t.span);
        break;
      default:
        out.tokens.push_back(zx::move(t));
        break;
    }
  }
  return out;
}

Text to_string(const TokenStream& stream) {
  return to_string(stream.tokens.data(), stream.tokens.data() + stream.tokens.size());
}

// A space separates two token trees unless the first is a joint punctuation
// character and the second a punctuation character, or the first is the
// joint `'` of a lifetime and the second its name: spacing only glues what it
// can glue. An invisible group writes no delimiters, so the space it would
// have taken is owed to its first token instead.
Text to_string(const Token* begin, const Token* end) {
  for (const Token* t = begin; t != end; ++t) {
    if (t->kind == Token::Kind::Run) {
      TokenStream whole;
      whole.append(begin, end);
      const TokenStream tokens = materialize(zx::move(whole));
      return to_string(tokens);
    }
  }
  Text out;
  bool first = true;  // no token tree yet at this level
  char joint = 0;     // the previous token, if it is a joint punctuation
  bool owed = false;  // an invisible group started where a space was due
  auto glued = [&](const Token& t) {
    return joint != 0 &&
           (t.kind == Token::Kind::Punct || (joint == '\'' && t.kind == Token::Kind::Ident));
  };
  auto separate = [&](const Token& t) {
    if (owed || (!first && !glued(t))) out += ' ';
    owed = false;
  };
  for (const Token* t = begin; t != end; ++t) {
    switch (t->kind) {
      case Token::Kind::Ident:
      case Token::Kind::Literal:
        separate(*t);
        out += t->text;
        joint = 0;
        break;
      case Token::Kind::Punct:
        separate(*t);
        out += t->ch;
        joint = t->spacing == Spacing::Joint ? t->ch : 0;
        break;
      case Token::Kind::Group:
        if (t->delimiter == Delimiter::None) {
          owed = owed || (!first && !glued(*t));
        } else {
          separate(*t);
          out += t->delimiter == Delimiter::Parenthesis ? '('
                 : t->delimiter == Delimiter::Brace     ? '{'
                                                        : '[';
          owed = t->delimiter == Delimiter::Brace && t->len > 1;
        }
        joint = 0;
        first = true;
        continue;
      case Token::Kind::End:
        if (t->delimiter != Delimiter::None) {
          if (t->delimiter == Delimiter::Brace && t->len > 1) out += ' ';
          out += t->delimiter == Delimiter::Parenthesis ? ')'
                 : t->delimiter == Delimiter::Brace     ? '}'
                                                        : ']';
          owed = false;
        }
        joint = 0;
        break;
      case Token::Kind::Run:
        // Read back above.
        break;
    }
    first = false;
  }
  return out;
}

}  // namespace zx
