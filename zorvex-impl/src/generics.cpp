// Type-parameter mentions, inferred bounds and the impl-header split of a
// definition's generics. Types and bounds are told apart by their text form
// only, so the same bound written with different spans is one bound and the
// first recording keeps its tokens.
#include "generics.h"

#include <cstdint>
#include <cstdlib>

#include "move.h"

namespace zx {

namespace {

int compare_param_names(const void* a, const void* b) {
  const Token* x = *static_cast<const Token* const*>(a);
  const Token* y = *static_cast<const Token* const*>(b);
  return x->text.compare(y->text);
}

}  // namespace

ParamsInScope::ParamsInScope(const Generics& generics) {
  for (const GenericParam& param : generics.params) {
    if (param.kind == GenericParam::Kind::Type) names.push_back(param.ident);
  }
  if (!names.empty())
    std::qsort(names.data(), names.size(), sizeof(const Token*), compare_param_names);
}

bool ParamsInScope::intersects(const Type& ty) const {
  bool found = false;
  crawl(ty, found);
  return found;
}

// Only path types are looked into: a parameter behind a reference, in a
// tuple or a trait object does not need a bound of its own for the generated
// code. Walked with an explicit stack, since nesting depth is the user's.
void ParamsInScope::crawl(const Type& ty, bool& found) const {
  Vec<const Type*> pending;
  pending.push_back(&ty);
  while (!pending.empty()) {
    const Type* current = pending.back();
    pending.pop_back();
    const TypePath* path = current->as_path();
    if (path == nullptr) continue;
    if (path->qself) {
      pending.push_back(path->qself.get());
    } else if (!path->path.segments.empty()) {
      const PathSegment& first = path->path.segments.front();
      if (first.arguments.kind == PathArguments::Kind::None) {
        const Text& text = first.ident->text;
        size_t lo = 0;
        size_t hi = names.size();
        while (lo < hi) {
          size_t mid = lo + (hi - lo) / 2;
          if (names[mid]->text < text) {
            lo = mid + 1;
          } else {
            hi = mid;
          }
        }
        if (lo < names.size() && names[lo]->text == text) found = true;
      }
    }
    for (const PathSegment& segment : path->path.segments) {
      if (segment.arguments.kind != PathArguments::Kind::AngleBracketed) continue;
      for (const GenericArgument& arg : segment.arguments.args) {
        if (arg.kind == GenericArgument::Kind::Type && arg.ty) pending.push_back(arg.ty.get());
      }
    }
  }
}

void InferredBounds::insert(const TokenStream& ty, const TokenStream& bound) {
  recorded.push_back(Recording{to_string(ty), to_string(bound), ty, bound});
}

namespace {

struct Rank {
  const Text* ty_text;
  uint32_t position;  // in `recorded`
};

// By type text, then in the order recorded.
int compare_ranks(const void* a, const void* b) {
  const Rank& x = *static_cast<const Rank*>(a);
  const Rank& y = *static_cast<const Rank*>(b);
  int order = x.ty_text->compare(*y.ty_text);
  if (order != 0) return order;
  return x.position < y.position ? -1 : x.position > y.position ? 1 : 0;
}

// One predicate's worth: a type as first recorded and its distinct bounds,
// each as first recorded, in the order recorded, joined by `+`.
struct Merged {
  uint32_t first;  // the position of the type's first recording
  TokenStream list;
};

// Merges the recordings in n log n; the result is in the order in which each
// type was first recorded.
Vec<Merged> merge_recordings(const Vec<InferredBounds::Recording>& recorded) {
  if (recorded.empty()) return {};
  Vec<Rank> ranks;
  ranks.reserve(recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    ranks.push_back(Rank{&recorded[i].ty_text, static_cast<uint32_t>(i)});
  }
  std::qsort(ranks.data(), ranks.size(), sizeof(Rank), compare_ranks);

  // For each type, at the position of its first recording: its merged entry.
  constexpr uint32_t NONE = UINT32_MAX;
  Vec<uint32_t> merged_at(recorded.size(), NONE);
  Vec<Merged> by_text;
  Vec<const Text*> seen;  // the bound texts of one type
  for (size_t begin = 0; begin < ranks.size();) {
    size_t end = begin + 1;
    while (end < ranks.size() && *ranks[end].ty_text == *ranks[begin].ty_text) ++end;
    Merged merged{ranks[begin].position, TokenStream{}};
    seen.clear();
    for (size_t k = begin; k < end; ++k) {
      const InferredBounds::Recording& r = recorded[ranks[k].position];
      bool repeated = false;
      for (const Text* text : seen) {
        if (*text == r.bound_text) {
          repeated = true;
          break;
        }
      }
      if (repeated) continue;
      seen.push_back(&r.bound_text);
      if (!merged.list.empty()) merged.list.punct('+', Spacing::Alone, Span::call_site());
      merged.list.append(r.bound);
    }
    merged_at[merged.first] = static_cast<uint32_t>(by_text.size());
    by_text.push_back(zx::move(merged));
    begin = end;
  }

  Vec<Merged> in_order;
  in_order.reserve(by_text.size());
  for (uint32_t at : merged_at) {
    if (at != NONE) in_order.push_back(zx::move(by_text[at]));
  }
  return in_order;
}

// The user's predicates with the commas between them, and the trailing
// comma when one was written; nothing when there are none.
TokenStream written_predicates(const WhereClause& clause) {
  TokenStream out;
  if (clause.predicates.empty()) return out;
  out = collect(clause.predicates.front().begin, clause.predicates.back().end);
  if (clause.trailing_comma) {
    if (auto comma = clause.predicates.back().end.punct()) {
      out.append(comma->token, comma->token + 1);
    }
  }
  return out;
}

// A generated predicate read back as one where-clause predicate. It is well
// formed by construction (a type the parser accepted, a colon, trait paths
// joined by `+`); should reading it back ever fail, the tokens are written
// as formed and the compiler reports them at the type's own spans.
TokenStream checked_predicate(TokenStream predicate) {
  TokenBuffer buffer = make_buffer(predicate);
  ParseStream input(Cursor::begin(buffer));
  Result<TokenRange> parsed = parse_where_predicate(input);
  if (parsed.ok() && expect_end(input).ok()) return tokens_of(parsed.value());
  return predicate;
}

}  // namespace

TokenStream InferredBounds::augment_where_clause(const Generics& generics) const {
  const WhereClause* own = generics.where_clause ? &*generics.where_clause : nullptr;
  size_t own_count = own ? own->predicates.size() : 0;
  if (own_count == 0 && recorded.empty()) return TokenStream{};

  TokenStream out;
  if (own != nullptr && own->where_token != nullptr) {
    out.append(own->where_token, own->where_token + 1);
  } else {
    out.ident("where", Span::call_site());
  }
  if (own != nullptr) out.append(written_predicates(*own));

  bool ends_with_comma = own_count == 0 || own->trailing_comma;
  for (const Merged& merged : merge_recordings(recorded)) {
    if (!ends_with_comma) out.punct(',', Spacing::Alone, Span::call_site());
    TokenStream predicate = recorded[merged.first].ty;
    predicate.punct(':', Spacing::Alone, Span::call_site());
    predicate.append(merged.list);
    out.append(checked_predicate(zx::move(predicate)));
    ends_with_comma = false;
  }
  return out;
}

namespace {

// Appends one parameter to both lists, after a comma unless it is the first.
void write_param(SplitGenerics& split, const GenericParam& param, bool first) {
  const Span site = Span::call_site();
  if (!first) {
    split.impl_generics.punct(',', Spacing::Alone, site);
    split.ty_generics.punct(',', Spacing::Alone, site);
  }
  split.impl_generics.append(tokens_of(param.decl));
  split.ty_generics.append(tokens_of(param.name));
}

}  // namespace

SplitGenerics split_for_impl(const Generics& generics) {
  SplitGenerics split;
  if (!generics.params.empty()) {
    const Span site = Span::call_site();
    split.impl_generics.punct('<', Spacing::Alone, site);
    split.ty_generics.punct('<', Spacing::Alone, site);
    bool first = true;
    for (const GenericParam& param : generics.params) {
      if (param.kind != GenericParam::Kind::Lifetime) continue;
      write_param(split, param, first);
      first = false;
    }
    for (const GenericParam& param : generics.params) {
      if (param.kind == GenericParam::Kind::Lifetime) continue;
      write_param(split, param, first);
      first = false;
    }
    split.impl_generics.punct('>', Spacing::Alone, site);
    split.ty_generics.punct('>', Spacing::Alone, site);
  }
  split.where_clause = InferredBounds{}.augment_where_clause(generics);
  return split;
}

bool has_type_params(const Generics& generics) {
  for (const GenericParam& param : generics.params) {
    if (param.kind == GenericParam::Kind::Type) return true;
  }
  return false;
}

}  // namespace zx
