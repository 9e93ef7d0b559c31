// An immutable token buffer and cursors into it. A cursor is two pointers:
// where it stands and the End entry of the group it is confined to (its
// scope). Copying a cursor is a fork. Looking at a leaf token steps into
// invisible (None-delimited) groups transparently, and a cursor never rests on
// the End entry of a group it entered that way, so macro-produced invisible
// groups vanish for every rule that asks for an identifier, punctuation,
// literal or lifetime, and stay visible to rules that ask for a group.
#pragma once

#include "optional.h"
#include "token.h"

namespace zx {

// Owns the entries, ending in a sentinel End whose close span is `end_span`.
struct TokenBuffer {
  Vec<Token> entries;
};
TokenBuffer make_buffer(TokenStream stream, Span end_span = Span::call_site());

class Cursor {
 public:
  Cursor() = default;
  static Cursor begin(const TokenBuffer& buffer) noexcept;
  // A cursor at the first entry inside the group at `group`, confined to it.
  static Cursor inside(const Token* group) noexcept;

  bool eof() const noexcept { return ptr_ == scope_; }
  const Token* ptr() const noexcept { return ptr_; }
  const Token* scope() const noexcept { return scope_; }
  const Token& entry() const noexcept { return *ptr_; }

  struct Leaf;
  struct Lifetime;
  struct Group;

  Optional<Leaf> ident() const noexcept;
  // Any punctuation character but `'`, which only ever starts a lifetime.
  Optional<Leaf> punct() const noexcept;
  Optional<Leaf> literal() const noexcept;
  Optional<Lifetime> lifetime() const noexcept;
  // A group with the given delimiter; None-delimited groups are only found
  // by asking for Delimiter::None.
  Optional<Group> group(Delimiter delimiter) const noexcept;
  // The group right here, whatever its delimiter (None included), without
  // stepping into invisible groups.
  Optional<Group> any_group() const noexcept;
  // The whole token tree here (a group counts as one), without stepping into
  // invisible groups.
  Optional<Leaf> token_tree() const noexcept;
  // The position one token tree on, as a lookahead counts: invisible groups
  // are stepped into first and a lifetime counts as one tree. None at the end.
  Optional<Cursor> skip() const noexcept;

  // The span of the token here (for a group, its whole span); at the end, the
  // close span on the scope's End entry: the enclosing closing delimiter.
  Span span() const noexcept;
  // The span of the token tree before this position in the same group, if any.
  Optional<Span> prev_span() const noexcept;

  friend bool operator==(const Cursor& a, const Cursor& b) noexcept { return a.ptr_ == b.ptr_; }
  // Cursors into one buffer are ordered by position.
  friend bool operator<(const Cursor& a, const Cursor& b) noexcept { return a.ptr_ < b.ptr_; }

 private:
  Cursor(const Token* ptr, const Token* scope) noexcept;
  Cursor ignore_none() const noexcept;
  Cursor bump() const noexcept;

  const Token* ptr_ = nullptr;
  const Token* scope_ = nullptr;
};

struct Cursor::Leaf {
  const Token* token;
  Cursor next;
};
struct Cursor::Lifetime {
  const Token* apostrophe;
  const Token* ident;
  Cursor next;
};
struct Cursor::Group {
  const Token* token;
  Cursor inside;
  Cursor next;
};

// Tokens between two positions of one buffer, `begin` not after `end`, as
// whole token trees; an end that falls inside an invisible group collects
// that group's tokens up to it.
TokenStream collect(Cursor begin, Cursor end);

}  // namespace zx
