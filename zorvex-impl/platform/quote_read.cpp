// Reading a template into the steps that fill it (see quote.h): once for a
// template kept in a static, at each use for text built at run time. Spacing
// follows the compiler's rule for punctuation: a character is joint when the
// next character is punctuation too (a lifetime's apostrophe is joint to its
// name, and nothing is joint to an apostrophe).
#include <new>

#include "chars.h"
#include "libc.h"
#include "quote.h"
#include "result.h"

namespace zx {
namespace {

inline bool is_ident_char(char c) {
  return char_is(c, kCharIdent);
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

// Which groups of `t`, numbered in the order they open, hold a hole; every
// group past the 64th counts as holding one.
uint64_t groups_with_holes(Str t) {
  uint64_t holed = 0;
  size_t stack[kMaxTemplateDepth];
  size_t depth = 0;
  size_t groups = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!char_is(t[i], kCharOpen | kCharClose | kCharHole)) continue;
    if (char_is(t[i], kCharOpen)) {
      ZX_ASSERT(depth < kMaxTemplateDepth);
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

// The most steps and Run text a template of `size` characters reads into: a
// step per character, once more for a Run's own step over its tokens' steps,
// and one more; a Run's text is at most twice as long as its template text (a
// space before each token).
size_t max_steps(size_t size) {
  return 2 * size + 1;
}
size_t max_text(size_t size) {
  return 2 * size + 1;
}

// A step per token of t[from, to), which holds no hole and closes every
// group it opens, read as TokenStream::read reads that text; returns the
// number of steps then.
size_t token_steps(Str t, size_t from, size_t to, TemplateStep* steps, size_t count) noexcept {
  size_t i = from;
  while (i < to) {
    const char c = t[i];
    if (char_is(c, kCharSpace)) {
      ++i;
      continue;
    }
    TemplateStep& step = steps[count++];
    if (is_ident_char(c)) {
      size_t j = i;
      while (j < to && is_ident_char(t[j])) ++j;
      if (char_is(c, kCharIdentStart)) {
        if (j == i + 1 && c == 'r' && j < to && t[j] == '#') {
          for (++j; j < to && is_ident_char(t[j]);) ++j;
        }
        step.kind = TemplateStep::Kind::Ident;
      } else {
        step.kind = TemplateStep::Kind::Literal;
      }
      step.at = uint32_t(i);
      step.size = uint32_t(j - i);
      i = j;
    } else if (char_is(c, kCharOpen)) {
      step.kind = TemplateStep::Kind::Open;
      step.delimiter = c == '('   ? Delimiter::Parenthesis
                       : c == '[' ? Delimiter::Bracket
                                  : Delimiter::Brace;
      ++i;
    } else if (char_is(c, kCharClose)) {
      step.kind = TemplateStep::Kind::Close;
      ++i;
    } else {
      ZX_ASSERT(char_is(c, kCharPunct));
      const bool joint =
          i + 1 < to && (c == '\'' ? char_is(t[i + 1], kCharIdentStart)
                                   : char_is(t[i + 1], kCharPunct) && t[i + 1] != '\'');
      step.kind = TemplateStep::Kind::Punct;
      step.ch = c;
      step.spacing = joint ? Spacing::Joint : Spacing::Alone;
      ++i;
    }
  }
  return count;
}

}  // namespace

// A stretch of text that holds no hole and closes every group it opens is a
// Run when it has kMinRun entries or more and the bridge would send all of it
// as text, written as the bridge writes text: a space before each token but
// the first, except after an opening delimiter or a joint punctuation
// character, and before a closing delimiter. A Run's step is followed by the
// steps of its tokens, for a fill away from the call site; any other stretch
// is only those.
TemplateRead read_template(Str t, TemplateStep* steps, char* text) noexcept {
  const uint64_t holed = groups_with_holes(t);
  size_t count = 0;
  size_t size = 0;
  size_t site_entries = 0;
  size_t all_entries = 0;
  // The stretch being read.
  size_t from = Str::npos;
  size_t entries = 0;
  size_t text_from = 0;
  // False once it holds a token the bridge would not send as text: a raw
  // identifier, a suffixed number, an apostrophe that starts no lifetime,
  // `/` joint to `/` or `*`.
  bool as_text = true;
  bool space = false;
  auto end_stretch = [&](size_t to) {
    if (from == Str::npos) return;
    all_entries += entries;
    if (as_text && entries >= kMinRun) {
      site_entries += 1;
      TemplateStep& step = steps[count++];
      step.kind = TemplateStep::Kind::Run;
      step.entries = uint32_t(entries);
      step.at = uint32_t(text_from);
      step.size = uint32_t(size - text_from);
      const size_t tokens = count;
      count = token_steps(t, from, to, steps, count);
      step.skip = uint32_t(count - tokens);
    } else {
      site_entries += entries;
      count = token_steps(t, from, to, steps, count);
      size = text_from;
    }
    from = Str::npos;
    entries = 0;
    as_text = true;
    space = false;
  };
  auto start = [&](size_t i) {
    if (from != Str::npos) return;
    from = i;
    text_from = size;
  };
  // Whether each open group holds a hole.
  bool holds_hole[kMaxTemplateDepth];
  size_t depth = 0;
  size_t groups = 0;
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (char_is(c, kCharSpace)) {
      ++i;
    } else if (c == '$') {
      end_stretch(i);
      size_t j = i + 1;
      while (j < t.size() && is_ident_char(t[j])) ++j;
      TemplateStep& step = steps[count++];
      step.kind = TemplateStep::Kind::Hole;
      step.at = uint32_t(i + 1);
      step.size = uint32_t(j - i - 1);
      step.used_again = used_again(t, j, t.substr(i + 1, j - i - 1));
      i = j;
    } else if (char_is(c, kCharOpen)) {
      const size_t g = groups++;
      ZX_ASSERT(depth < kMaxTemplateDepth);
      holds_hole[depth] = g >= 64 || ((holed >> g) & 1) != 0;
      if (holds_hole[depth]) {
        end_stretch(i);
        ++site_entries;
        ++all_entries;
        TemplateStep& step = steps[count++];
        step.kind = TemplateStep::Kind::Open;
        step.delimiter = c == '('   ? Delimiter::Parenthesis
                         : c == '[' ? Delimiter::Bracket
                                    : Delimiter::Brace;
      } else {
        start(i);
        if (space) text[size++] = ' ';
        text[size++] = c;
        space = false;
        ++entries;
      }
      ++depth;
      ++i;
    } else if (char_is(c, kCharClose)) {
      ZX_ASSERT(depth > 0);
      --depth;
      if (holds_hole[depth]) {
        end_stretch(i);
        ++site_entries;
        ++all_entries;
        steps[count++].kind = TemplateStep::Kind::Close;
      } else {
        text[size++] = c;
        space = true;
        ++entries;
      }
      ++i;
    } else {
      // A leaf: t[i, j).
      start(i);
      if (space) text[size++] = ' ';
      size_t j = i + 1;
      if (is_ident_char(c)) {
        while (j < t.size() && is_ident_char(t[j])) ++j;
        if (j == i + 1 && c == 'r' && j < t.size() && t[j] == '#') {
          for (++j; j < t.size() && is_ident_char(t[j]);) ++j;
          as_text = false;
        }
        if (!char_is(c, kCharIdentStart)) {
          for (size_t k = i; k < j; ++k) as_text = as_text && t[k] >= '0' && t[k] <= '9';
        }
        for (size_t k = i; k < j; ++k) text[size++] = t[k];
        space = true;
      } else {
        ZX_ASSERT(char_is(c, kCharPunct));
        const bool joint = j < t.size() && (c == '\'' ? char_is(t[j], kCharIdentStart)
                                                      : char_is(t[j], kCharPunct) && t[j] != '\'');
        if (c == '\'' && !joint) as_text = false;
        if (c == '/' && joint && (t[j] == '/' || t[j] == '*')) as_text = false;
        text[size++] = c;
        space = !joint;
      }
      ++entries;
      i = j;
    }
  }
  end_stretch(t.size());
  ZX_ASSERT(depth == 0);
  TemplateRead read;
  read.steps = steps;
  read.count = uint32_t(count);
  read.text = text;
  read.site_entries = uint32_t(site_entries);
  read.entries = uint32_t(all_entries);
  return read;
}

const TemplateRead* read_template_block(Str t) noexcept {
  // Read into room for the most a template of its length can take, then
  // moved into a block of just what it took, which the template keeps for
  // the life of the process: the room asked for first is a few times more.
  const size_t most = max_steps(t.size());
  void* scratch = zx::malloc(most * sizeof(TemplateStep) + max_text(t.size()));
  if (scratch == nullptr) return nullptr;
  auto* s = static_cast<TemplateStep*>(scratch);
  for (size_t i = 0; i < most; ++i) new (&s[i]) TemplateStep();
  char* scratch_text = static_cast<char*>(scratch) + most * sizeof(TemplateStep);
  TemplateRead read = read_template(t, s, scratch_text);
  size_t text_size = 0;
  for (uint32_t i = 0; i < read.count; ++i) {
    const size_t end = size_t(s[i].at) + s[i].size;
    if (s[i].kind == TemplateStep::Kind::Run && end > text_size) text_size = end;
  }
  // The record, then its steps, then the Runs' text.
  const size_t head = sizeof(TemplateRead);
  const size_t steps = read.count * sizeof(TemplateStep);
  void* block = zx::malloc(head + steps + text_size);
  if (block != nullptr) {
    char* base = static_cast<char*>(block);
    if (steps != 0) zx::memcpy(base + head, s, steps);
    if (text_size != 0) zx::memcpy(base + head + steps, scratch_text, text_size);
    read.steps = reinterpret_cast<const TemplateStep*>(base + head);
    read.text = base + head + steps;
  }
  zx::free(scratch);
  return block == nullptr ? nullptr : new (block) TemplateRead(read);
}

void quote(TokenStream& out, Span span, Str t, std::initializer_list<Hole> holes) {
  // Read at each use, into the arena when one is open.
  Vec<TemplateStep> steps;
  steps.resize(max_steps(t.size()));
  Vec<char> text;
  text.resize(max_text(t.size()));
  fill(out, span, t, read_template(t, steps.data(), text.data()), holes);
}

TokenStream quote(Span span, Str tmpl, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote(out, span, tmpl, holes);
  return out;
}

}  // namespace zx
