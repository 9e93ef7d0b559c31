// Reads a template in one left-to-right pass. Spacing follows the compiler's
// rule for punctuation: a character is joint when the next character is
// punctuation too (a lifetime's apostrophe is joint to its name, and nothing
// is joint to an apostrophe). Group nesting uses an explicit stack, of fixed
// size since templates are this engine's own text and nest only a few deep.
//
// At the call site, each stretch of a template that holds no hole, and closes
// every group it opens, is written as one Run entry: the text the bridge
// would send for its tokens (see put_run in bridge.cpp), made straight from
// the template. Most generated code is such text, and its tokens were made
// here only to be printed again there. A stretch of fewer than four entries,
// or one the bridge would not send as text, is read into tokens as before.
#include "quote.h"

#include "chars.h"
#include "result.h"

namespace zx {
namespace {

inline bool is_ident_char(char c) {
  return char_is(c, kCharIdent);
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

// What the bridge sends as text in runs of at least this many entries.
constexpr size_t kMinRun = 4;
// Longer templates are read into tokens; a Run's text is at most twice as
// long as its template text (a space before each token).
constexpr size_t kMaxRunTemplate = 1024;
constexpr size_t MAX_OPEN = 32;

// The stretch of template text being written as a Run, as the bridge writes
// text: a space before each token but the first, except after an opening
// delimiter or a joint punctuation character, and before a closing
// delimiter.
struct Stretch {
  size_t from = Str::npos;  // where it starts in the template
  size_t entries = 0;
  // False once it holds a token the bridge would not send as text: a raw
  // identifier, a suffixed number, an apostrophe that starts no lifetime,
  // `/` joint to `/` or `*`.
  bool text = true;
  bool space = false;
  size_t size = 0;
  char bytes[2 * kMaxRunTemplate];
};

// Ends the stretch before template position `to`.
void end_stretch(TokenStream& out, Span span, Str t, Stretch& s, size_t to) {
  if (s.from == Str::npos) return;
  if (s.text && s.entries >= kMinRun) {
    Token& run = out.tokens.emplace_back();
    run.kind = Token::Kind::Run;
    run.len = uint32_t(s.entries);
    run.span = span;
    run.text.assign(Str(s.bytes, s.size));
  } else {
    out.read(t.substr(s.from, to - s.from), span);
  }
  s.from = Str::npos;
  s.entries = 0;
  s.text = true;
  s.space = false;
  s.size = 0;
}

// Which groups of `t`, numbered in the order they open, hold a hole; every
// group past the 64th counts as holding one.
uint64_t groups_with_holes(Str t) {
  uint64_t holed = 0;
  size_t stack[MAX_OPEN];
  size_t depth = 0;
  size_t groups = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!char_is(t[i], kCharOpen | kCharClose | kCharHole)) continue;
    if (char_is(t[i], kCharOpen)) {
      ZX_ASSERT(depth < MAX_OPEN);
      stack[depth++] = groups++;
    } else if (char_is(t[i], kCharClose)) {
      ZX_ASSERT(depth > 0);
      --depth;
    } else {
      for (size_t d = 0; d < depth; ++d) {
        if (stack[d] < 64) holed |= uint64_t(1) << stack[d];
      }
    }
  }
  return groups > 64 ? ~uint64_t(0) : holed;
}

}  // namespace

void quote(TokenStream& out, Span span, Str t, std::initializer_list<Hole> holes) {
  // Room for the whole template at once, instead of a series of doublings
  // that each move every token so far: about a token per two characters of
  // template text, and the holes' own tokens.
  size_t more = t.size() / 2;
  for (const Hole& h : holes) more += h.stream ? h.stream->size() : 1;
  out.tokens.reserve(out.size() + more);
  const bool runs = span.is_call_site() && t.size() <= kMaxRunTemplate;
  const uint64_t holed = runs ? groups_with_holes(t) : ~uint64_t(0);
  // The groups open at this point: their handles, if written as tokens.
  size_t open[MAX_OPEN];
  bool as_tokens[MAX_OPEN];
  size_t depth = 0;
  size_t groups = 0;
  Stretch s;
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (char_is(c, kCharSpace)) {
      ++i;
    } else if (c == '$') {
      end_stretch(out, span, t, s, i);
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
    } else if (char_is(c, kCharOpen)) {
      const size_t g = groups++;
      ZX_ASSERT(depth < MAX_OPEN);
      as_tokens[depth] = g >= 64 || ((holed >> g) & 1) != 0;
      if (as_tokens[depth]) {
        end_stretch(out, span, t, s, i);
        open[depth] = out.open(c == '('   ? Delimiter::Parenthesis
                               : c == '[' ? Delimiter::Bracket
                                          : Delimiter::Brace,
                               span);
      } else {
        if (s.from == Str::npos) s.from = i;
        if (s.space) s.bytes[s.size++] = ' ';
        s.bytes[s.size++] = c;
        s.space = false;
        ++s.entries;
      }
      ++depth;
      ++i;
    } else if (char_is(c, kCharClose)) {
      ZX_ASSERT(depth > 0);
      --depth;
      if (as_tokens[depth]) {
        end_stretch(out, span, t, s, i);
        out.close(open[depth]);
      } else {
        s.bytes[s.size++] = c;
        s.space = true;
        ++s.entries;
      }
      ++i;
    } else {
      // A leaf: t[i, j).
      size_t j = i + 1;
      bool joint = false;
      if (is_ident_char(c)) {
        while (j < t.size() && is_ident_char(t[j])) ++j;
        if (j == i + 1 && c == 'r' && j < t.size() && t[j] == '#') {
          for (++j; j < t.size() && is_ident_char(t[j]);) ++j;
          s.text = false;
        }
      } else {
        ZX_ASSERT(char_is(c, kCharPunct));
        joint = j < t.size() && (c == '\'' ? char_is(t[j], kCharIdentStart)
                                           : char_is(t[j], kCharPunct) && t[j] != '\'');
      }
      if (!runs) {
        if (char_is(c, kCharIdentStart)) {
          out.ident(t.substr(i, j - i), span);
        } else if (is_ident_char(c)) {
          out.literal(t.substr(i, j - i), span);
        } else {
          out.punct(c, joint ? Spacing::Joint : Spacing::Alone, span);
        }
        i = j;
        continue;
      }
      if (s.from == Str::npos) s.from = i;
      if (s.space) s.bytes[s.size++] = ' ';
      if (is_ident_char(c)) {
        if (!char_is(c, kCharIdentStart)) {
          for (size_t k = i; k < j; ++k) s.text = s.text && t[k] >= '0' && t[k] <= '9';
        }
        for (size_t k = i; k < j; ++k) s.bytes[s.size++] = t[k];
        s.space = true;
      } else {
        if (c == '\'' && !joint) s.text = false;
        if (c == '/' && joint && (t[j] == '/' || t[j] == '*')) s.text = false;
        s.bytes[s.size++] = c;
        s.space = !joint;
      }
      ++s.entries;
      i = j;
    }
  }
  end_stretch(out, span, t, s, t.size());
  ZX_ASSERT(depth == 0);
}

TokenStream quote(Span span, Str tmpl, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote(out, span, tmpl, holes);
  return out;
}

}  // namespace zx
