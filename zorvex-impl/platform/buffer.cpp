// The token buffer and its cursors. The invariant every operation keeps: a
// cursor rests either on a token inside its scope or on the scope's End entry
// (then it is at eof), never on the End entry of an invisible group it entered
// transparently, so stepping out of such a group costs nothing and is never
// seen by a rule. Every operation does a bounded amount of work, except the
// loop over the End entries a step lands on, which is iterative. Stepping
// into invisible groups jumps by the offset make_buffer records, since a run
// of them (empty `$vis` fragments, say) would otherwise be walked again by
// every lookahead at each of its positions.
#include "buffer.h"

#include "result.h"

namespace zx {

TokenBuffer make_buffer(TokenStream stream, Span end_span) {
  TokenBuffer buffer;
  buffer.entries = materialize(zx::move(stream)).tokens;
  Token sentinel;
  sentinel.kind = Token::Kind::End;
  sentinel.delimiter = Delimiter::None;
  // As if a group began just before the first entry.
  sentinel.len = static_cast<uint32_t>(buffer.entries.size() + 1);
  sentinel.span = end_span;
  buffer.entries.push_back(zx::move(sentinel));
  // Backwards, remembering the nearest entry a leaf lookup stops at; the
  // sentinel, the outermost scope's End, stops every walk.
  Vec<Token>& e = buffer.entries;
  size_t stop = e.size() - 1;
  for (size_t i = e.size() - 1; i-- > 0;) {
    const bool invisible = e[i].kind == Token::Kind::Group && e[i].delimiter == Delimiter::None;
    if (invisible) e[i].group.skip = static_cast<uint32_t>(stop - i);
    if (!invisible && e[i].kind != Token::Kind::End) stop = i;
  }
  return buffer;
}

Cursor::Cursor(const Token* ptr, const Token* scope) noexcept : ptr_(ptr), scope_(scope) {
  // Any End before the scope's own belongs to an invisible group that was
  // entered by a leaf lookup; leaving it is free.
  while (ptr_ != scope_ && ptr_->kind == Token::Kind::End) ++ptr_;
}

Cursor Cursor::begin(const TokenBuffer& buffer) noexcept {
  ZX_ASSERT(!buffer.entries.empty() && buffer.entries.back().kind == Token::Kind::End);
  const Token* first = buffer.entries.data();
  return Cursor(first, first + buffer.entries.size() - 1);
}

Cursor Cursor::inside(const Token* group) noexcept {
  ZX_ASSERT(group != nullptr && group->kind == Token::Kind::Group);
  return Cursor(group + 1, group + group->len);
}

// Entering invisible groups and leaving empty ones passes only their Group
// entries and End entries, so one jump lands where the recorded offset
// points, or at the scope's End if that comes first. (An entry without an
// offset, not from make_buffer, is entered one group at a time.)
Cursor Cursor::ignore_none() const noexcept {
  Cursor c = *this;
  while (c.ptr_ != c.scope_ && c.ptr_->kind == Token::Kind::Group &&
         c.ptr_->delimiter == Delimiter::None) {
    const Token* landing = c.ptr_ + (c.ptr_->group.skip > 0 ? c.ptr_->group.skip : 1);
    c = Cursor(landing < c.scope_ ? landing : c.scope_, c.scope_);
  }
  return c;
}

Cursor Cursor::bump() const noexcept {
  ZX_ASSERT(ptr_ != scope_);
  const size_t width = ptr_->kind == Token::Kind::Group ? ptr_->len + 1 : 1;
  return Cursor(ptr_ + width, scope_);
}

Optional<Cursor::Leaf> Cursor::ident() const noexcept {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != Token::Kind::Ident) return nullopt;
  return Leaf{c.ptr_, c.bump()};
}

Optional<Cursor::Leaf> Cursor::punct() const noexcept {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != Token::Kind::Punct || c.ptr_->ch == '\'') return nullopt;
  return Leaf{c.ptr_, c.bump()};
}

Optional<Cursor::Leaf> Cursor::literal() const noexcept {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != Token::Kind::Literal) return nullopt;
  return Leaf{c.ptr_, c.bump()};
}

Optional<Cursor::Lifetime> Cursor::lifetime() const noexcept {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != Token::Kind::Punct || c.ptr_->ch != '\'' ||
      c.ptr_->spacing != Spacing::Joint) {
    return nullopt;
  }
  auto name = c.bump().ident();
  if (!name) return nullopt;
  return Lifetime{c.ptr_, name->token, name->next};
}

Optional<Cursor::Group> Cursor::group(Delimiter delimiter) const noexcept {
  // Asking for an invisible group must find it, not step into it.
  Cursor c = delimiter == Delimiter::None ? *this : ignore_none();
  if (c.eof() || c.ptr_->kind != Token::Kind::Group || c.ptr_->delimiter != delimiter) {
    return nullopt;
  }
  return Group{c.ptr_, inside(c.ptr_), c.bump()};
}

Optional<Cursor::Group> Cursor::any_group() const noexcept {
  if (eof() || ptr_->kind != Token::Kind::Group) return nullopt;
  return Group{ptr_, inside(ptr_), bump()};
}

Optional<Cursor::Leaf> Cursor::token_tree() const noexcept {
  if (eof()) return nullopt;
  return Leaf{ptr_, bump()};
}

Optional<Cursor> Cursor::skip() const noexcept {
  Cursor c = ignore_none();
  if (c.eof()) return nullopt;
  const Token* p = c.ptr_;
  size_t width = 1;
  if (p->kind == Token::Kind::Group) {
    width = p->len + 1;
  } else if (p->kind == Token::Kind::Punct && p->ch == '\'' && p->spacing == Spacing::Joint &&
             p[1].kind == Token::Kind::Ident) {
    width = 2;
  }
  return Cursor(p + width, c.scope_);
}

Span Cursor::span() const noexcept {
  if (eof()) return scope_->span;
  return ptr_->span;
}

Optional<Span> Cursor::prev_span() const noexcept {
  // Offsets count from the scope's Group entry (offset 0), which for the
  // buffer's sentinel lies just before the first entry: comparing offsets
  // never forms a pointer outside the buffer.
  const size_t here = scope_->len - static_cast<size_t>(scope_ - ptr_);
  for (size_t off = here; off > 1; --off) {
    const Token* p = ptr_ - (here - off) - 1;
    if (p->kind == Token::Kind::End) return (p - p->len)->span;
    // A Group entry before us is an invisible group we are inside of: the
    // tree before it is the one wanted.
    if (p->kind == Token::Kind::Group) continue;
    return p->span;
  }
  return nullopt;
}

TokenStream collect(Cursor begin, Cursor end) {
  ZX_ASSERT(!(end < begin));
  TokenStream out;
  Cursor cursor = begin;
  while (cursor < end) {
    auto tree = cursor.token_tree();
    if (!tree) break;
    const Token* token = tree->token;
    const Token* token_end = token + (token->kind == Token::Kind::Group ? token->len + 1 : 1);
    if (end < tree->next) {
      // The end lies inside this tree: only a rule that stepped into an
      // invisible group can stop there.
      if (token->kind == Token::Kind::Group && token->delimiter == Delimiter::None) {
        cursor = Cursor::inside(token);
        continue;
      }
      if (out.empty()) out.append(token, token_end);
      break;
    }
    out.append(token, token_end);
    cursor = tree->next;
  }
  return out;
}

}  // namespace zx
