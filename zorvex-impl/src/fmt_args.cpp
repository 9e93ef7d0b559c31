// Finding the names bound as `name = value` among a message's extra format
// arguments, and the tokens of the first argument without a name. Values may
// hold commas and `=` of their own, so each is stepped over as a whole
// expression; when that fails anywhere, a coarse walk finds the names that
// follow a top-level comma instead. Discovery never fails and always consumes
// everything it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fmt.h"
#include "move.h"
#include "scan_expr.h"

namespace zx {

namespace {

// The first position in the sorted names whose name is not before `name`.
size_t first_not_before(const Vec<IdentUnraw>& names, Str name) {
  size_t lo = 0;
  size_t hi = names.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (names[mid].unraw() < name) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

bool FmtArguments::is_named(const IdentUnraw& name) const {
  return is_named(name.unraw());
}

bool FmtArguments::is_named(Str unraw) const {
  size_t at = first_not_before(named_args, unraw);
  return at < named_args.size() && named_args[at].unraw() == unraw;
}

namespace {

// An identifier of any kind followed by a `=` that does not begin `==`; a
// `=` glued to something else, as in `=>`, still counts.
bool peek_name_equals(Cursor cursor) {
  auto name = cursor.ident();
  if (!name) return false;
  auto eq = name->next.punct();
  if (!eq || eq->token->ch != '=') return false;
  if (eq->token->spacing == Spacing::Joint) {
    auto after = eq->next.punct();
    if (after && after->token->ch == '=') return false;
  }
  return true;
}

struct NameEntry {
  Str unraw;
  uint32_t position;  // in the order written
};

// By name, then by position, so a sort keeps the first spelling first.
int compare_names(const void* a, const void* b) {
  const NameEntry& x = *static_cast<const NameEntry*>(a);
  const NameEntry& y = *static_cast<const NameEntry*>(b);
  int order = x.unraw.compare(y.unraw);
  if (order != 0) return order;
  return x.position < y.position ? -1 : x.position > y.position ? 1 : 0;
}

// Names are gathered in the order written and sorted once at the end: an
// insertion into the sorted list per name would make a long argument list
// quadratic. Of a repeated name the first spelling is kept.
void sort_names(FmtArguments& args) {
  Vec<IdentUnraw>& names = args.named_args;
  if (names.empty()) return;
  Vec<NameEntry> entries;
  entries.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    entries.push_back(NameEntry{names[i].unraw(), static_cast<uint32_t>(i)});
  }
  std::qsort(entries.data(), entries.size(), sizeof(NameEntry), compare_names);
  // Repeats are found before anything moves: the entries view the names.
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0 && entries[i].unraw == entries[i - 1].unraw) continue;
    entries[kept++] = entries[i];
  }
  Vec<IdentUnraw> sorted;
  sorted.reserve(kept);
  for (size_t i = 0; i < kept; ++i) sorted.push_back(zx::move(names[entries[i].position]));
  names = zx::move(sorted);
}

// Consumes `name =`, the name as an identifier of any kind.
Result<IdentUnraw> parse_name_equals(ParseStream& input) {
  ZX_TRY(IdentUnraw name, IdentUnraw::parse(input));
  ZX_CHECK(input.parse_punct("="));
  return name;
}

}  // namespace

FmtArguments explicit_named_args(ParseStream& input) {
  ParseStream ahead = input;
  if (auto args = try_explicit_named_args(ahead); args.ok()) {
    input.advance_to(ahead);
    return zx::move(args).take_value();
  }
  ahead = input;
  if (auto args = fallback_explicit_named_args(ahead); args.ok()) {
    input.advance_to(ahead);
    return zx::move(args).take_value();
  }
  Cursor cursor = input.cursor();
  while (auto tree = cursor.token_tree()) cursor = tree->next;
  input.set_cursor(cursor);
  return FmtArguments{};
}

Result<FmtArguments> try_explicit_named_args(ParseStream& input) {
  FmtArguments args;
  while (!input.is_empty()) {
    ZX_CHECK(input.parse_punct(","));
    if (input.is_empty()) break;
    Optional<Cursor> begin;
    if (peek_name_equals(input.cursor())) {
      ZX_TRY(IdentUnraw name, parse_name_equals(input));
      args.named_args.push_back(zx::move(name));
    } else {
      begin = input.cursor();
    }
    // With an expression parser that handles full expressions the value
    // would be parsed on a fork; is_syn_full() says ours has none, so the
    // scanner steps over every value.
    ZX_CHECK(scan_expr(input));
    if (begin && !args.first_positional) {
      args.first_positional = between(*begin, input.cursor());
    }
  }
  sort_names(args);
  return args;
}

Result<FmtArguments> fallback_explicit_named_args(ParseStream& input) {
  FmtArguments args;
  while (!input.is_empty()) {
    if (input.peek_punct(",") && peek_name_equals(input.cursor().punct()->next)) {
      ZX_CHECK(input.parse_punct(","));
      ZX_TRY(IdentUnraw name, parse_name_equals(input));
      args.named_args.push_back(zx::move(name));
    } else {
      ZX_CHECK(input.parse_token_tree());
    }
  }
  sort_names(args);
  return args;
}

// The syntax-tree parser offers paths, types and generics but no expression
// rule at all, so there is nothing to probe with `{ trait Trait {} }`: full
// expressions are never available, and every argument value is stepped over
// by scan_expr.
bool is_syn_full() {
  return false;
}

// The first positional argument's tokens: whole trees, or up to an end
// that a parser rule left inside an invisible group.
TokenStream between(Cursor begin, Cursor end) {
  return collect(begin, end);
}

}  // namespace zx
