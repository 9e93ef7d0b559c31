// Literal tokens keep their source text; everything here reads that text.
// The lexer (or the compiler) has already checked that it is well formed,
// so the readers only guard against what would make them misbehave.
#include "literal.h"

#include <cstdint>

namespace zx {
namespace {

// Plain range tests on ASCII, so bytes above 0x7F, whichever sign char has, are not digits.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where the digits of a numeric literal end and its suffix begins.
struct Number {
  bool is_float = false;
  // Equals the text's length when there is no suffix, so a substr from here is then empty.
  size_t suffix_at = 0;
  int radix = 10;
};

// Scans left to right: radix prefix, digits, fraction, exponent. For 1e3f32 the exponent takes the
// scan to index 3, suffix_at is 3 and the suffix is f32.
Number read_number(Str t) {
  Number n;
  size_t i = 0;
  if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b')) {
    n.radix = t[1] == 'x' ? 16 : t[1] == 'o' ? 8 : 2;
    i = 2;
    while (i < t.size() && (t[i] == '_' || (n.radix == 16 ? is_hex(t[i]) : is_digit(t[i])))) ++i;
    n.suffix_at = i;
    // Returning here keeps radix literals away from the float rules below. In 0x1f32 the f is a
    // hex digit, so the literal is an Int of radix 16 with no suffix.
    return n;
  }
  while (i < t.size() && (is_digit(t[i]) || t[i] == '_')) ++i;
  if (i < t.size() && t[i] == '.') {
    n.is_float = true;
    ++i;
    while (i < t.size() && (is_digit(t[i]) || t[i] == '_')) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    // A separate index looks ahead, because e starts an exponent only if a digit follows the
    // optional sign and underscores. Otherwise i stays on the e, which then begins the suffix.
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    while (j < t.size() && t[j] == '_') ++j;
    if (j < t.size() && is_digit(t[j])) {
      n.is_float = true;
      i = j;
      while (i < t.size() && (is_digit(t[i]) || t[i] == '_')) ++i;
    }
  }
  n.suffix_at = i;
  // A suffix starting with f makes a float even without a point or exponent, as in 1f32.
  if (i < t.size() && t[i] == 'f') n.is_float = true;
  return n;
}

// Each continuation byte carries six bits, and the lead byte the rest. For example, 0x20AC becomes
// E2 82 AC. The caller has already capped cp at 0x10FFFF, so four bytes are enough.
void push_utf8(Text& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The result is negative for a non-digit, so callers reading unchecked characters must test it
// before doing arithmetic.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Decides from the first one or two characters, except that a number needs a full scan to tell Int
// from Float. Any result but Invalid implies non-empty text, which lets str_value read t[0]
// unchecked.
LiteralKind literal_kind(const Token& literal) {
  Str t = literal.text;
  if (literal.kind != Token::Kind::Literal || t.empty()) return LiteralKind::Invalid;
  char c = t[0];
  if (c == '"') return LiteralKind::Str;
  if (c == '\'') return LiteralKind::Char;
  if (is_digit(c)) return read_number(t).is_float ? LiteralKind::Float : LiteralKind::Int;
  if (t.size() >= 2) {
    if (c == 'r' && (t[1] == '"' || t[1] == '#')) return LiteralKind::Str;
    if (c == 'b' && t[1] == '\'') return LiteralKind::Byte;
    if (c == 'b' && (t[1] == '"' || t[1] == 'r')) return LiteralKind::ByteStr;
    if (c == 'c' && (t[1] == '"' || t[1] == 'r')) return LiteralKind::CStr;
  }
  return LiteralKind::Invalid;
}

Str literal_suffix(const Token& literal) {
  Str t = literal.text;
  LiteralKind kind = literal_kind(literal);
  if (kind == LiteralKind::Int || kind == LiteralKind::Float)
    return t.substr(read_number(t).suffix_at);
  // Quoted literals: what follows the closing quote and any raw hashes.
  size_t q = t.find_last_of("\"'");
  if (q == Str::npos) return {};
  size_t i = q + 1;
  while (i < t.size() && t[i] == '#') ++i;
  return t.substr(i);
}

Result<Text> str_value(const Token& literal) {
  if (literal_kind(literal) != LiteralKind::Str)
    return error_at(literal.span, "expected string literal");
  Str t = literal.text;
  Text out;
  if (t[0] == 'r') {
    size_t i = 1;
    while (i < t.size() && t[i] == '#') ++i;
    size_t body = i + 1;
    size_t close = t.rfind('"');
    // If the only quote is the opening one, close lies before body and the length below would wrap
    // around.
    if (close == Str::npos || close < body) return error_at(literal.span, "invalid string literal");
    out.assign(t.substr(body, close - body));
    return out;
  }
  size_t close = t.rfind('"');
  // Position 0 means the opening quote was the only one found, and close - 1 would wrap.
  if (close == 0 || close == Str::npos) return error_at(literal.span, "invalid string literal");
  Str body = t.substr(1, close - 1);
  // Up to the first escape or carriage return, the value is the text.
  size_t plain = 0;
  while (plain < body.size() && body[plain] != '\\' && body[plain] != '\r') ++plain;
  if (plain == body.size()) {
    out.assign(body);
    return out;
  }
  // No escape yields more bytes than it occupies, so the body's size bounds the value's size.
  out.reserve(body.size());
  out += body.substr(0, plain);
  for (size_t i = plain; i < body.size(); ++i) {
    char c = body[i];
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;  // CRLF reads as LF
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // Steps onto the character after the backslash. Each case must leave i on the last character
    // it used, since the loop advances once more.
    if (++i >= body.size()) return error_at(literal.span, "invalid string literal");
    char e = body[i];
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '0':
        out.push_back('\0');
        break;
      case '\'':
        out.push_back('\'');
        break;
      case '"':
        out.push_back('"');
        break;
      case 'x': {
        // A missing digit and a non-hex one both give -1, so one test covers both. The escape \x41
        // gives 4 * 16 + 1 = 65, the letter A.
        int hi = i + 1 < body.size() ? hex_value(body[i + 1]) : -1;
        int lo = i + 2 < body.size() ? hex_value(body[i + 2]) : -1;
        if (hi < 0 || lo < 0) return error_at(literal.span, "invalid escape");
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      case 'u': {
        if (i + 1 >= body.size() || body[i + 1] != '{')
          return error_at(literal.span, "invalid escape");
        uint32_t cp = 0;
        size_t j = i + 2;
        for (; j < body.size() && body[j] != '}'; ++j) {
          if (body[j] == '_') continue;
          int v = hex_value(body[j]);
          // Testing cp before it is multiplied keeps the uint32_t from overflowing, however many
          // digits follow. The last digit's result is tested after the loop, together with a
          // missing closing brace.
          if (v < 0 || cp > 0x10FFFF) return error_at(literal.span, "invalid escape");
          cp = cp * 16 + static_cast<uint32_t>(v);
        }
        if (j >= body.size() || cp > 0x10FFFF) return error_at(literal.span, "invalid escape");
        push_utf8(out, cp);
        i = j;
        break;
      }
      case '\n':
      case '\r': {
        // A line continuation skips the newline and the whitespace after it.
        while (i + 1 < body.size() && (body[i + 1] == ' ' || body[i + 1] == '\t' ||
                                       body[i + 1] == '\n' || body[i + 1] == '\r'))
          ++i;
        break;
      }
      default:
        return error_at(literal.span, "invalid escape");
    }
  }
  return out;
}

Optional<uint32_t> parse_u32(Str digits) {
  if (digits.empty()) return nullopt;
  uint64_t v = 0;
  for (char c : digits) {
    if (!is_digit(c)) return nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Checking after every digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit sum cannot overflow. Leading zeros are accepted: 007 gives 7.
    if (v > UINT32_MAX) return nullopt;
  }
  return static_cast<uint32_t>(v);
}

Result<uint32_t> parse_tuple_index(const Token& literal) {
  if (literal_kind(literal) != LiteralKind::Int || !literal_suffix(literal).empty())
    return error_at(literal.span, "expected unsuffixed integer");
  Str t = literal.text;
  Number n = read_number(t);
  uint64_t v = 0;
  // Starts past the two-character prefix unless the radix is 10. For 0x1_0 it reads 1, skips the
  // underscore and ends at 16. read_number stopped at the first character that is neither digit
  // nor underscore, so hex_value cannot return -1 here.
  for (size_t i = n.radix == 10 ? 0 : 2; i < n.suffix_at; ++i) {
    if (t[i] == '_') continue;
    v = v * static_cast<uint64_t>(n.radix) + static_cast<uint64_t>(hex_value(t[i]));
    if (v > UINT32_MAX) return error_at(literal.span, "number too large to fit in target type");
  }
  return static_cast<uint32_t>(v);
}

}  // namespace zx
