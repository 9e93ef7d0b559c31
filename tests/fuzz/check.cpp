// The checks behind check.h. They walk flat data with explicit stacks, like
// the engine itself, so a deep output cannot overflow the harness either.
#include "check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "lexer.h"
#include "unicode.h"

namespace zx::fuzz {

void fail(std::string_view what) {
  // A view need not end in a NUL, so its length is passed as the precision, which printf takes as
  // an int.
  std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

namespace {

constexpr std::string_view PUNCT_CHARS = "=<>!~+-*/%^&|@.,;:#$?'";

// Reads one UTF-8 code point starting at `i`, which must lie inside `s`. The result is the number
// of bytes used, or 0 for a stray continuation byte, a sequence cut off by the end or a bad
// continuation; `out` is written only on success.
size_t decode(std::string_view s, size_t i, char32_t& out) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = b(i);
  size_t width = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (width == 0 || i + width > s.size()) return 0;
  // The shifted mask strips the length bits of the lead byte. For C3 A9 the width is 2 and the
  // mask 0x1F, so 0xC3 leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
  char32_t c = width == 1 ? b0 : b0 & (0x7F >> width);
  for (size_t k = 1; k < width; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  out = c;
  return width;
}

bool is_identifier(std::string_view text) {
  // The prefix goes only when something follows it, so a bare `r#` is judged by its own
  // characters. Removing it also rebases `text`, which lets `i == 0` below mean the first
  // character of the name.
  if (text.size() > 2 && text.substr(0, 2) == "r#") text.remove_prefix(2);
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    size_t width = decode(text, i, c);
    if (width == 0) return false;
    if (i == 0 ? !is_id_start(c) : !is_id_continue(c)) return false;
    i += width;
  }
  return true;
}

// A literal's text must lex back to that one literal. Lexing reads CRLF as
// LF once, as the compiler does, so a text that still holds a CRLF (it was
// `\r\r\n` in the source) comes back one CR shorter.
bool is_literal(std::string_view text) {
  // The map is only there because lexing needs one; no span is looked at. One entry rules out
  // extra tokens, and comparing the text catches whatever the lexer passes over around the
  // literal.
  SourceMap map;
  Result<TokenStream> lexed = lex(text, map);
  return lexed.ok() && lexed.value().size() == 1 &&
         lexed.value().tokens[0].kind == Token::Kind::Literal &&
         (lexed.value().tokens[0].text == to_str(text) ||
          text.find("\r\n") != std::string_view::npos);
}

// Only the ids that the span's kind uses are compared. There is no lower bound, so the call site's
// id 0 passes.
void check_span(Span span, uint32_t max_id) {
  switch (span.kind) {
    case Span::Kind::Base:
      if (span.a > max_id) fail("base span id out of range");
      return;
    case Span::Kind::LocatedAt:
      if (span.a > max_id || span.b > max_id) fail("located-at span id out of range");
      return;
    case Span::Kind::Join:
      if (span.a > max_id || span.b > max_id || span.c > max_id) fail("join span id out of range");
      return;
  }
  // Every case above returns, so this is reached only by a kind value outside the enumerators.
  fail("unknown span kind");
}

}  // namespace

void check_stream(const TokenStream& stream, uint32_t max_id) {
  const Vec<Token>& t = stream.tokens;
  // Indices of the Group entries not yet closed, innermost last; each End is matched against the
  // back.
  std::vector<size_t> open;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& token = t[i];
    check_span(token.span, max_id);
    switch (token.kind) {
      case Token::Kind::Ident:
        if (!is_identifier(std_view(token.text)))
          fail(std_view("malformed identifier: " + token.text));
        break;
      case Token::Kind::Punct:
        if (token.ch == 0 || PUNCT_CHARS.find(token.ch) == std::string_view::npos) {
          fail("unknown punctuation character");
        }
        // A lifetime such as `'a` is two entries: a Joint apostrophe and then an identifier. The
        // bound is tested before `t[i + 1]` is read, so an apostrophe at the very end fails
        // without reading past the stream.
        if (token.ch == '\'' &&
            (token.spacing != Spacing::Joint || i + 1 >= t.size() || !t[i + 1].is_ident())) {
          fail("apostrophe that does not start a lifetime");
        }
        break;
      case Token::Kind::Literal:
        if (!is_literal(std_view(token.text))) fail(std_view("malformed literal: " + token.text));
        break;
      case Token::Kind::Group:
        // The comparison counts on None being the highest enumerator.
        if (token.delimiter > Delimiter::None) fail("unknown delimiter");
        check_span(token.group.open, max_id);
        open.push_back(i);
        break;
      case Token::Kind::End: {
        if (open.empty()) fail("End entry without its Group");
        const Token& group = t[open.back()];
        // A group's len is the distance from its Group entry to its End, and both entries store
        // it. For `(a)` the entries sit at 0, 1 and 2, so both must say 2; an empty group says 1.
        const size_t len = i - open.back();
        if (group.len != len || token.len != len) fail("group len does not reach its End");
        if (group.delimiter != token.delimiter) fail("End delimiter differs from its Group");
        open.pop_back();
        break;
      }
      case Token::Kind::Run:
        fail("Run entry in a stream of plain tokens");
        break;
    }
  }
  if (!open.empty()) fail("group left open");
}

