// The engine's side of the token bridge: decodes the host's buffer into a
// TokenStream and encodes the derive's result (the entry that runs the
// derive between the two is the system's, in lib.cpp). Both directions are
// linear passes over flat data, so no input depth can exhaust the stack, and
// a malformed input is an error value, which the entry turns into a compile
// error at the call site. The encoder sends as few records as it can (text
// runs, copies of input tokens), since each record the host builds costs a
// call into the compiler; what it puts in a text run must lex back exactly,
// so the rules for that are strict and anything in doubt goes as a token.
#include "bridge.h"

#include "libc.h"

namespace zx {
namespace {

constexpr uint8_t kVersion = 2;

enum Tag : uint8_t {
  kIdent = 0,
  kPunct = 1,
  kLiteral = 2,
  kOpen = 3,
  kClose = 4,
  kText = 5,
  kCopy = 6,
  kTextKeep = 7,
  kTextAgain = 8,
  kTextLast = 9,
};

// Span descriptor kinds beyond Span::Kind's own values.
constexpr uint8_t kSpanRepeat = 3;

Error malformed(size_t at, const char* what) {
  return error_at(Span::call_site(), "zorvex: internal error: malformed token input at byte " +
                                         decimal(at) + ": " + what);
}

struct Reader {
  const uint8_t* data;
  size_t len;
  size_t pos = 0;

