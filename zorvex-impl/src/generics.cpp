// Type-parameter mentions, inferred bounds and the impl-header split of a
// definition's generics. Types and bounds are told apart by their text form
// only, so the same bound written with different spans is one bound and the
// first recording keeps its tokens.
#include "generics.h"

#include <algorithm>

namespace zx {

ParamsInScope::ParamsInScope(const Generics& generics) {
  for (const GenericParam& param : generics.params) {
    if (param.kind == GenericParam::Kind::Type) names.push_back(param.ident);
  }
  std::sort(names.begin(), names.end(),
            [](const Token* a, const Token* b) { return a->text < b->text; });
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
  std::vector<const Type*> pending{&ty};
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
        const std::string& text = first.ident->text;
        auto it =
            std::lower_bound(names.begin(), names.end(), text,
                             [](const Token* a, const std::string& t) { return a->text < t; });
        if (it != names.end() && (*it)->text == text) found = true;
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
  std::string key = to_string(ty);
  auto it = bounds.find(key);
  if (it == bounds.end()) {
    order.push_back(ty);
    it = bounds.emplace(std::move(key), Bounds{}).first;
  }
  Bounds& entry = it->second;
  std::string text = to_string(bound);
  if (std::find(entry.seen.begin(), entry.seen.end(), text) != entry.seen.end()) return;
  entry.seen.push_back(std::move(text));
  if (!entry.list.empty()) entry.list.punct('+', Spacing::Alone, Span::call_site());
  entry.list.append(bound);
}

namespace {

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
  if (own_count == 0 && order.empty()) return TokenStream{};

  TokenStream out;
  if (own != nullptr && own->where_token != nullptr) {
    out.append(own->where_token, own->where_token + 1);
  } else {
    out.ident("where", Span::call_site());
  }
  if (own != nullptr) out.append(written_predicates(*own));

  bool ends_with_comma = own_count == 0 || own->trailing_comma;
  for (const TokenStream& ty : order) {
    const Bounds& entry = bounds.at(to_string(ty));
    if (!ends_with_comma) out.punct(',', Spacing::Alone, Span::call_site());
    TokenStream predicate = ty;
    predicate.punct(':', Spacing::Alone, Span::call_site());
    predicate.append(entry.list);
    out.append(checked_predicate(std::move(predicate)));
    ends_with_comma = false;
  }
  return out;
}

SplitGenerics split_for_impl(const Generics& generics) {
  SplitGenerics split;
  if (!generics.params.empty()) {
    const Span site = Span::call_site();
    split.impl_generics.punct('<', Spacing::Alone, site);
    split.ty_generics.punct('<', Spacing::Alone, site);
    bool first = true;
    auto write = [&](const GenericParam& param) {
      if (!first) {
        split.impl_generics.punct(',', Spacing::Alone, site);
        split.ty_generics.punct(',', Spacing::Alone, site);
      }
      first = false;
      split.impl_generics.append(tokens_of(param.decl));
      split.ty_generics.append(tokens_of(param.name));
    };
    for (const GenericParam& param : generics.params) {
      if (param.kind == GenericParam::Kind::Lifetime) write(param);
    }
    for (const GenericParam& param : generics.params) {
      if (param.kind != GenericParam::Kind::Lifetime) write(param);
    }
    split.impl_generics.punct('>', Spacing::Alone, site);
    split.ty_generics.punct('>', Spacing::Alone, site);
  }
  split.where_clause = InferredBounds{}.augment_where_clause(generics);
  return split;
}

bool has_type_params(const Generics& generics) {
  return std::any_of(generics.params.begin(), generics.params.end(),
                     [](const GenericParam& p) { return p.kind == GenericParam::Kind::Type; });
}

}  // namespace zx