namespace {

// A cursor over the output buffer, passed by reference so that helpers advance the same position.
// `pos` never passes `len`, because each read asks `need` first; code that moves `pos` by hand
// must do the same.
struct WireReader {
  const uint8_t* data;
  size_t len;
  size_t pos = 0;

  void need(size_t n) const {
    // Subtracting keeps a huge size read from the buffer from wrapping the sum `pos + n`; it
    // relies on `pos <= len`.
    if (len - pos < n) fail("truncated output record");
  }
  uint8_t u8() {
    need(1);
    return data[pos++];
  }
  uint32_t u32() {
    need(4);
    // Least significant byte first, whatever the host's order or the alignment of the data: 2C 01
    // 00 00 reads as 300.
    uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 |
                 uint32_t(data[pos + 2]) << 16 | uint32_t(data[pos + 3]) << 24;
    pos += 4;
    return v;
  }
};

void check_known(uint32_t id, const std::vector<uint32_t>& ids) {
  // The binary search needs `ids` sorted, which is up to the caller; duplicates do no harm. Id 0
  // is the call site and needs no entry.
  if (id != 0 && !std::binary_search(ids.begin(), ids.end(), id)) {
    fail("output names an id the input never had");
  }
}

// Kinds 0 to 2 carry one to three ids; 3 repeats the previous descriptor.
void check_wire_span(WireReader& in, const std::vector<uint32_t>& ids, bool& any) {
  // `any` belongs to the caller and lasts over all records, since a repeat refers to the last
  // descriptor of an earlier record.
  uint8_t kind = in.u8();
  if (kind == 3) {
    if (!any) fail("output repeats a span before giving one");
    return;
  }
  if (kind > 3) fail("unknown span kind in output");
  any = true;
  for (uint8_t k = 0; k <= kind; ++k) check_known(in.u32(), ids);
}

}  // namespace

void check_wire_output(const uint8_t* data, size_t len, const std::vector<uint32_t>& ids) {
  if (data == nullptr) fail("null output buffer");
  WireReader in{data, len};
  // A close record has no operands, so counting the open groups is enough to check the balance.
  size_t depth = 0;
  bool any = false;  // a span descriptor seen, so a repeat has something to repeat
  // Per slot of a kept text: whether a repeat may still name it.
  std::vector<bool> kept;
  while (in.pos < len) {
    const uint8_t tag = in.u8();
    switch (tag) {
      case 0:
      case 2: {
        check_wire_span(in, ids, any);
        uint32_t size = in.u32();
        // The length is checked against the rest of the buffer before `pos` skips the bytes. The
        // text itself is not examined here.
        if (size == 0) fail("empty token text in output");
        in.need(size);
        in.pos += size;
        break;
      }
      case 1:
        check_wire_span(in, ids, any);
        // The character byte is read only to step over it; the byte after it is the spacing, 0 or
        // 1.
        in.u8();
        if (in.u8() > 1) fail("unknown spacing in output");
        break;
      case 3:
        check_wire_span(in, ids, any);
        if (in.u8() > 3) fail("unknown delimiter in output");
        ++depth;
        break;
      case 4:
        // Tested before the decrement, which would wrap an unsigned zero.
        if (depth == 0) fail("close without open in output");
        --depth;
        break;
      case 5:
      case 7: {
        uint32_t size = in.u32();
        if (size == 0) fail("empty text run in output");
        in.need(size);
        in.pos += size;
        // Tag 7 is a text run like 5 that also takes the next slot. Slots are numbered in order of
        // appearance and never reused.
        if (tag == 7) kept.push_back(true);
        break;
      }
      case 8:
      case 9: {
        uint32_t slot = in.u32();
        if (slot >= kept.size() || !kept[slot]) fail("repeat of a text not kept in output");
        // Tag 8 repeats a slot and leaves it usable, 9 is its last repeat. After one 7, the
        // records 8 0 and 9 0 pass, but another 8 0 fails.
        if (tag == 9) kept[slot] = false;
        break;
      }
      case 6:
        check_known(in.u32(), ids);
        break;
      default:
        fail("unknown tag in output");
    }
  }
  if (depth != 0) fail("group left open in output");
  for (bool open_slot : kept) {
    if (open_slot) fail("kept text never repeated for the last time in output");
  }
}

