// Rewriting a message's placeholders that name fields (`{path}`, `{0:?}`)
// into generated locals (`__display_path`, `__field0`) that a `match` binds,
// recording which trait each field is formatted with. A placeholder this
// cannot make sense of is left as written, so that the compiler's own
// format-string checking reports it inside the user's literal; the one error
// of its own is a number that could mean a field or a positional argument.
#include "fmt.h"

#include <cstdint>
#include <cstdlib>

#include "ast.h"
#include "attr.h"
#include "literal.h"
#include "move.h"
#include "optional.h"
#include "quote.h"

namespace zx {

Str take_int(Str& rest) {
  size_t n = 0;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
  Str taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

Str take_ident(Str& rest) {
  auto is_ident_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  size_t n = 0;
  while (n < rest.size() && is_ident_char(rest[n])) ++n;
  Str taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

namespace {

// The prefixes of generated locals, each with a bit of its own.
enum : uint8_t { FIELD_LOCAL = 1, POINTER_LOCAL = 2, DISPLAY_LOCAL = 4 };

struct TraitChoice {
  char last;  // the last character of the format specification
  Trait trait;
  Str prefix;
  uint8_t prefix_bit;
};

constexpr TraitChoice TRAIT_CHOICES[] = {
    {'?', Trait::Debug, "__field", FIELD_LOCAL},
    {'o', Trait::Octal, "__field", FIELD_LOCAL},
    {'x', Trait::LowerHex, "__field", FIELD_LOCAL},
    {'X', Trait::UpperHex, "__field", FIELD_LOCAL},
    {'p', Trait::Pointer, "__pointer", POINTER_LOCAL},
    {'b', Trait::Binary, "__field", FIELD_LOCAL},
    {'e', Trait::LowerExp, "__field", FIELD_LOCAL},
    {'E', Trait::UpperExp, "__field", FIELD_LOCAL},
};

// A non-empty specification that ends in none of the characters above.
constexpr TraitChoice DISPLAY_WITH_SPEC{0, Trait::Display, "__field", FIELD_LOCAL};
// `{x}`: Display through the display adapter.
constexpr TraitChoice DISPLAY_ADAPTED{0, Trait::Display, "__display", DISPLAY_LOCAL};

TraitChoice choose_trait(Str spec) {
  if (spec.empty()) return DISPLAY_ADAPTED;
  for (const TraitChoice& choice : TRAIT_CHOICES) {
    if (choice.last == spec.back()) return choice;
  }
  return DISPLAY_WITH_SPEC;
}

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The member index: one entry per field, sorted by member and then by
// position, looked up by binary search, so a message naming many fields of
// a long list stays n log n.
struct MemberEntry {
  const MemberUnraw* member;
  uint32_t position;
};

// A total order that agrees with member equality: unnamed members first, by
// index, then named ones by their un-prefixed names.
int compare_members(const MemberUnraw& a, const MemberUnraw& b) {
  const IdentUnraw* a_name = a.named();
  const IdentUnraw* b_name = b.named();
  if (a_name == nullptr && b_name == nullptr) {
    uint32_t x = a.unnamed()->index;
    uint32_t y = b.unnamed()->index;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a_name == nullptr) return -1;
  if (b_name == nullptr) return 1;
  return a_name->unraw().compare(b_name->unraw());
}

int compare_entries(const void* a, const void* b) {
  const MemberEntry& x = *static_cast<const MemberEntry*>(a);
  const MemberEntry& y = *static_cast<const MemberEntry*>(b);
  int order = compare_members(*x.member, *y.member);
  if (order != 0) return order;
  return x.position < y.position ? -1 : x.position > y.position ? 1 : 0;
}

// The field a placeholder names; of fields with equal members the last one
// counts, as when a map is filled in field order.
const MemberEntry* find_member(const Vec<MemberEntry>& index, const MemberUnraw& member) {
  size_t lo = 0;
  size_t hi = index.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (compare_members(*index[mid].member, member) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == 0 || compare_members(*index[lo - 1].member, member) != 0) return nullptr;
  return &index[lo - 1];
}

int compare_traits(const void* a, const void* b) {
  const FieldTrait& x = *static_cast<const FieldTrait*>(a);
  const FieldTrait& y = *static_cast<const FieldTrait*>(b);
  if (x.index != y.index) return x.index < y.index ? -1 : 1;
  if (x.trait != y.trait) return x.trait < y.trait ? -1 : 1;
  return 0;
}

// Sorted by position, then trait, without repeats.
Vec<FieldTrait> sorted_traits(Vec<FieldTrait> traits) {
  if (traits.empty()) return traits;
  std::qsort(traits.data(), traits.size(), sizeof(FieldTrait), compare_traits);
  size_t kept = 1;
  for (size_t i = 1; i < traits.size(); ++i) {
    if (compare_traits(&traits[i], &traits[kept - 1]) != 0) traits[kept++] = traits[i];
  }
  traits.resize(kept);
  return traits;
}

}  // namespace

Status Display::expand_shorthand(const Vec<ast::Field>& fields, ContainerKind kind) {
  FmtArguments fmt_args;
  {
    TokenBuffer buffer = make_buffer(args);
    ParseStream input(Cursor::begin(buffer));
    fmt_args = explicit_named_args(input);
    ZX_ASSERT(input.is_empty());
  }

  Vec<MemberEntry> member_index;
  member_index.reserve(fields.size());
  bool positional_allowed = true;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    member_index.push_back(MemberEntry{&fields[i].member, i});
    if (!fields[i].member.is_named()) positional_allowed = false;
  }
  if (!member_index.empty()) {
    std::qsort(member_index.data(), member_index.size(), sizeof(MemberEntry), compare_entries);
  }

  Span span = message.span;
  ZX_TRY(Text text, str_value(message));
  if (text.find('}') != Text::npos) needs_formatting = true;

  Text out;
  Str rest = text;
  bool adapter_seen = false;
  bool self_seen = false;
  // Sorted once at the end rather than kept sorted per placeholder, which
  // would be quadratic in a message naming many fields.
  Vec<FieldTrait> traits;
  Vec<Binding> binding_list;
  // A local's name follows from its field and its prefix alone, and no two
  // such pairs give the same name, so one bit per pair records the locals
  // bound so far.
  Vec<uint8_t> locals_bound(fields.size(), 0);

  for (;;) {
    size_t open = rest.find('{');
    if (open == Str::npos) break;
    needs_formatting = true;
    out.append(rest.substr(0, open + 1));
    rest.remove_prefix(open + 1);
    if (!rest.empty() && rest.front() == '{') {
      out.push_back('{');
      rest.remove_prefix(1);
      continue;
    }
    // A lone `{` at the end: the compiler reports it in the literal as written.
    if (rest.empty()) return success();

    MemberUnraw member;
    char first = rest.front();
    if (is_ascii_digit(first)) {
      Str digits = take_int(rest);
      if (!positional_allowed && fmt_args.first_positional) {
        Text msg = "ambiguous reference to positional arguments by number in a ";
        msg.append(display_word(kind));
        msg.append("; change this to a named argument");
        return error_over(*fmt_args.first_positional, zx::move(msg));
      }
      Optional<uint32_t> index = parse_u32(digits);
      if (!index) return success();
      member = MemberUnraw(Unnamed{*index, span});
    } else if (is_ascii_alpha(first) || first == '_') {
      if (rest.starts_with("r#")) continue;
      Str name = take_ident(rest);
      if (name == "_") {
        out.push_back('_');
        continue;
      }
      IdentUnraw ident(ident_token(name, span));
      if (fmt_args.is_named(ident)) {
        out.append(name);
        continue;
      }
      member = MemberUnraw(zx::move(ident));
    } else {
      continue;
    }
    // The message's own spelling, which the value identifier is made from.
    const IdentUnraw* written = member.named();

    size_t close = rest.find('}');
    if (close == Str::npos) return success();
    TraitChoice choice = choose_trait(rest.substr(0, close));
    bool adapted = close == 0;
    if (adapted) adapter_seen = true;
    if (written && written->equals_text("self") && choice.trait == Trait::Display) {
      self_seen = true;
    }

    const MemberEntry* found = find_member(member_index, member);
    if (found == nullptr) {
      member.display(out);
      continue;
    }
    uint32_t i = found->position;
    traits.push_back(FieldTrait{i, choice.trait});

    Text local_name(choice.prefix);
    if (written) {
      local_name.push_back('_');
      written->display(local_name);
    } else {
      local_name.append(decimal(member.unnamed()->index));
    }
    while (fmt_args.is_named(Str(local_name))) {
      local_name.insert(0, "_");
    }
    out.append(local_name);
    if ((locals_bound[i] & choice.prefix_bit) != 0) continue;
    locals_bound[i] |= choice.prefix_bit;
    IdentUnraw local(ident_token(local_name, span));

    // The local that the field pattern bound for this field: it must resolve
    // as the field's own name does, while errors point into the message.
    Token value =
        written ? written->to_local() : ident_token("_" + decimal(member.unnamed()->index), span);
    value.span = located_at(span, fields[i].member.span());

    TokenStream wrapped;
    if (adapted) {
      static const Template kExpandShorthand("$value . as_display()");
      quote(wrapped, span, kExpandShorthand, {{"value", value}});
    } else if (choice.trait == Trait::Pointer) {
      static const Template kExpandShorthand2("::zorvex::__private::Var($value)");
      quote(wrapped, Span::call_site(), kExpandShorthand2, {{"value", value}});
    } else {
      wrapped.append(&value, &value + 1);
    }
    binding_list.push_back(Binding{local.to_local(), zx::move(wrapped)});
  }

  out.append(rest);
  message.text = string_literal(out);
  uses_display_adapter = adapter_seen;
  formats_itself = self_seen;
  field_traits.items = sorted_traits(zx::move(traits));
  bindings = zx::move(binding_list);
  return success();
}

}  // namespace zx
