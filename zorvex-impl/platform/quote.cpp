// Filling a template that has been read (quote_read.cpp). At the call site,
// each stretch of a template that holds no hole, and closes every group it
// opens, is written as one Run entry: the text the bridge would send for its
// tokens (see put_run in bridge.cpp), made once from the template. Most
// generated code is such text, and its tokens were made here only to be
// printed again there. A shorter stretch, or one the bridge would not send as
// text, is read into tokens at each fill. Group nesting uses an explicit
// stack, of fixed size since templates are this engine's own text and nest
// only a few deep.
#include "quote.h"

#include "result.h"

namespace zx {
namespace {

const Hole* find_hole(std::initializer_list<Hole> holes, Str name) {
  for (const Hole& h : holes)
    if (h.name == name) return &h;
  return nullptr;
}

}  // namespace

// Writes what `t` was read into. A Run away from the call site is read back
// into tokens, which its text gives exactly.
void fill(TokenStream& out, Span span, Str t, const TemplateStep* steps, size_t count,
          const char* text, std::initializer_list<Hole> holes) {
  // Room for the whole template at once, instead of a series of doublings
  // that each move every token so far: about a token per two characters of
  // template text, and the holes' own tokens.
  size_t more = t.size() / 2;
  for (const Hole& h : holes) more += h.stream ? h.stream->size() : 1;
  out.tokens.reserve(out.size() + more);
  const bool runs = span.is_call_site();
  size_t open[kMaxTemplateDepth];
  size_t depth = 0;
  for (size_t k = 0; k < count; ++k) {
    const TemplateStep& step = steps[k];
    switch (step.kind) {
      case TemplateStep::Kind::Run:
        if (runs) {
          Token& run = out.tokens.emplace_back();
          run.kind = Token::Kind::Run;
          run.len = step.entries;
          run.span = span;
          run.text.assign(Str(text + step.at, step.size));
        } else {
          out.read(Str(text + step.at, step.size), span);
        }
        break;
      case TemplateStep::Kind::Read:
        out.read(t.substr(step.at, step.size), span);
        break;
      case TemplateStep::Kind::Hole: {
        const Hole* hole = find_hole(holes, t.substr(step.at, step.size));
        ZX_ASSERT(hole != nullptr);
        if (hole->owned != nullptr && !step.used_again) {
          out.append(static_cast<TokenStream&&>(*hole->owned));
        } else if (hole->stream) {
          out.append(*hole->stream);
        }
        if (hole->token) out.tokens.push_back(*hole->token);
        break;
      }
      case TemplateStep::Kind::Open:
        open[depth++] = out.open(step.delimiter, span);
        break;
      case TemplateStep::Kind::Close:
        out.close(open[--depth]);
        break;
    }
  }
}

void quote(TokenStream& out, Span span, const Template& t, std::initializer_list<Hole> holes) {
  if (t.steps == nullptr) return quote(out, span, t.source, holes);
  fill(out, span, t.source, t.steps, t.count, t.text, holes);
}

TokenStream quote(Span span, const Template& t, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote(out, span, t, holes);
  return out;
}

}  // namespace zx
