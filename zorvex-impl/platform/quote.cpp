// Filling a template that has been read (quote_read.cpp). At the call site,
// each stretch of a template that holds no hole, and closes every group it
// opens, is written as one Run entry: the text the bridge would send for its
// tokens (see put_run in bridge.cpp), made once from the template. Most
// generated code is such text, and its tokens were made here only to be
// printed again there. A shorter stretch, one the bridge would not send as
// text, and any stretch away from the call site is written token by token,
// from the steps it was read into. Group nesting uses an explicit
// stack, of fixed size since templates are this engine's own text and nest
// only a few deep.
#include "quote.h"

#include "compiler.h"

#if !defined(ZX_GNU_BUILTINS)
#include <atomic>
#endif

#include "libc.h"
#include "result.h"

namespace zx {
namespace {

#if !defined(ZX_GNU_BUILTINS)
const TemplateRead* load_acquire(const TemplateRead* const* slot) {
  return std::atomic_ref<const TemplateRead*>(*const_cast<const TemplateRead**>(slot))
      .load(std::memory_order_acquire);
}
// Sets `*slot` to `fresh` unless another thread set it first; returns what
// it holds then.
const TemplateRead* publish(const TemplateRead** slot, const TemplateRead* fresh) {
  const TemplateRead* expected = nullptr;
  std::atomic_ref<const TemplateRead*>(*slot).compare_exchange_strong(
      expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire);
  return expected == nullptr ? fresh : expected;
}
#else
// The compiler's own atomics: <atomic> would cost this unit more to compile
// than the rest of it.
const TemplateRead* load_acquire(const TemplateRead* const* slot) {
  return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
}
const TemplateRead* publish(const TemplateRead** slot, const TemplateRead* fresh) {
  const TemplateRead* expected = nullptr;
  __atomic_compare_exchange_n(slot, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
  return expected == nullptr ? fresh : expected;
}
#endif

const Hole* find_hole(std::initializer_list<Hole> holes, Str name) {
  for (const Hole& h : holes)
    if (h.name == name) return &h;
  return nullptr;
}

}  // namespace

// Away from the call site, a Run's tokens are written one by one from the
// steps that follow it.
void fill(TokenStream& out, Span span, Str t, const TemplateRead& read,
          std::initializer_list<Hole> holes) {
  const bool runs = span.is_call_site();
  // Room for the whole template at once, instead of a series of doublings
  // that each move every token so far.
  size_t more = runs ? read.site_entries : read.entries;
  for (const Hole& h : holes) more += h.stream ? h.stream->size() : 1;
  out.tokens.reserve(out.size() + more);
  const TemplateStep* steps = read.steps;
  const size_t count = read.count;
  const char* text = read.text;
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
          k += step.skip;
        }
        break;
      case TemplateStep::Kind::Ident:
        out.ident(t.substr(step.at, step.size), span);
        break;
      case TemplateStep::Kind::Literal:
        out.literal(t.substr(step.at, step.size), span);
        break;
      case TemplateStep::Kind::Punct:
        out.punct(step.ch, step.spacing, span);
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

// The first fill reads the template and publishes what it read; should two
// threads race to it, one block wins and the other is freed. The block is
// never freed after that: the template keeps it for the life of the
// process, as constant data.
void quote(TokenStream& out, Span span, const Template& t, std::initializer_list<Hole> holes) {
  const TemplateRead* read = load_acquire(&t.read);
  if (read == nullptr) {
    const TemplateRead* fresh = read_template_block(t.source);
    if (fresh == nullptr) return quote(out, span, t.source, holes);
    read = publish(&t.read, fresh);
    if (read != fresh) zx::free(const_cast<TemplateRead*>(fresh));
  }
  fill(out, span, t.source, *read, holes);
}

TokenStream quote(Span span, const Template& t, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote(out, span, t, holes);
  return out;
}

}  // namespace zx