  bool at_end() const { return pos == len; }
  bool has(size_t n) const { return len - pos >= n; }
  uint8_t u8() { return data[pos++]; }
  uint32_t u32() {
    uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 |
                 uint32_t(data[pos + 2]) << 16 | uint32_t(data[pos + 3]) << 24;
    pos += 4;
    return v;
  }
};

void put_u32(Vec<uint8_t>& out, uint32_t v) {
  uint8_t* p = out.extend(4);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Output spans come in runs (a template spanned at one token, a field's
// expression), so a descriptor equal to the one before is sent as a repeat,
// which the host answers without resolving anything again.
struct SpanWriter {
  bool any = false;
  Span last;

  void put(Vec<uint8_t>& out, Span span) {
    if (any && span == last) {
      out.push_back(kSpanRepeat);
      return;
    }
    any = true;
    last = span;
    out.push_back(uint8_t(span.kind));
    put_u32(out, span.a);
    if (span.kind == Span::Kind::Base) return;
    put_u32(out, span.b);
    if (span.kind == Span::Kind::Join) put_u32(out, span.c);
  }
};

void put_text(Vec<uint8_t>& out, Str text) {
  put_u32(out, uint32_t(text.size()));
  if (!text.empty()) zx::memcpy(out.extend(text.size()), text.data(), text.size());
}

// Notes what claims base id `id`. Ids the host numbers densely stay below
// the input's length; a larger one is left out (that token is then never
// copied), so a hostile id cannot make the table huge. An id claimed twice,
// or by a group, names no leaf to copy.
void note_id(Vec<InputLeaf>& leaves, size_t limit, uint32_t id, const InputLeaf& leaf) {
  if (id == 0 || id > limit) return;
  if (leaves.size() <= id) leaves.resize(size_t(id) + 1);
  InputLeaf& slot = leaves[id];
  if (slot.kind == Token::Kind::End) {
    slot = leaf;
  } else {
    slot.kind = Token::Kind::Group;
  }
}

}  // namespace

Result<TokenStream> decode_tokens(const uint8_t* data, size_t len, Vec<InputLeaf>* leaves) {
  Reader in{data, len};
  TokenStream stream;
  struct Open {
    size_t handle;
    Span close;
  };
  Vec<Open> open;  // the groups not yet closed
  if (leaves != nullptr) leaves->reserve(len / 8);
  while (!in.at_end()) {
    size_t at = in.pos;
    uint8_t tag = in.u8();
    switch (tag) {
      case kIdent:
      case kLiteral: {
        if (!in.has(8)) return malformed(at, "truncated token");
        uint32_t id = in.u32();
        uint32_t size = in.u32();
        if (!in.has(size)) return malformed(at, "truncated text");
        Str text(reinterpret_cast<const char*>(in.data + in.pos), size);
        in.pos += size;
        if (text.empty()) return malformed(at, "empty token text");
        Token::Kind kind = tag == kIdent ? Token::Kind::Ident : Token::Kind::Literal;
        if (kind == Token::Kind::Ident) {
          stream.ident(text, Span::base(id));
        } else {
          stream.literal(text, Span::base(id));
        }
        if (leaves != nullptr) note_id(*leaves, len, id, InputLeaf{kind, 0, Spacing::Alone, text});
        break;
      }
      case kPunct: {
        if (!in.has(6)) return malformed(at, "truncated punctuation");
        uint32_t id = in.u32();
        char ch = char(in.u8());
        uint8_t spacing = in.u8();
        if (spacing > 1) return malformed(at, "unknown spacing");
        Spacing sp = spacing == 1 ? Spacing::Joint : Spacing::Alone;
        stream.punct(ch, sp, Span::base(id));
        if (leaves != nullptr) note_id(*leaves, len, id, InputLeaf{Token::Kind::Punct, ch, sp, {}});
        break;
      }
      case kOpen: {
        if (!in.has(13)) return malformed(at, "truncated group");
        uint32_t ids[3] = {in.u32(), in.u32(), in.u32()};
        uint8_t delimiter = in.u8();
        if (delimiter > 3) return malformed(at, "unknown delimiter");
        open.push_back(
            Open{stream.open(Delimiter(delimiter), Span::base(ids[0]), Span::base(ids[1])),
                 Span::base(ids[2])});
        if (leaves != nullptr) {
          for (uint32_t id : ids)
            note_id(*leaves, len, id, InputLeaf{Token::Kind::Group, 0, Spacing::Alone, {}});
        }
        break;
      }
      case kClose:
        if (open.empty()) return malformed(at, "close without open");
        stream.close(open.back().handle, open.back().close);
        open.pop_back();
        break;
      default:
        return malformed(at, "unknown tag");
    }
  }
  if (!open.empty()) return malformed(len, "unclosed group");
  return stream;
}

Result<TokenStream> decode_input(const uint8_t* data, size_t len, Vec<InputLeaf>* leaves) {
  if (len < 2) return malformed(0, "missing header");
  if (data[0] != kVersion) return malformed(0, "unknown version");
  // data[1] holds the host's flags; a join the host cannot perform falls back
  // to the span each join descriptor carries, so the engine needs none of them.
  return decode_tokens(data + 2, len - 2, leaves);
}

// Never empty, so that a null data pointer can only mean that not even an
// error could be produced.
zorvex_buffer hand_over(const Vec<uint8_t>& bytes) {
  size_t size = bytes.empty() ? 1 : bytes.size();
  auto* data = static_cast<uint8_t*>(zx::malloc(size));
  if (data == nullptr) return zorvex_buffer{nullptr, 0};
  if (!bytes.empty()) zx::memcpy(data, bytes.data(), bytes.size());
  return zorvex_buffer{data, bytes.size()};
}

namespace {

// Which bytes an ASCII identifier is made of, by a table: every identifier
// of the output is looked at.
struct IdentBytes {
  bool ok[256] = {};
  constexpr IdentBytes() {
    for (int c = 0; c < 256; ++c) {
      ok[c] =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
  }
};
constexpr IdentBytes kIdentBytes;

bool is_ident_byte(char c) {
  return kIdentBytes.ok[static_cast<unsigned char>(c)];
}

bool is_ascii_ident(Str text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text) {
    if (!kIdentBytes.ok[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

bool plain_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A literal the host's lexer reads back as itself without a word: digits, or
// a plain string whose escapes are all valid. The compiler reports a bad
// literal in a text run as a lexing error of its own before the bridge could
// turn it into an internal error, so anything else (floats, suffixes, raw
// strings, a leading `-`, which lexes as a separate token, CR, which lexing
// drops before LF) goes as a token.
bool is_plain_literal(Str text) {
  if (text.empty()) return false;
  if (text[0] != '"') {
    for (char c : text) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  }
  if (text.size() < 2 || text.back() != '"') return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\r') return false;
    if (c != '\\') continue;
    if (++i + 1 >= text.size()) return false;
    switch (text[i]) {
      case 'n':
      case 'r':
      case 't':
      case '\\':
      case '0':
      case '"':
      case '\'':
        break;
      case 'u': {
        // \u{X...}: one to six hex digits naming a scalar value.
        if (text[++i] != '{') return false;
        uint32_t value = 0;
        size_t digits = 0;
        while (i + 2 < text.size() && plain_hex_digit(text[i + 1]) && digits < 6) {
          char h = text[++i];
          value = value * 16 + uint32_t(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
          ++digits;
        }
        if (digits == 0 || text[++i] != '}' || i + 1 >= text.size()) return false;
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool is_punct_char(char c) {
  return c != 0 && Str("=<>!~+-*/%^&|@.,;:#$?'").find(c) != Str::npos;
}

// The kind of an entry's first token, and the character of a punctuation
// one: a Run's text starts with its first token.
Token::Kind first_kind(const Token& token) {
  if (token.kind != Token::Kind::Run) return token.kind;
  const char c = token.text[0];
  if (is_punct_char(c)) return Token::Kind::Punct;
  if (c >= '0' && c <= '9') return Token::Kind::Literal;
  return is_ident_byte(c) ? Token::Kind::Ident : Token::Kind::Group;
}

char first_char(const Token& token) {
  return token.kind == Token::Kind::Run ? token.text[0] : token.ch;
}

// Which entries can go out as text: for a leaf, the token itself; for a
// Group entry, its whole tree. Text keeps a space between tokens except after
// a joint punctuation character (see put_run), and lexing makes a
// punctuation character joint exactly when another one follows it at once
// (or, for `'`, a lifetime's name), so a joint one is text only if such a
// token follows in the same run: not `'`, which starts a lifetime and leaves
// what is before it alone, and not `/` or `*` after `/`, which begin a
// comment. `'` is text only as the joint start of a lifetime whose name is a
// plain identifier (`'r#a` is a raw lifetime to the host). A group is
// text when it and everything in it is. One backward pass, so each joint
// punctuation character already knows its successor; a stack stands for the
// groups the walk is inside.
Vec<uint8_t> text_trees(const Vec<Token>& t) {
  Vec<uint8_t> ok;
  ok.resize(t.size());
  Vec<uint8_t> inside;  // per enclosing group: all of it text so far
  for (size_t i = t.size(); i-- > 0;) {
    const Token& token = t[i];
    bool text = token.span.is_call_site();
    switch (token.kind) {
      case Token::Kind::End:
        inside.push_back(1);
        continue;
      case Token::Kind::Group:
        text = text && token.delimiter != Delimiter::None && inside.back() != 0;
        inside.pop_back();
        break;
      case Token::Kind::Run:
        // Made only of what is text (see quote.cpp).
        break;
      case Token::Kind::Ident:
        text = text && is_ascii_ident(token.text);
        break;
      case Token::Kind::Literal:
        text = text && is_plain_literal(token.text);
        break;
      case Token::Kind::Punct:
        if (!text || !is_punct_char(token.ch)) {
          text = false;
        } else if (token.ch == '\'') {
          text = token.spacing == Spacing::Joint && i + 1 < t.size() && ok[i + 1] != 0 &&
                 first_kind(t[i + 1]) == Token::Kind::Ident;
        } else if (token.spacing == Spacing::Joint) {
          const char next = i + 1 < t.size() && first_kind(t[i + 1]) == Token::Kind::Punct
                                ? first_char(t[i + 1])
                                : 0;
          text = next != 0 && ok[i + 1] != 0 && next != '\'' &&
                 !(token.ch == '/' && (next == '/' || next == '*'));
        }
        break;
    }
    ok[i] = text ? 1 : 0;
    if (!text && !inside.empty()) inside.back() = 0;
  }
  return ok;
}

bool same_leaf(const Token& token, const InputLeaf& leaf) {
  if (token.kind != leaf.kind) return false;
  if (token.kind == Token::Kind::Punct) return token.ch == leaf.ch && token.spacing == leaf.spacing;
  return token.text == leaf.text;
}

// A text run costs the host one lexing call and a concatenation; below
// this many entries, building the tokens one by one is as cheap (see
// bench/log.md).
constexpr size_t kMinRunEntries = 4;

// Writes the Text record of the whole trees [begin, end), which text_trees
// accepted: a space before each token except the first, one right after an
// opening delimiter, a closing delimiter, and one glued to the joint
// punctuation character before it.
void put_run(Vec<uint8_t>& out, const Token* begin, const Token* end) {
  // Sized first and written through a pointer: this loop sees most of the
  // output's tokens.
  size_t most = 1 + 4 + 1;
  for (const Token* t = begin; t != end; ++t) {
    most += t->kind == Token::Kind::Ident || t->kind == Token::Kind::Literal ||
                    t->kind == Token::Kind::Run
                ? t->text.size() + 2
                : 2;
  }
  const size_t at = out.size();
  out.resize(at + most);
  uint8_t* p = out.data() + at + 1 + 4;
  // Lexing skips a leading `#!` line as a shebang; a space defeats that.
  // In a Run, a joint character is followed by the next at once.
  const bool joint_pound =
      begin->kind == Token::Kind::Run
          ? begin->text[0] == '#' && begin->text.size() > 1 && is_punct_char(begin->text[1])
          : begin->is_punct('#') && begin->spacing == Spacing::Joint;
  if (joint_pound) *p++ = ' ';
  bool space = false;
  for (const Token* t = begin; t != end; ++t) {
    if (t->kind == Token::Kind::End) {
      *p++ = t->delimiter == Delimiter::Parenthesis ? ')'
             : t->delimiter == Delimiter::Brace     ? '}'
                                                    : ']';
      space = true;
      continue;
    }
    if (space) *p++ = ' ';
    switch (t->kind) {
      case Token::Kind::Ident:
      case Token::Kind::Literal:
      case Token::Kind::Run:
        zx::memcpy(p, t->text.data(), t->text.size());
        p += t->text.size();
        space = true;
        break;
      case Token::Kind::Punct:
        *p++ = uint8_t(t->ch);
        space = t->spacing == Spacing::Alone;
        break;
      case Token::Kind::Group:
        *p++ = t->delimiter == Delimiter::Parenthesis ? '('
               : t->delimiter == Delimiter::Brace     ? '{'
                                                      : '[';
        space = false;
        break;
      case Token::Kind::End:
        break;
    }
  }
  const size_t written = size_t(p - out.data());
  const auto len = uint32_t(written - at - 1 - 4);
  const uint8_t head[5] = {kText, uint8_t(len), uint8_t(len >> 8), uint8_t(len >> 16),
                           uint8_t(len >> 24)};
  zx::memcpy(out.data() + at, head, 5);
  out.resize(written);
}

// The text length of the Text record that starts at `at` in `b`.
uint32_t run_len(const Vec<uint8_t>& b, size_t at) {
  const uint8_t* x = b.data() + at + 1;
  return uint32_t(x[0]) | uint32_t(x[1]) << 8 | uint32_t(x[2]) << 16 | uint32_t(x[3]) << 24;
}

bool same_text(const Vec<uint8_t>& b, size_t x, size_t y) {
  const uint32_t n = run_len(b, x);
  return n == run_len(b, y) && zx::memcmp(b.data() + x + 5, b.data() + y + 5, n) == 0;
}

// A hash of a run's text, taken eight bytes a step: the runs hold most of
// the output's bytes.
uint32_t text_hash(const Vec<uint8_t>& b, size_t at) {
  const uint8_t* p = b.data() + at + 5;
  const uint32_t n = run_len(b, at);
  uint64_t h = n;
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    zx::memcpy(&word, p + i, 8);
    h = (h ^ word) * 0x9e3779b97f4a7c15u;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3u;
  return uint32_t(h ^ (h >> 32));
}

// Rewrites the Text records at `runs` (their offsets in `out`, in order)
// whose text the output holds more than once: the first becomes Keep, which
// takes the next slot, the others Again or, the last, Last, naming the
// slot. The host then lexes each such text once. Equal texts are found with
// a hash table, so an output of many runs costs no more than linear time.
Vec<uint8_t> share_repeats(Vec<uint8_t>&& out, const Vec<size_t>& runs) {
  const size_t n = runs.size();
  size_t cap = 16;
  while (cap < 2 * n) cap *= 2;
  constexpr uint32_t kEmpty = uint32_t(-1);
  Vec<uint32_t> table;
  table.resize(cap);
  for (uint32_t& s : table) s = kEmpty;
  // For each run, the first run with its text; for that first one, how many
  // share it and which comes last.
  Vec<uint32_t> first;
  first.resize(n);
  Vec<uint32_t> count;
  count.resize(n);
  Vec<uint32_t> last;
  last.resize(n);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    size_t s = text_hash(out, runs[i]) & (cap - 1);
    while (table[s] != kEmpty && !same_text(out, runs[table[s]], runs[i])) s = (s + 1) & (cap - 1);
    if (table[s] == kEmpty) table[s] = uint32_t(i);
    const uint32_t f = table[s];
    first[i] = f;
    ++count[f];
    last[f] = uint32_t(i);
    any = any || count[f] > 1;
  }
  if (!any) return static_cast<Vec<uint8_t>&&>(out);
  Vec<uint8_t> shared;
  shared.reserve(out.size());
  Vec<uint32_t> slot;
  slot.resize(n);
  uint32_t slots = 0;
  size_t copied = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t f = first[i];
    if (count[f] < 2) continue;
    const size_t at = runs[i];
    shared.append(out.data() + copied, out.data() + at);
    copied = at + 5 + run_len(out, at);
    if (f == i) {
      slot[i] = slots++;
      shared.push_back(kTextKeep);
      shared.append(out.data() + at + 1, out.data() + copied);
    } else {
      shared.push_back(last[f] == i ? kTextLast : kTextAgain);
      put_u32(shared, slot[f]);
    }
  }
  shared.append(out.data() + copied, out.data() + out.size());
  return shared;
}

}  // namespace

Vec<uint8_t> encode_tokens(const TokenStream& stream, const Vec<InputLeaf>* leaves) {
  const Vec<Token>& t = stream.tokens;
  const Vec<uint8_t> ok = text_trees(t);
  Vec<uint8_t> out;
  out.reserve(t.size() * 8);
  Vec<size_t> runs;
  SpanWriter spans;
  for (size_t i = 0; i < t.size();) {
    const Token& token = t[i];
    if (token.kind != Token::Kind::End && ok[i] != 0) {
      // The entries the trees stand for, a Run's counting as many.
      size_t end = i;
      size_t entries = 0;
      while (end < t.size() && t[end].kind != Token::Kind::End && ok[end] != 0) {
        const size_t next = end + (t[end].kind == Token::Kind::Group ? t[end].len + 1 : 1);
        for (; end < next; ++end) entries += t[end].kind == Token::Kind::Run ? t[end].len : 1;
      }
      if (entries >= kMinRunEntries) {
        runs.push_back(out.size());
        put_run(out, t.data() + i, t.data() + end);
        i = end;
        continue;
      }
    }
    if (leaves != nullptr && token.kind != Token::Kind::Group && token.kind != Token::Kind::End &&
        token.span.kind == Span::Kind::Base && token.span.a < leaves->size() &&
        same_leaf(token, (*leaves)[token.span.a])) {
      out.push_back(kCopy);
      put_u32(out, token.span.a);
      ++i;
      continue;
    }
    switch (token.kind) {
      case Token::Kind::Ident:
        out.push_back(kIdent);
        spans.put(out, token.span);
        put_text(out, token.text);
        break;
      case Token::Kind::Literal:
        out.push_back(kLiteral);
        spans.put(out, token.span);
        put_text(out, token.text);
        break;
      case Token::Kind::Punct:
        out.push_back(kPunct);
        spans.put(out, token.span);
        out.push_back(uint8_t(token.ch));
        out.push_back(token.spacing == Spacing::Joint ? 1 : 0);
        break;
      case Token::Kind::Group:
        out.push_back(kOpen);
        spans.put(out, token.span);
        out.push_back(uint8_t(token.delimiter));
        break;
      case Token::Kind::End:
        out.push_back(kClose);
        break;
      case Token::Kind::Run:
        // At least kMinRunEntries entries, all text: always inside a run.
        ZX_ASSERT(false);
        break;
    }
    ++i;
  }
  return share_repeats(static_cast<Vec<uint8_t>&&>(out), runs);
}

}  // namespace zx

extern "C" void zorvex_free(zorvex_buffer buffer) {
  zx::free(buffer.data);
}
