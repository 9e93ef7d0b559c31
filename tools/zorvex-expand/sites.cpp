// The walk visits every group of the file with an explicit work list, so a
// file nested thousands of levels deep costs heap, not stack. Where the
// parser cannot delimit a definition (it is not valid Rust), the definition
// is taken to end at its first `;` or brace group, and the derive itself
// reports the syntax error, as it would for such tokens from the compiler.
#include "sites.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "std_str.h"
#include "syntax.h"

namespace zx {
namespace {

const Token* tree_end(const Token* t) {
  return t + (t->is_group() ? t->len + 1 : 1);
}

bool is_group(const Token* t, Delimiter d) {
  return t->is_group() && t->delimiter == d;
}

// `#[...]` at `c`: its bracket group, or null.
const Token* outer_attribute(Cursor c) {
  auto pound = c.token_tree();
  if (!pound || !pound->token->is_punct('#')) return nullptr;
  auto group = pound->next.token_tree();
  if (!group || !is_group(group->token, Delimiter::Bracket)) return nullptr;
  return group->token;
}

Cursor after_attribute(Cursor c) {
  return c.token_tree()->next.token_tree()->next;
}

// The `(...)` of `derive(...)`, or null for any other attribute.
const Token* derive_list(const Token* bracket) {
  auto name = Cursor::inside(bracket).token_tree();
  if (!name || !name->token->is_ident("derive")) return nullptr;
  auto list = name->next.token_tree();
  if (!list || !is_group(list->token, Delimiter::Parenthesis) || !list->next.eof()) return nullptr;
  return list->token;
}

// The first token of every listed path whose last segment is `Error`.
std::vector<Span> error_paths(const Token* list) {
  std::vector<Span> found;
  const Token* first = nullptr;
  const Token* last = nullptr;
  auto end_entry = [&] {
    if (last != nullptr && last->is_ident() && last->unraw() == "Error")
      found.push_back(first->span);
    first = last = nullptr;
  };
  Cursor c = Cursor::inside(list);
  while (auto t = c.token_tree()) {
    c = t->next;
    if (t->token->is_punct(',')) {
      end_entry();
    } else {
      if (first == nullptr) first = t->token;
      last = t->token;
    }
  }
  end_entry();
  return found;
}

// vis? (struct | enum | union IDENT)
bool starts_type_definition(Cursor c) {
  auto t = c.token_tree();
  if (t && t->token->is_ident("pub")) {
    c = t->next;
    auto restriction = c.token_tree();
    if (restriction && is_group(restriction->token, Delimiter::Parenthesis)) c = restriction->next;
    t = c.token_tree();
  }
  if (!t) return false;
  if (t->token->is_ident("struct") || t->token->is_ident("enum")) return true;
  if (!t->token->is_ident("union")) return false;
  auto name = t->next.token_tree();
  return name && name->token->is_ident();
}

Cursor guessed_end(Cursor c) {
  while (auto t = c.token_tree()) {
    c = t->next;
    if (is_group(t->token, Delimiter::Brace) || t->token->is_punct(';')) break;
  }
  return c;
}

struct Found {
  const Token* at;
  size_t order;  // the place in the walk, so that sorting keeps one attribute's paths in order
  DeriveSite site;
};

// The attributes starting at `start`, and the definition they are on if one
// of them derives `Error`.
void visit_attributes(Cursor start, std::vector<Found>& found) {
  struct Attr {
    Cursor at;
    const Token* bracket;
    bool derive;
  };
  std::vector<Attr> attrs;
  std::vector<std::pair<Span, Span>> paths;  // (attribute, path)
  Cursor item = start;
  while (const Token* bracket = outer_attribute(item)) {
    const Token* list = derive_list(bracket);
    attrs.push_back(Attr{item, bracket, list != nullptr});
    if (list != nullptr) {
      for (Span path : error_paths(list)) paths.emplace_back(item.entry().span, path);
    }
    item = after_attribute(item);
  }
  if (paths.empty()) return;

  bool applicable = starts_type_definition(item);
  TokenStream input;
  if (applicable) {
    ParseStream stream(start);
    Cursor end = parse_derive_input_prefix(stream).ok() ? stream.cursor() : guessed_end(item);
    for (const Attr& a : attrs) {
      if (!a.derive) input.append(a.at.ptr(), tree_end(a.bracket));
    }
    for (Cursor c = item; c < end;) {
      auto t = c.token_tree();
      input.append(t->token, tree_end(t->token));
      c = t->next;
    }
  }
  for (const auto& [attribute, path] : paths) {
    found.push_back(
        Found{start.ptr(), found.size(), DeriveSite{path, attribute, applicable, input}});
  }
}

// Words after which `!` is negation, not a macro invocation.
bool is_expression_keyword(const Token* t) {
  static constexpr std::string_view WORDS[] = {"return", "break", "in",    "if",   "while", "match",
                                               "else",   "let",   "yield", "move", "mut"};
  return std::find(std::begin(WORDS), std::end(WORDS), std_view(t->text)) != std::end(WORDS);
}

// prev[0] is the token tree just before the group, prev[1] the one before it.
bool is_skipped_group(const Token* group, const Token* const prev[3]) {
  auto punct = [&](int i, char ch) { return prev[i] != nullptr && prev[i]->is_punct(ch); };
  auto ident = [&](int i) { return prev[i] != nullptr && prev[i]->is_ident(); };
  if (group->delimiter == Delimiter::Bracket &&
      (punct(0, '#') || (punct(0, '!') && punct(1, '#')))) {
    return true;  // an attribute's arguments
  }
  if (punct(0, '!') && ident(1) && !is_expression_keyword(prev[1])) return true;  // m!(...)
  return ident(0) && punct(1, '!') && prev[2] != nullptr && prev[2]->is_ident("macro_rules");
}

}  // namespace

std::vector<DeriveSite> find_derive_sites(const TokenBuffer& buffer) {
  std::vector<Found> found;
  std::vector<Cursor> pending{Cursor::begin(buffer)};
  while (!pending.empty()) {
    Cursor c = pending.back();
    pending.pop_back();
    const Token* prev[3] = {nullptr, nullptr, nullptr};
    while (auto t = c.token_tree()) {
      bool continues_run =
          prev[1] != nullptr && prev[1]->is_punct('#') && is_group(prev[0], Delimiter::Bracket);
      if (!continues_run && outer_attribute(c) != nullptr) visit_attributes(c, found);
      if (t->token->is_group() && !is_skipped_group(t->token, prev)) {
        pending.push_back(Cursor::inside(t->token));
      }
      prev[2] = prev[1];
      prev[1] = prev[0];
      prev[0] = t->token;
      c = t->next;
    }
  }
  // The order breaks ties, not std::stable_sort: libstdc++ 12 builds that on
  // get_temporary_buffer, which clang 19 reports as deprecated.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.at != b.at ? a.at < b.at : a.order < b.order;
  });
  std::vector<DeriveSite> sites;
  sites.reserve(found.size());
  for (Found& f : found) sites.push_back(std::move(f.site));
  return sites;
}

}  // namespace zx
