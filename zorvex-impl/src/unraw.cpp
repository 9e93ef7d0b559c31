// Raw-insensitive identifiers and members. Every comparison, hash and text
// form goes through the un-prefixed name, so `r#source` and `source` are one
// name; only `to_local` decides whether generated code needs the prefix back.
#include "unraw.h"

#include "move.h"

namespace zx {

namespace {

// Words the identifier rule rejects that have no raw form either.
constexpr Str NEVER_RAW[] = {"_", "super", "self", "Self", "crate"};

bool can_be_raw(Str name) {
  for (Str word : NEVER_RAW) {
    if (word == name) return false;
  }
  return true;
}

// FNV-1a: equal texts hash alike, and no hashing machinery is pulled in.
size_t hash_bytes(Str bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

}  // namespace

IdentUnraw::IdentUnraw(Token ident) : ident_(zx::move(ident)) {
  ZX_ASSERT(ident_.is_ident());
}

Result<IdentUnraw> IdentUnraw::parse(ParseStream& input) {
  ZX_TRY(const Token* ident, input.parse_any_ident());
  return IdentUnraw(*ident);
}

Token IdentUnraw::to_local() const {
  Str name = unraw();
  // The raw form is a token of our own making, not the one written, so it
  // carries the call-site span rather than the field's.
  if (is_reserved_word(name) && can_be_raw(name)) {
    return ident_token("r#" + Text(name), Span::call_site());
  }
  return ident_token(name, ident_.span);
}

void IdentUnraw::set_span(Span span) {
  ident_.span = span;
}

MemberUnraw::MemberUnraw(IdentUnraw name) : is_named_(true), name_(zx::move(name)) {}

MemberUnraw::MemberUnraw(Unnamed index) : index_(index) {}

Span MemberUnraw::span() const {
  if (const IdentUnraw* name = named()) return name->ident().span;
  return unnamed()->span;
}

void MemberUnraw::display(Text& out) const {
  if (const IdentUnraw* name = named()) {
    name->display(out);
  } else {
    out.append(decimal(unnamed()->index));
  }
}

Text MemberUnraw::to_string() const {
  Text out;
  display(out);
  return out;
}

bool MemberUnraw::equals_text(Str text) const {
  const IdentUnraw* name = named();
  return name != nullptr && name->equals_text(text);
}

size_t MemberUnraw::hash() const {
  if (const IdentUnraw* name = named()) return hash_bytes(name->unraw());
  return static_cast<size_t>(unnamed()->index);
}

void MemberUnraw::to_tokens(TokenStream& out) const {
  if (const IdentUnraw* name = named()) {
    Token local = name->to_local();
    out.ident(local.text, local.span);
  } else {
    out.literal(decimal(unnamed()->index), unnamed()->span);
  }
}

bool operator==(const MemberUnraw& a, const MemberUnraw& b) {
  const IdentUnraw* an = a.named();
  const IdentUnraw* bn = b.named();
  if (an != nullptr && bn != nullptr) return *an == *bn;
  if (an == nullptr && bn == nullptr) return a.unnamed()->index == b.unnamed()->index;
  return false;
}

}  // namespace zx