TokenStream read_wire_output(const uint8_t* data, size_t len, const TokenStream& input) {
  // Points into `input.tokens`, so `input` must stay unchanged during the call. If two leaves
  // share an id, the later one wins.
  std::map<uint32_t, const Token*> leaves;
  for (const Token& t : input.tokens) {
    if (t.kind != Token::Kind::Group && t.kind != Token::Kind::End) leaves[t.span.a] = &t;
  }
  WireReader in{data, len};
  TokenStream out;
  std::vector<size_t> open;
  Span last;
  auto span = [&] {
    uint8_t kind = in.u8();
    if (kind == 3) return last;
    Span s;
    // The wire's kind numbers are cast straight to the enumerators, so the two must stay in step.
    s.kind = Span::Kind(kind);
    s.a = in.u32();
    if (kind >= 1) s.b = in.u32();
    if (kind == 2) s.c = in.u32();
    return last = s;
  };
  auto text = [&] {
    uint32_t size = in.u32();
    in.need(size);
    std::string t(reinterpret_cast<const char*>(data + in.pos), size);
    in.pos += size;
    return t;
  };
  std::vector<TokenStream> kept;
  while (in.pos < len) {
    const uint8_t tag = in.u8();
    switch (tag) {
      case 0: {
        // Read into a local first: C++ does not fix the order in which arguments are evaluated,
        // and the span precedes the text on the wire.
        Span s = span();
        out.ident(to_str(text()), s);
        break;
      }
      case 1: {
        Span s = span();
        char ch = char(in.u8());
        out.punct(ch, in.u8() == 1 ? Spacing::Joint : Spacing::Alone, s);
        break;
      }
      case 2: {
        Span s = span();
        out.literal(to_str(text()), s);
        break;
      }
      case 3: {
        Span s = span();
        open.push_back(out.open(Delimiter(in.u8()), s));
        break;
      }
      case 4:
        out.close(open.back());
        open.pop_back();
        break;
      case 5:
      case 7: {
        const std::string run = text();
        SourceMap map;
        Result<TokenStream> lexed = lex(run, map);
        if (!lexed.ok()) fail("text run does not lex: " + run);
        for (Token& t : lexed.value().tokens) {
          // The ids that lexing gave belong to this run's own map and mean nothing outside it. End
          // entries are covered too, and the reset comes before the text is kept, so repeats carry
          // call site spans as well.
          t.span = Span::call_site();
          if (t.is_group()) t.group.open = Span::call_site();
        }
        out.append(lexed.value());
        if (tag == 7) kept.push_back(lexed.value());
        break;
      }
      // The last repeat reads like any other here; retiring the slot matters only to
      // check_wire_output.
      case 8:
      case 9: {
        const uint32_t slot = in.u32();
        if (slot >= kept.size()) fail("repeat of a text never kept");
        out.append(kept[slot]);
        break;
      }
      case 6: {
        auto found = leaves.find(in.u32());
        if (found == leaves.end()) fail("copy of no input token");
        out.tokens.push_back(*found->second);
        break;
      }
    }
  }
  return out;
}

void check_same_tokens(const TokenStream& got, const TokenStream& want) {
  if (got.size() != want.size()) fail("output reads back to a different number of tokens");
  for (size_t i = 0; i < want.size(); ++i) {
    const Token& g = got.tokens[i];
    const Token& w = want.tokens[i];
    const bool has_text = w.kind == Token::Kind::Ident || w.kind == Token::Kind::Literal;
    // The delimiter is compared for every kind, but text and spacing only where the kind uses
    // them. An End's span is left out because its output record carries none.
    bool same = g.kind == w.kind && (!has_text || g.text == w.text) && g.delimiter == w.delimiter &&
                (w.kind != Token::Kind::Punct || (g.ch == w.ch && g.spacing == w.spacing)) &&
                (w.kind == Token::Kind::End || g.span == w.span);
    if (!same) fail("output reads back to a different token at " + std::to_string(i));
  }
}

std::vector<uint8_t> encode_input(const TokenStream& stream) {
  std::vector<uint8_t> out{2, 0};
  auto u32 = [&](uint32_t v) {
    // Same byte order as WireReader::u32, so 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto text = [&](std::string_view t) {
    u32(static_cast<uint32_t>(t.size()));
    out.insert(out.end(), t.begin(), t.end());
  };
  for (const Token& t : stream.tokens) {
    switch (t.kind) {
      case Token::Kind::Ident:
        out.push_back(0);
        u32(t.span.a);
        text(std_view(t.text));
        break;
      case Token::Kind::Punct:
        out.push_back(1);
        u32(t.span.a);
        out.push_back(static_cast<uint8_t>(t.ch));
        out.push_back(t.spacing == Spacing::Joint ? 1 : 0);
        break;
      case Token::Kind::Literal:
        out.push_back(2);
        u32(t.span.a);
        text(std_view(t.text));
        break;
      case Token::Kind::Group:
        out.push_back(3);
        u32(t.span.a);
        u32(t.group.open.a);
        // The closing delimiter's span is kept on the End entry, `len` places further on. This
        // works because `t` is a reference into the contiguous vector; a copy of the token would
        // break it. The End record below is therefore just its tag.
        u32((&t)[t.len].span.a);
        out.push_back(static_cast<uint8_t>(t.delimiter));
        break;
      case Token::Kind::End:
        out.push_back(4);
        break;
      case Token::Kind::Run:
        fail("Run entry in an input stream");
        break;
    }
  }
  return out;
}

}  // namespace zx::fuzz
