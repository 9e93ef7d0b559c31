// Identifiers that compare, order, hash and print without their raw prefix
// while keeping the token as written (prefix and span) for error placement,
// and members: how a field is addressed, by name or by tuple index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "parse.h"
#include "str.h"
#include "token.h"

namespace zx {

class IdentUnraw {
 public:
  // Takes over an identifier token as written.
  explicit IdentUnraw(Token ident);

  static Result<IdentUnraw> parse(ParseStream& input);

  const Token& ident() const { return ident_; }
  // The name without a leading "r#".
  Str unraw() const { return ident_.unraw(); }
  // The identifier generated code uses for a local named after this one.
  Token to_local() const;
  void set_span(Span span);
  void display(Text& out) const { out.append(unraw()); }

  // Compares the text as written, raw prefix included.
  bool equals_text(Str text) const { return ident_.text == text; }

  friend bool operator==(const IdentUnraw& a, const IdentUnraw& b) {
    return a.unraw() == b.unraw();
  }
  friend bool operator<(const IdentUnraw& a, const IdentUnraw& b) {
    return a.unraw().compare(b.unraw()) < 0;
  }

 private:
  friend struct MemberUnraw;
  // Only a member that is Unnamed holds one of these, and never shows it.
  IdentUnraw() = default;

  Token ident_;
};

struct Unnamed {
  uint32_t index = 0;
  Span span;
};

// A tagged union of Named (an IdentUnraw) and Unnamed; a default member is
// Unnamed 0 at the call site.
struct MemberUnraw {
  MemberUnraw() = default;
  MemberUnraw(IdentUnraw name);
  MemberUnraw(Unnamed index);

  bool is_named() const { return is_named_; }
  const IdentUnraw* named() const { return is_named_ ? &name_ : nullptr; }
  const Unnamed* unnamed() const { return is_named_ ? nullptr : &index_; }

  Span span() const;
  void display(Text& out) const;
  Text to_string() const;
  // Named: the written text equals `text`; Unnamed: never.
  bool equals_text(Str text) const;
  size_t hash() const;
  // Named: the identifier from to_local; Unnamed: an unsuffixed integer literal.
  void to_tokens(TokenStream& out) const;

  friend bool operator==(const MemberUnraw& a, const MemberUnraw& b);

 private:
  bool is_named_ = false;
  IdentUnraw name_;  // Named
  Unnamed index_;    // Unnamed
};

}  // namespace zx
