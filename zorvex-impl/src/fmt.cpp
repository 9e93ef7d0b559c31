// Rewriting a message's placeholders that name fields (`{path}`, `{0:?}`)
// into generated locals (`__display_path`, `__field0`) that a `match` binds,
// recording which trait each field is formatted with. A placeholder this
// cannot make sense of is left as written, so that the compiler's own
// format-string checking reports it inside the user's literal; the one error
// of its own is a number that could mean a field or a positional argument.
#include "fmt.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ast.h"
#include "attr.h"
#include "literal.h"
#include "quote.h"

namespace zx {

std::string_view take_int(std::string_view& rest) {
  size_t n = 0;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
  std::string_view taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

std::string_view take_ident(std::string_view& rest) {
  auto is_ident_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  size_t n = 0;
  while (n < rest.size() && is_ident_char(rest[n])) ++n;
  std::string_view taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

namespace {

struct TraitChoice {
  char last;  // the last character of the format specification
  Trait trait;
  std::string_view prefix;
};

constexpr TraitChoice TRAIT_CHOICES[] = {
    {'?', Trait::Debug, "__field"},     {'o', Trait::Octal, "__field"},
    {'x', Trait::LowerHex, "__field"},  {'X', Trait::UpperHex, "__field"},
    {'p', Trait::Pointer, "__pointer"}, {'b', Trait::Binary, "__field"},
    {'e', Trait::LowerExp, "__field"},  {'E', Trait::UpperExp, "__field"},
};

// A non-empty specification that ends in none of the characters above.
constexpr TraitChoice DISPLAY_WITH_SPEC{0, Trait::Display, "__field"};
// `{x}`: Display through the display adapter.
constexpr TraitChoice DISPLAY_ADAPTED{0, Trait::Display, "__display"};

TraitChoice choose_trait(std::string_view spec) {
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

struct MemberHash {
  size_t operator()(const MemberUnraw& member) const { return member.hash(); }
};

}  // namespace

Status Display::expand_shorthand(const std::vector<ast::Field>& fields, ContainerKind kind) {
  FmtArguments fmt_args;
  {
    TokenBuffer buffer = make_buffer(args);
    ParseStream input(Cursor::begin(buffer));
    fmt_args = explicit_named_args(input);
    ZX_ASSERT(input.is_empty());
  }

  std::unordered_map<MemberUnraw, uint32_t, MemberHash> member_index;
  bool positional_allowed = true;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    member_index.insert_or_assign(fields[i].member, i);
    if (!fields[i].member.is_named()) positional_allowed = false;
  }

  Span span = message.span;
  ZX_TRY(std::string text, str_value(message));
  if (text.find('}') != std::string::npos) needs_formatting = true;

  std::string out;
  std::string_view rest = text;
  bool adapter_seen = false;
  bool self_seen = false;
  // Sorted once at the end rather than kept sorted per placeholder, which
  // would be quadratic in a message naming many fields.
  std::vector<FieldTrait> traits;
  std::vector<Binding> binding_list;
  std::set<std::string> locals_bound;

  for (;;) {
    size_t open = rest.find('{');
    if (open == std::string_view::npos) break;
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

    std::optional<MemberUnraw> member;
    // The message's own spelling, which the value identifier is made from.
    std::optional<IdentUnraw> written;
    char first = rest.front();
    if (is_ascii_digit(first)) {
      std::string_view digits = take_int(rest);
      if (!positional_allowed && fmt_args.first_positional) {
        std::string msg = "ambiguous reference to positional arguments by number in a ";
        msg.append(display_word(kind));
        msg.append("; change this to a named argument");
        return error_over(*fmt_args.first_positional, std::move(msg));
      }
      std::optional<uint32_t> index = parse_u32(digits);
      if (!index) return success();
      member = MemberUnraw{Unnamed{*index, span}};
    } else if (is_ascii_alpha(first) || first == '_') {
      if (rest.starts_with("r#")) continue;
      std::string_view name = take_ident(rest);
      if (name == "_") {
        out.push_back('_');
        continue;
      }
      IdentUnraw ident(ident_token(std::string(name), span));
      if (fmt_args.is_named(ident)) {
        out.append(name);
        continue;
      }
      written = ident;
      member = MemberUnraw{std::move(ident)};
    } else {
      continue;
    }

    size_t close = rest.find('}');
    if (close == std::string_view::npos) return success();
    TraitChoice choice = choose_trait(rest.substr(0, close));
    bool adapted = close == 0;
    if (adapted) adapter_seen = true;
    if (written && written->equals_text("self") && choice.trait == Trait::Display) {
      self_seen = true;
    }

    auto found = member_index.find(*member);
    if (found == member_index.end()) {
      member->display(out);
      continue;
    }
    uint32_t i = found->second;
    traits.push_back(FieldTrait{i, choice.trait});

    std::string local_name(choice.prefix);
    if (written) {
      local_name.push_back('_');
      written->display(local_name);
    } else {
      local_name.append(std::to_string(member->unnamed()->index));
    }
    while (fmt_args.is_named(IdentUnraw(ident_token(local_name, span)))) {
      local_name.insert(0, "_");
    }
    out.append(local_name);
    if (!locals_bound.insert(local_name).second) continue;
    IdentUnraw local(ident_token(local_name, span));

    // The local that the field pattern bound for this field: it must resolve
    // as the field's own name does, while errors point into the message.
    Token value = written ? written->to_local()
                          : ident_token("_" + std::to_string(member->unnamed()->index), span);
    value.span = located_at(span, fields[i].member.span());

    TokenStream wrapped;
    if (adapted) {
      quote(wrapped, span, "$value . as_display()", {{"value", value}});
    } else if (choice.trait == Trait::Pointer) {
      quote(wrapped, Span::call_site(), "::zorvex::__private::Var($value)", {{"value", value}});
    } else {
      wrapped.append(&value, &value + 1);
    }
    binding_list.push_back(Binding{local.to_local(), std::move(wrapped)});
  }

  out.append(rest);
  message.text = string_literal(out);
  uses_display_adapter = adapter_seen;
  formats_itself = self_seen;
  std::sort(traits.begin(), traits.end());
  traits.erase(std::unique(traits.begin(), traits.end()), traits.end());
  field_traits.items = std::move(traits);
  bindings = std::move(binding_list);
  return success();
}

}  // namespace zx
