// Reads a template in one left-to-right pass. Spacing follows the compiler's
// rule for punctuation: a character is joint when the next character is
// punctuation too (a lifetime's apostrophe is joint to its name, and nothing
// is joint to an apostrophe). Group nesting uses an explicit stack, of fixed
// size since templates are this engine's own text and nest only a few deep.
#include "quote.h"

#include "result.h"

namespace zx {
namespace {

// The classes of template characters, by a table: the loop looks at every
// character of every template.
enum : uint8_t { kCharSpace = 1, kCharIdentStart = 2, kCharIdent = 4, kCharPunct = 8 };

struct CharClasses {
  uint8_t of[256] = {};
  constexpr CharClasses() {
    for (int c = 0; c < 256; ++c) {
      const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
      if (start) of[c] |= kCharIdentStart | kCharIdent;
      if (c >= '0' && c <= '9') of[c] |= kCharIdent;
    }
    for (char c : {' ', '\n', '\t', '\r'}) of[static_cast<unsigned char>(c)] |= kCharSpace;
    for (char c : {'=', '<', '>', '!', '~', '+', '-', '*', '/', '%', '^',
                   '&', '|', '@', '.', ',', ';', ':', '#', '?', '\''}) {
      of[static_cast<unsigned char>(c)] |= kCharPunct;
    }
  }
};
constexpr CharClasses kClasses;

inline bool is_space(char c) {
  return (kClasses.of[static_cast<unsigned char>(c)] & kCharSpace) != 0;
}
inline bool is_ident_start(char c) {
  return (kClasses.of[static_cast<unsigned char>(c)] & kCharIdentStart) != 0;
}
inline bool is_ident_char(char c) {
  return (kClasses.of[static_cast<unsigned char>(c)] & kCharIdent) != 0;
}
inline bool is_punct(char c) {
  return (kClasses.of[static_cast<unsigned char>(c)] & kCharPunct) != 0;
}

const Hole* find_hole(std::initializer_list<Hole> holes, Str name) {
  for (const Hole& h : holes)
    if (h.name == name) return &h;
  return nullptr;
}

// Whether `$name` appears in `t` from `from` on, as a whole hole name.
bool used_again(Str t, size_t from, Str name) {
  for (size_t i = t.find('$', from); i != Str::npos; i = t.find('$', i + 1)) {
    size_t end = i + 1 + name.size();
    if (t.substr(i + 1, name.size()) == name && (end == t.size() || !is_ident_char(t[end]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

void quote(TokenStream& out, Span span, Str t, std::initializer_list<Hole> holes) {
  // Room for the whole template at once, instead of a series of doublings
  // that each move every token so far: about a token per two characters of
  // template text, and the holes' own tokens.
  size_t more = t.size() / 2;
  for (const Hole& h : holes) more += h.stream ? h.stream->size() : 1;
  out.tokens.reserve(out.size() + more);
  constexpr size_t MAX_OPEN = 32;
  size_t open[MAX_OPEN];
  size_t depth = 0;
  size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    if (is_space(c)) {
      ++i;
    } else if (c == '$') {
      size_t j = i + 1;
      while (j < t.size() && is_ident_char(t[j])) ++j;
      const Hole* hole = find_hole(holes, t.substr(i + 1, j - i - 1));
      ZX_ASSERT(hole != nullptr);
      if (hole->owned != nullptr && !used_again(t, j, hole->name)) {
        out.append(static_cast<TokenStream&&>(*hole->owned));
      } else if (hole->stream) {
        out.append(*hole->stream);
      }
      if (hole->token) out.tokens.push_back(*hole->token);
      i = j;
    } else if (is_ident_start(c)) {
      size_t j = i;
      while (j < t.size() && is_ident_char(t[j])) ++j;
      if (t.substr(i, j - i) == "r" && j < t.size() && t[j] == '#') {
        size_t k = j + 1;
        while (k < t.size() && is_ident_char(t[k])) ++k;
        j = k;
      }
      out.ident(t.substr(i, j - i), span);
      i = j;
    } else if (c >= '0' && c <= '9') {
      size_t j = i;
      while (j < t.size() && is_ident_char(t[j])) ++j;
      out.literal(t.substr(i, j - i), span);
      i = j;
    } else if (c == '(' || c == '[' || c == '{') {
      ZX_ASSERT(depth < MAX_OPEN);
      open[depth++] = out.open(c == '('   ? Delimiter::Parenthesis
                               : c == '[' ? Delimiter::Bracket
                                          : Delimiter::Brace,
                               span);
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      ZX_ASSERT(depth > 0);
      out.close(open[--depth]);
      ++i;
    } else {
      ZX_ASSERT(is_punct(c));
      bool joint = i + 1 < t.size() &&
                   (c == '\'' ? is_ident_start(t[i + 1]) : is_punct(t[i + 1]) && t[i + 1] != '\'');
      out.punct(c, joint ? Spacing::Joint : Spacing::Alone, span);
      ++i;
    }
  }
  ZX_ASSERT(depth == 0);
}

TokenStream quote(Span span, Str tmpl, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote(out, span, tmpl, holes);
  return out;
}

}  // namespace zx
