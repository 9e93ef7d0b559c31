// The lexer follows the compiler's own two stages in one pass: it cuts the
// text into tokens by the same rules (so `1.foo()`, `1..2` and `x.0.1` split
// where the compiler splits them), then checks what the compiler checks while
// turning those tokens into token trees (escapes, digits, delimiters). Groups
// are tracked on an explicit stack, so nesting depth costs heap, not stack.
#include "lexer.h"

#include <optional>
#include <string>

#include "unicode.h"

namespace zx {

// Ids are 1-based, so id 1 is locations[0], and 0 stands for no location. The pointer goes into
// locations, which grows while lexing, so it should not be kept across another lex into the same
// map.
const SourceLocation* SourceMap::locate(Span span) const {
  uint32_t id = span.location();
  if (id == 0 || id > locations.size()) return nullptr;
  return &locations[id - 1];
}

namespace {

// One past U+10FFFF, the largest value decode_utf8 can give, so no decoded character equals it.
constexpr char32_t EOF_CHAR = 0x110000;

// Decodes the scalar at `s[i]`; returns its width, or 0 where the bytes are
// not well-formed UTF-8 (overlong forms and surrogates included).
size_t decode_utf8(std::string_view s, size_t i, char32_t& out) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  // A byte from 0x80 to 0xBF can only continue a character, so as a first byte it gets width 0 and
  // is refused.
  size_t width = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (width == 0 || b0 > 0xF4 || i + width > s.size()) return 0;
  // Keeps the payload bits of the first byte: 0x1F for width 2, 0x0F for 3, 0x07 for 4. For E2 82
  // AC that is 2, then 0x82 after the second byte, then 0x20AC.
  char32_t c = b0 & (0x7F >> width);
  for (size_t k = 1; k < width; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by width. C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is
  // refused as overlong.
  static constexpr char32_t MIN_FOR_WIDTH[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < MIN_FOR_WIDTH[width] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return width;
}

bool is_dec_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_hex_digit(char32_t c) {
  return is_dec_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The caller must have checked is_hex_digit; any other character gives a meaningless number.
uint32_t hex_value(char32_t c) {
  if (is_dec_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Characters that lex as a one-character operator token.
bool is_op_char(char32_t c) {
  static constexpr std::string_view OPS = "=<>!~+-*/%^&|@.,;:#$?";
  // The range test must come before the cast, which keeps only the low byte: U+013D would
  // otherwise turn into 0x3D and pass for an equals sign.
  return c < 0x80 && OPS.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string hex_lower(uint32_t v) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string out;
  // The loop runs at least once, so 0 gives "0". Digits come out lowest first and are put in
  // front: 0x1F gives f, then 1f.
  do {
    out.insert(out.begin(), HEX_DIGITS[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return out;
}

// A character as the compiler quotes it in a message: printable ASCII as
// itself, anything else in the standard library's default escaping.
std::string escaped_char(char32_t c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    default:
      break;
  }
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  return "\\u{" + hex_lower(c) + "}";
}

// What the compiler hands a macro for `/// text`: the text as a string
// literal, every character in the standard library's debug escaping.
std::string doc_literal(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    // Needs well-formed text, because a width of 0 would leave i in place and loop forever.
    // Lexer::run checks the whole source before any comment gets here.
    i += decode_utf8(text, i, c);
    switch (c) {
      case 0:
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\'':
        out += "\\'";
        continue;
      default:
        break;
    }
    if (!is_grapheme_extend(c) && is_printable(c)) {
      append_utf8(out, c);
    } else {
      out += "\\u{" + hex_lower(c) + "}";
    }
  }
  out += '"';
  return out;
}

// The compiler reads files with CRLF line ends turned into LF, so the text of
// a literal or doc comment never holds the CR of a line end.
std::string without_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows directly; a lone CR stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// ---- escapes -------------------------------------------------------------

enum class Quoted : uint8_t { Char, Byte, Str, ByteStr, CStr, RawStr, RawByteStr, RawCStr };

bool is_byte_mode(Quoted q) {
  return q == Quoted::Byte || q == Quoted::ByteStr || q == Quoted::RawByteStr;
}
bool is_single(Quoted q) {
  return q == Quoted::Char || q == Quoted::Byte;
}
bool is_raw(Quoted q) {
  return q == Quoted::RawStr || q == Quoted::RawByteStr || q == Quoted::RawCStr;
}

// The range counts bytes from the start of the body, not of the source; Lexer::error_in turns it
// into source positions.
struct Problem {
  size_t begin;  // byte range in the literal's body
  size_t end;
  std::string message;
};

// The default case stands for RawByteStr, as check_quoted asks for this message only in the three
// byte kinds.
std::string non_ascii_message(Quoted q) {
  switch (q) {
    case Quoted::Byte:
      return "non-ASCII character in byte literal";
    case Quoted::ByteStr:
      return "non-ASCII character in byte string literal";
    default:
      return "non-ASCII character in raw byte string literal";
  }
}

// `\u{...}` after the `u`; `i` is just past it. On success returns the value
// and moves `i` past the `}`.
std::optional<Problem> scan_unicode(std::string_view body, size_t start, size_t& i, Quoted q,
                                    char32_t& value) {
  // At the end of the body this returns false and leaves i alone, so an unterminated escape is
  // reported from its backslash to the body's end.
  auto next = [&](char32_t& c) {
    if (i >= body.size()) return false;
    i += decode_utf8(body, i, c);
    return true;
  };
  char32_t c = 0;
  if (!next(c) || c != '{') return Problem{start, i, "incorrect unicode escape sequence"};
  if (!next(c)) return Problem{start, i, "unterminated unicode escape"};
  if (c == '_') return Problem{start, i, "invalid start of unicode escape: `_`"};
  if (c == '}') return Problem{start, i, "empty unicode escape"};
  if (!is_hex_digit(c)) {
    return Problem{start, i, "invalid character in unicode escape: `" + escaped_char(c) + "`"};
  }
  uint32_t v = hex_value(c);
  // Counts every digit, while only the first six enter v, so v stays at or below 0xFFFFFF and
  // cannot overflow however long the escape is. Underscores after the first digit are skipped and
  // not counted.
  int digits = 1;
  for (;;) {
    if (!next(c)) return Problem{start, i, "unterminated unicode escape"};
    if (c == '_') continue;
    if (c == '}') break;
    if (!is_hex_digit(c)) {
      return Problem{start, i, "invalid character in unicode escape: `" + escaped_char(c) + "`"};
    }
    if (++digits <= 6) v = v * 16 + hex_value(c);
  }
  // Length, byte mode and value are judged only after the closing brace, so a bad character or a
  // missing brace is reported ahead of them.
  if (digits > 6) return Problem{start, i, "overlong unicode escape"};
  if (is_byte_mode(q)) return Problem{start, i, "unicode escape in byte string"};
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    return Problem{start, i, "invalid unicode character escape"};
  }
  value = v;
  return std::nullopt;
}

// One escape after its backslash at `start`; `i` is past the backslash.
std::optional<Problem> scan_escape(std::string_view body, size_t start, size_t& i, Quoted q,
                                   char32_t& value) {
  if (i >= body.size()) return Problem{start, i, "invalid trailing slash in literal"};
  char32_t c = 0;
  i += decode_utf8(body, i, c);
  switch (c) {
    case 'n':
      value = '\n';
      return std::nullopt;
    case 'r':
      value = '\r';
      return std::nullopt;
    case 't':
      value = '\t';
      return std::nullopt;
    case '\\':
    case '\'':
    case '"':
      value = c;
      return std::nullopt;
    case '0':
      value = 0;
      return std::nullopt;
    case 'x': {
      char32_t hi = 0, lo = 0;
      // Takes exactly two digits: \x41 gives 4 * 16 + 1 = 65. A missing digit is reported from the
      // backslash on, a wrong one at that character alone.
      for (char32_t* d : {&hi, &lo}) {
        if (i >= body.size()) return Problem{start, i, "numeric character escape is too short"};
        size_t at = i;
        i += decode_utf8(body, i, *d);
        if (!is_hex_digit(*d)) {
          return Problem{
              at, i, "invalid character in numeric character escape: `" + escaped_char(*d) + "`"};
        }
      }
      value = hex_value(hi) * 16 + hex_value(lo);
      // Above 7F the escape names a byte and not a character, so '\x80' is refused while b'\x80'
      // and c"\x80" pass.
      if (value > 0x7F && !is_byte_mode(q) && q != Quoted::CStr) {
        return Problem{start, i, "out of range hex escape"};
      }
      return std::nullopt;
    }
    case 'u':
      return scan_unicode(body, start, i, q, value);
    default: {
      std::string what = is_byte_mode(q) ? "unknown byte escape: `" : "unknown character escape: `";
      return Problem{start, i, what + escaped_char(c) + "`"};
    }
  }
}

// Checks the body of a quoted literal (between its quotes) the way the
// compiler does before it accepts the token.
std::optional<Problem> check_quoted(std::string_view body, Quoted q) {
  size_t units = 0;
  for (size_t i = 0; i < body.size();) {
    size_t at = i;
    char32_t c = 0;
    i += decode_utf8(body, i, c);
    ++units;
    // Fires at the second unit, after the first has passed its own checks, so a bad first escape
    // is reported before the excess length.
    if (is_single(q) && units > 1) {
      return Problem{0, body.size(), "character literal may only contain one codepoint"};
    }
    if (is_raw(q)) {
      // Here i is already past the CR, so body[i] is the character after it. A CR that belongs to
      // a CRLF line end is accepted.
      if (c == '\r' && !(i < body.size() && body[i] == '\n')) {
        return Problem{at, i, "bare CR not allowed in raw string"};
      }
      if (q == Quoted::RawByteStr && c > 0x7F) return Problem{at, i, non_ascii_message(q)};
      if (q == Quoted::RawCStr && c == 0) {
        return Problem{at, i, "null characters in C string literals are not supported"};
      }
      // A backslash means nothing in a raw string, so the escape handling below is skipped.
      continue;
    }
    char32_t value = c;
    if (c == '\\') {
      if (!is_single(q) && i < body.size() && (body[i] == '\n' || body[i] == '\r')) {
        // A backslash at a line end continues the string past the next
        // line's leading whitespace.
        while (i < body.size() &&
               (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' || body[i] == '\r')) {
          ++i;
        }
        --units;
        continue;
      }
      // scan_escape moves i past the escape and stores what it stands for in value, which the NUL
      // check below needs.
      if (auto p = scan_escape(body, at, i, q, value)) return p;
    } else if (is_single(q) && (c == '\t' || c == '\n' || c == '\r' || c == '\'')) {
      std::string what = q == Quoted::Byte ? "byte" : "character";
      return Problem{at, i, what + " constant must be escaped: `" + escaped_char(c) + "`"};
    } else if (c == '\r' && !(i < body.size() && body[i] == '\n')) {
      return Problem{at, i, "bare CR not allowed in string, use `\\r` instead"};
    } else if (is_byte_mode(q) && c > 0x7F) {
      return Problem{at, i, non_ascii_message(q)};
    }
    if (q == Quoted::CStr && value == 0) {
      return Problem{at, i, "null characters in C string literals are not supported"};
    }
  }
  // Reached by '', whose empty body never enters the loop.
  if (is_single(q) && units == 0) return Problem{0, 0, "empty character literal"};
  return std::nullopt;
}

// ---- the lexer -----------------------------------------------------------

struct Pos {
  // Offset counts bytes from 0, while line and column count from 1 and column counts characters: a
  // two-byte é moves offset by 2 and column by 1.
  uint32_t offset = 0;
  uint32_t line = 1;
  uint32_t column = 1;
};

// What close_group and the unclosed-delimiter error need to know about a group still open. The
// handle comes from out.open and goes back to out.close.
struct OpenGroup {
  size_t handle;
  char32_t delimiter;
  Pos start;
  uint32_t span_id;
  uint32_t open_id;
};

char32_t closing_of(char32_t open) {
  return open == '(' ? ')' : open == '[' ? ']' : '}';
}

// run checks the source, then calls token until the text ends. token picks a method by the next
// characters and passes it the position where the token starts; the method moves pos past the
// token and appends to out, or returns an error, which ends the lexing. Every span made on the way
// adds an entry to map.
struct Lexer {
  std::string_view src;
  SourceMap& map;
  Edition edition;
  Pos pos;
  TokenStream out;
  std::vector<OpenGroup> stack;

  bool reserves_prefixes() const { return edition >= Edition::Rust2021; }
  bool reserves_hashes() const { return edition >= Edition::Rust2024; }

  // Looks n characters ahead, not n bytes, decoding again from pos on each call, and gives
  // EOF_CHAR when the text ends first. It relies on the UTF-8 check in run, as does bump.
  char32_t peek(size_t n = 0) const {
    size_t i = pos.offset;
    char32_t c = EOF_CHAR;
    for (size_t k = 0; k <= n; ++k) {
      if (i >= src.size()) return EOF_CHAR;
      i += decode_utf8(src, i, c);
    }
    return c;
  }

  // Must not be called at the end of the text, since decode_utf8 reads its first byte without a
  // bounds check. Callers first make sure with peek that a character is there.
  char32_t bump() {
    char32_t c = 0;
    pos.offset += static_cast<uint32_t>(decode_utf8(src, pos.offset, c));
    if (c == '\n') {
      ++pos.line;
      pos.column = 1;
    } else {
      ++pos.column;
    }
    return c;
  }

  void eat_while(bool (*pred)(char32_t)) {
    while (peek() != EOF_CHAR && pred(peek())) bump();
  }

  // Eats an identifier, if one starts here.
  void eat_identifier() {
    if (!is_id_start(peek())) return;
    bump();
    eat_while(is_id_continue);
  }

  std::string_view text_from(Pos start) const {
    return src.substr(start.offset, pos.offset - start.offset);
  }

  // The id is the size after the push, so the first is 1, as SourceMap::locate expects. Each call
  // adds an entry, even for a range already recorded.
  uint32_t new_id(Pos from, Pos to) {
    map.locations.push_back(SourceLocation{from.line, from.column, to.line, to.column});
    return static_cast<uint32_t>(map.locations.size());
  }
  Span new_span(Pos from, Pos to) { return Span::base(new_id(from, to)); }

  Error error(Pos from, Pos to, std::string message) {
    return error_at(new_span(from, to), Text(to_str(message)));
  }
  // The position `offset` bytes into the text that starts at `from`.
  Pos advance(Pos from, size_t offset) const {
    // Walks character by character to keep line and column right, so the cost grows with offset.
    // The offset must fall on a character boundary, or the result lands past it.
    Pos p = from;
    size_t end = from.offset + offset;
    while (p.offset < end) {
      char32_t c = 0;
      p.offset += static_cast<uint32_t>(decode_utf8(src, p.offset, c));
      if (c == '\n') {
        ++p.line;
        p.column = 1;
      } else {
        ++p.column;
      }
    }
    return p;
  }
  // For "a\q" at the start of a source, the body begins at column 2 and the problem covers bytes 1
  // to 3 of it, so the error runs from column 3 to column 5.
  Error error_in(Pos body, const Problem& problem) {
    return error(advance(body, problem.begin), advance(body, problem.end), problem.message);
  }
  // The position just past the character at `start`.
  Pos one_char(Pos start) const {
    char32_t c = 0;
    return advance(start, decode_utf8(src, start.offset, c));
  }

  Result<TokenStream> run();
  Status token();
  Status line_comment(Pos start);
  Status block_comment(Pos start);
  void doc_comment(Pos start, bool inner, std::string_view text);
  Status punct(Pos start);
  Status open_group(Pos start);
  Status close_group(Pos start);
  Status ident(Pos start);
  Status raw_ident(Pos start);
  Status unknown_prefix(Pos start);
  Status reserved_hashes(Pos start);
  Status lifetime_or_char(Pos start);
  Status number(Pos start);
  Status quoted(Pos start, Quoted q, size_t prefix);
  Status raw_quoted(Pos start, Quoted q, size_t prefix);
  Status literal(Pos start, Pos body_start, Pos body_end, Quoted q);
  // Call it only after the suffix is eaten: both the text and the span run from start to pos.
  void push_literal(Pos start) {
    out.literal(to_str(without_crlf(text_from(start))), new_span(start, pos));
  }
};

Result<TokenStream> Lexer::run() {
  // Positions are 32-bit offsets.
  if (src.size() > UINT32_MAX) return error(Pos{}, Pos{}, "source file is too large");
  // Decodes everything once before the first token. The rest of the lexer steps by the width
  // decode_utf8 returns and would stand still on a malformed byte.
  for (size_t i = 0; i < src.size();) {
    char32_t c = 0;
    size_t width = decode_utf8(src, i, c);
    if (width == 0) {
      Pos at = advance(Pos{}, i);
      Pos after = at;
      // The bad byte has no width for advance to step over, so the end of the range is set by
      // hand, one column on.
      ++after.column;
      return error(at, after, "stream did not contain valid UTF-8");
    }
    i += width;
  }
  // Only the offset moves, so the first real character is still at column 1.
  if (src.substr(0, 3) == "\xEF\xBB\xBF") pos.offset = 3;  // a byte order mark is not text
  while (peek() != EOF_CHAR) ZX_CHECK(token());
  if (!stack.empty()) {
    // Of several unclosed groups the innermost is reported, with a span from its opening delimiter
    // to the end of the text.
    const OpenGroup& g = stack.back();
    Span open = new_span(g.start, one_char(g.start));
    return error_spanned(open, new_span(pos, pos), "this file contains an unclosed delimiter");
  }
  return std::move(out);
}

Status Lexer::token() {
  // Kept before anything is consumed, since the methods below measure text and span from it.
  Pos start = pos;
  char32_t c = peek();
  if (is_whitespace(c)) {
    bump();
    return success();
  }
  switch (c) {
    case '/':
      if (peek(1) == '/') return line_comment(start);
      if (peek(1) == '*') return block_comment(start);
      return punct(start);
    case '(':
    case '[':
    case '{':
      return open_group(start);
    case ')':
    case ']':
    case '}':
      return close_group(start);
    case '\'':
      return lifetime_or_char(start);
    case '"':
      return quoted(start, Quoted::Str, 0);
    case 'r':
      // Tested before the raw string: r#type has a name after the hash, while r#"x"# has a quote
      // there and goes on to the next line.
      if (peek(1) == '#' && is_id_start(peek(2))) return raw_ident(start);
      if (peek(1) == '#' || peek(1) == '"') return raw_quoted(start, Quoted::RawStr, 1);
      return ident(start);
    case 'b':
      if (peek(1) == '\'') return quoted(start, Quoted::Byte, 1);
      if (peek(1) == '"') return quoted(start, Quoted::ByteStr, 1);
      if (peek(1) == 'r' && (peek(2) == '"' || peek(2) == '#')) {
        return raw_quoted(start, Quoted::RawByteStr, 2);
      }
      return ident(start);
    case 'c':
      // In the older editions c"x" is the identifier c followed by a string.
      if (!reserves_prefixes()) return ident(start);
      if (peek(1) == '"') return quoted(start, Quoted::CStr, 1);
      if (peek(1) == 'r' && (peek(2) == '"' || peek(2) == '#')) {
        return raw_quoted(start, Quoted::RawCStr, 2);
      }
      return ident(start);
    case '#':
      if (reserves_hashes() && (peek(1) == '"' || peek(1) == '#')) return reserved_hashes(start);
      return punct(start);
    default:
      break;
  }
  if (is_dec_digit(c)) return number(start);
  if (is_id_start(c)) return ident(start);
  if (is_op_char(c)) return punct(start);
  // Consumes the character so that the error's range covers it.
  bump();
  return error(start, pos, "unknown start of token: " + escaped_char(c));
}

// A comment is whitespace unless it is a doc comment: `///` (but not
// `////`) and `//!`, `/**` (but not `/***` or `/**/`) and `/*!`.
Status Lexer::line_comment(Pos start) {
  bump();
  bump();
  char32_t mark = peek();
  bool inner = mark == '!';
  bool doc = inner || (mark == '/' && peek(1) != '/');
  if (doc) bump();
  Pos content = pos;
  while (peek() != EOF_CHAR && peek() != '\n') bump();
  if (!doc) return success();
  std::string_view text = text_from(content);
  // The loop above stops before the LF, so the CR of a CRLF line end is still last in the text.
  // Once it is removed, any CR found below is a bare one.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  size_t cr = text.find('\r');
  if (cr != std::string_view::npos) {
    return error(advance(content, cr), advance(content, cr + 1),
                 "bare CR not allowed in doc-comment");
  }
  doc_comment(start, inner, text);
  return success();
}

Status Lexer::block_comment(Pos start) {
  bump();
  bump();
  bool inner = peek() == '!';
  bool doc = inner || (peek() == '*' && peek(1) != '*' && peek(1) != '/');
  if (doc) bump();
  Pos content = pos;
  Pos content_end = pos;
  size_t depth = 1;
  while (depth > 0) {
    char32_t c = peek();
    if (c == EOF_CHAR) {
      // Marks only the opening two characters, not the rest of the source.
      return error(start, advance(start, 2),
                   doc ? "unterminated block doc-comment" : "unterminated block comment");
    }
    if (c == '/' && peek(1) == '*') {
      bump();
      bump();
      ++depth;
    } else if (c == '*' && peek(1) == '/') {
      content_end = pos;
      bump();
      bump();
      --depth;
    } else {
      bump();
    }
  }
  if (!doc) return success();
  std::string text = without_crlf(src.substr(content.offset, content_end.offset - content.offset));
  // The bare CR search needs the untouched text, because offsets into the copy without CRLF would
  // no longer match the source.
  std::string_view raw = src.substr(content.offset, content_end.offset - content.offset);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && !(i + 1 < raw.size() && raw[i + 1] == '\n')) {
      return error(advance(content, i), advance(content, i + 1),
                   "bare CR not allowed in block doc-comment");
    }
  }
  doc_comment(start, inner, text);
  return success();
}

// `#[doc = "..."]` (`#![doc = "..."]` for an inner comment), every token
// spanned at the whole comment, as the compiler hands it over.
void Lexer::doc_comment(Pos start, bool inner, std::string_view text) {
  // One span serves every token. For /// hi they are those of #[doc = " hi"], with the space after
  // the slashes kept.
  Span span = new_span(start, pos);
  out.punct('#', Spacing::Alone, span);
  if (inner) out.punct('!', Spacing::Alone, span);
  size_t group = out.open(Delimiter::Bracket, span);
  out.ident("doc", span);
  out.punct('=', Spacing::Alone, span);
  out.literal(to_str(doc_literal(text)), span);
  out.close(group);
}

// An operator character is joint when the very next character starts another
// operator token; a comment, a quote or a space in between makes it alone.
Status Lexer::punct(Pos start) {
  char ch = static_cast<char>(bump());
  char32_t next = peek();
  bool comment = next == '/' && (peek(1) == '/' || peek(1) == '*');
  // In += followed by a comment, + is joint because = comes next, while = is alone although the
  // comment begins with an operator character.
  Spacing spacing = is_op_char(next) && !comment ? Spacing::Joint : Spacing::Alone;
  out.punct(ch, spacing, new_span(start, pos));
  return success();
}

Status Lexer::open_group(Pos start) {
  char32_t c = bump();
  Delimiter d = c == '('   ? Delimiter::Parenthesis
                : c == '[' ? Delimiter::Bracket
                           : Delimiter::Brace;
  // Two ids for the same range on purpose: close_group stretches the first over the whole group,
  // while the second stays on the opening delimiter.
  uint32_t span_id = new_id(start, pos);
  uint32_t open_id = new_id(start, pos);
  size_t handle = out.open(d, Span::base(span_id), Span::base(open_id));
  stack.push_back(OpenGroup{handle, c, start, span_id, open_id});
  return success();
}

Status Lexer::close_group(Pos start) {
  char32_t c = bump();
  std::string shown = "`" + escaped_char(c) + "`";
  if (stack.empty()) return error(start, pos, "unexpected closing delimiter: " + shown);
  // A copy, because g is still used after pop_back destroys the entry.
  OpenGroup g = stack.back();
  if (closing_of(g.delimiter) != c)
    return error(start, pos, "mismatched closing delimiter: " + shown);
  stack.pop_back();
  uint32_t close_id = new_id(start, pos);
  // Taken after new_id, whose push may move the entries and leave an earlier reference dangling.
  // For (a) at column 1 the group's range grows from columns 1 to 2 to columns 1 to 4, and the
  // closing delimiter gets 3 to 4.
  SourceLocation& whole = map.locations[g.span_id - 1];
  whole.end_line = pos.line;
  whole.end_column = pos.column;
  out.close(g.handle, Span::base(close_id));
  return success();
}

// Since the 2021 edition an identifier glued to `#`, `"` or `'` is a
// reserved prefix, not an identifier followed by a token.
Status Lexer::unknown_prefix(Pos start) {
  return error(start, pos, "prefix `" + std::string(text_from(start)) + "` is unknown");
}

// Since the 2024 edition, at the start of a token: `#`s and a string after
// them (the closing `#`s, at most as many, and a suffix belong to it) are a
// guarded string; without a string, the first two `#` are a reserved token.
Status Lexer::reserved_hashes(Pos start) {
  size_t hashes = 0;
  while (peek() == '#') {
    bump();
    ++hashes;
  }
  // Without a quote there are at least two hashes, since token sends a single one here only when a
  // quote follows it. Every path through this method ends in an error.
  if (peek() != '"')
    return error(start, advance(start, 2), "reserved multi-hash token is forbidden");
  Pos quote = pos;
  bump();
  for (;;) {
    char32_t c = peek();
    if (c == EOF_CHAR) return error(quote, one_char(quote), "unterminated double quote string");
    bump();
    if (c == '"') break;
    // Steps over an escaped quote or backslash so that neither is taken for the end of the string.
    if (c == '\\' && (peek() == '\\' || peek() == '"')) bump();
  }
  for (size_t closing = 0; closing < hashes && peek() == '#'; ++closing) bump();
  eat_identifier();
  return error(start, pos, "invalid string literal");
}

Status Lexer::ident(Pos start) {
  bump();
  eat_while(is_id_continue);
  char32_t next = peek();
  // From the 2021 edition foo"x" is refused here; before it, the same text gives the identifier
  // foo and then a string.
  if (reserves_prefixes() && (next == '#' || next == '"' || next == '\'')) {
    return unknown_prefix(start);
  }
  out.ident(to_str(text_from(start)), new_span(start, pos));
  return success();
}

Status Lexer::raw_ident(Pos start) {
  bump();
  bump();
  eat_identifier();
  // Drops r# for the check only; the token emitted below keeps it.
  std::string_view name = text_from(start).substr(2);
  if (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self") {
    return error(start, pos, "`" + std::string(name) + "` cannot be a raw identifier");
  }
  out.ident(to_str(text_from(start)), new_span(start, pos));
  return success();
}

// `'a` is a lifetime unless a quote follows the name, which makes it a
// (too long) character literal; `'r#a` is a raw lifetime.
Status Lexer::lifetime_or_char(Pos start) {
  char32_t first = peek(1);
  // In 'a' the quote at peek(2) makes it a character, while in 'ab it is a b, so a lifetime is
  // possible. Digits are let through so that '1x gets its own error below.
  bool can_be_lifetime = peek(2) != '\'' && (is_id_start(first) || is_dec_digit(first));
  if (!can_be_lifetime) return quoted(start, Quoted::Char, 0);
  bump();
  if (reserves_prefixes() && peek() == 'r' && peek(1) == '#' && is_id_start(peek(2))) {
    bump();
    bump();
    eat_identifier();
  } else {
    bump();
    eat_while(is_id_continue);
    if (peek() == '\'') {
      Pos body_end = pos;
      bump();
      // Reached by 'ab', whose body always has at least two characters, so check_quoted rejects it
      // as holding more than one codepoint.
      return literal(start, one_char(start), body_end, Quoted::Char);
    }
    if (is_dec_digit(first)) return error(start, pos, "lifetimes cannot start with a number");
    if (reserves_prefixes() && peek() == '#') return unknown_prefix(start);
  }
  Span span = new_span(start, pos);
  // A lifetime goes out as two tokens, a joint quote and the name, both spanned over the whole of
  // it.
  out.punct('\'', Spacing::Joint, span);
  out.ident(to_str(text_from(start).substr(1)), span);
  return success();
}

// Digits, then a fraction only when what follows the dot cannot be a
// field, a method or a range (`1.foo()`, `1..2`), then an exponent.
Status Lexer::number(Pos start) {
  // Returns whether a real digit was seen; underscores are consumed but do not count, so 0x_ has
  // no digits. For bases 2 and 8 it takes 2 to 9 or 8 and 9 as well, which keeps a wrong digit
  // inside the token for the check further down.
  auto digits = [&](bool hex) {
    bool any = false;
    for (;;) {
      char32_t c = peek();
      if (c == '_') {
        bump();
      } else if (hex ? is_hex_digit(c) : is_dec_digit(c)) {
        any = true;
        bump();
      } else {
        return any;
      }
    }
  };
  auto exponent = [&] {
    bump();
    if (peek() == '-' || peek() == '+') bump();
    return digits(false);
  };
  int base = 10;
  bool is_float = false;
  bool empty_int = false;
  bool empty_exponent = false;
  char32_t first = bump();
  char32_t c = peek();
  if (first == '0' && (c == 'b' || c == 'o' || c == 'x')) {
    base = c == 'b' ? 2 : c == 'o' ? 8 : 16;
    bump();
    empty_int = !digits(base == 16);
  } else {
    digits(false);
  }
  if (!empty_int) {
    // The character after the dot, if there is one. In 1..2 it is another dot and in 1.foo() a
    // letter, so both leave the integer 1; in 1.5 and in a final 1. it is neither, so the dot
    // joins the number.
    char32_t next = peek(1);
    if (peek() == '.' && next != '.' && !is_id_start(next)) {
      bump();
      is_float = true;
      if (is_dec_digit(peek())) {
        digits(false);
        if (peek() == 'e' || peek() == 'E') empty_exponent = !exponent();
      }
    } else if (base != 16 && (peek() == 'e' || peek() == 'E')) {
      is_float = true;
      empty_exponent = !exponent();
    }
  }
  // The digits end here. The suffix is eaten before the errors so that they cover the whole
  // literal, but it stays out of the digit check.
  Pos suffix = pos;
  eat_identifier();
  if (empty_int) return error(start, pos, "no valid digits found for number");
  if (empty_exponent) return error(start, pos, "expected at least one digit in exponent");
  if (is_float && base != 10) {
    const char* name = base == 2 ? "binary" : base == 8 ? "octal" : "hexadecimal";
    return error(start, pos, std::string(name) + " float literal is not supported");
  }
  if (base == 2 || base == 8) {
    // Holds only digits and underscores, since a fraction or exponent has returned above. In
    // 0b12u8 it is 12, and the 2 at index 1 is reported at offset 3 of the literal.
    std::string_view body = src.substr(start.offset + 2, suffix.offset - start.offset - 2);
    for (size_t i = 0; i < body.size(); ++i) {
      char d = body[i];
      if (d != '_' && d - '0' >= base) {
        Pos at = advance(start, i + 2);
        return error(at, advance(at, 1),
                     "invalid digit for a base " + std::to_string(base) + " literal");
      }
    }
  }
  push_literal(start);
  return success();
}

// `"..."`, `b"..."`, `c"..."`, `'.'` and `b'.'`; `prefix` letters before
// the quote.
Status Lexer::quoted(Pos start, Quoted q, size_t prefix) {
  for (size_t k = 0; k < prefix; ++k) bump();
  bump();
  Pos body = pos;
  if (is_single(q)) {
    // A one-character literal; else scan to the quote, giving up at a line
    // end or a slash, which is likelier a comment than part of the literal.
    if (peek(1) == '\'' && peek() != '\\') {
      bump();
    } else {
      for (;;) {
        char32_t c = peek();
        // A line end does not stop the scan when a quote follows it directly, so that the literal
        // can be completed and judged by check_quoted.
        if (c == '\'' || c == '/' || c == EOF_CHAR || (c == '\n' && peek(1) != '\'')) break;
        bump();
        // Takes the character after a backslash along, so '\'' ends at its last quote and not at
        // the escaped one.
        if (c == '\\' && peek() != EOF_CHAR) bump();
      }
    }
    if (peek() != '\'') {
      return error(
          start, pos,
          q == Quoted::Byte ? "unterminated byte constant" : "unterminated character literal");
    }
  } else {
    for (;;) {
      char32_t c = peek();
      if (c == EOF_CHAR) {
        const char* what = q == Quoted::Str       ? "unterminated double quote string"
                           : q == Quoted::ByteStr ? "unterminated double quote byte string"
                                                  : "unterminated C string";
        return error(start, advance(start, prefix + 1), what);
      }
      if (c == '"') break;
      bump();
      // The second backslash of "\\" has to be consumed here, or it would seem to escape the
      // closing quote.
      if (c == '\\' && (peek() == '\\' || peek() == '"')) bump();
    }
  }
  Pos body_end = pos;
  bump();
  return literal(start, body, body_end, q);
}

Status Lexer::raw_quoted(Pos start, Quoted q, size_t prefix) {
  for (size_t k = 0; k < prefix; ++k) bump();
  size_t hashes = 0;
  while (peek() == '#') {
    bump();
    ++hashes;
  }
  if (peek() != '"') {
    // The compiler's lexer reads the end of the text as a NUL character.
    char32_t bad = peek() == EOF_CHAR ? 0 : peek();
    if (peek() != EOF_CHAR) bump();
    return error(start, pos,
                 "found invalid character; only `#` is allowed in raw string delimitation: " +
                     escaped_char(bad));
  }
  bump();
  Pos body = pos;
  Pos body_end = pos;
  for (;;) {
    char32_t c = peek();
    if (c == EOF_CHAR)
      return error(start, advance(start, prefix + hashes + 1), "unterminated raw string");
    // Noted before each character, so when the loop ends it is the position of the closing quote.
    // In r##"a"#b"## the quote after a has one hash of the two needed and stays in the body, which
    // is a"#b.
    body_end = pos;
    bump();
    if (c != '"') continue;
    size_t closing = 0;
    while (closing < hashes && peek() == '#') {
      bump();
      ++closing;
    }
    if (closing == hashes) break;
  }
  // Judged only once the end is found, so an unterminated string is reported as such, whatever its
  // number of hashes.
  if (hashes > 255) {
    return error(start, pos,
                 "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, "
                 "but found " +
                     std::to_string(hashes));
  }
  return literal(start, body, body_end, q);
}

// Checks a quoted literal's body, takes its suffix, and emits it.
Status Lexer::literal(Pos start, Pos body_start, Pos body_end, Quoted q) {
  std::string_view body = src.substr(body_start.offset, body_end.offset - body_start.offset);
  // The body is checked before the suffix is taken. The emitted token is the source text, with its
  // prefix, quotes, escapes and suffix; nothing is decoded.
  if (auto problem = check_quoted(body, q)) return error_in(body_start, *problem);
  eat_identifier();
  push_literal(start);
  return success();
}

}  // namespace

// Accepts these four spellings exactly; any other text, the empty one included, gives no edition.
std::optional<Edition> parse_edition(std::string_view text) {
  if (text == "2015") return Edition::Rust2015;
  if (text == "2018") return Edition::Rust2018;
  if (text == "2021") return Edition::Rust2021;
  if (text == "2024") return Edition::Rust2024;
  return std::nullopt;
}

std::string_view edition_name(Edition edition) {
  // Indexed by the enumerator's value, so the names must stay in the order of the enum.
  static constexpr std::string_view NAMES[] = {"2015", "2018", "2021", "2024"};
  return NAMES[static_cast<size_t>(edition)];
}

// New locations are appended to map, so ids continue from those it already holds. An error's spans
// are ids in the same map, and the caller needs it to find their lines and columns.
Result<TokenStream> lex(std::string_view source, SourceMap& map, Edition edition) {
  Lexer lexer{source, map, edition, Pos{}, TokenStream{}, {}};
  return lexer.run();
}

}  // namespace zx
