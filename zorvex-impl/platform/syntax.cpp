// What every grammar file of the parser shares: token ranges back to tokens,
// errors over syntax elements, and the nesting cap.
#include "syntax.h"

#include "syntax_rules.h"

namespace zx {

TokenStream tokens_of(const TokenRange& range) {
  return collect(range.begin, range.end);
}

// The range is first collected into a stream, so the range overloads and the stream overload share
// one rule for choosing the spans.
Error error_over(const TokenRange& range, Text text) {
  return error_over(tokens_of(range), zx::move(text));
}

Error error_over(const TokenRange& range, const char* text) {
  return error_over(tokens_of(range), Text(text));
}

Error error_over(const TokenStream& stream, Text text) {
  if (stream.empty()) {
    // An empty stream has no front or back token to take a span from, so this must return before
    // either is read.
    return error_spanned(Span::call_site(), Span::call_site(), zx::move(text));
  }
  const Vec<Token>& t = stream.tokens;
  // A stream that ends in a group ends with an End token, whose len counts back to the token that
  // opens the group. With 8 tokens and an End of len 3 at index 7, this picks t[8 - 1 - 3] = t[4],
  // so the error closes on the group itself and not on its End marker.
  const Token& last = t.back().kind == Token::Kind::End ? t[t.size() - 1 - t.back().len] : t.back();
  return error_spanned(t.front().span, last.span, zx::move(text));
}

Path::Path() = default;
Path::Path(Path&&) noexcept = default;
Path& Path::operator=(Path&&) noexcept = default;
Path::~Path() = default;

Attribute::Attribute() = default;
Attribute::Attribute(Attribute&&) noexcept = default;
Attribute& Attribute::operator=(Attribute&&) noexcept = default;
Attribute::~Attribute() = default;

GenericParam::GenericParam() = default;
GenericParam::GenericParam(GenericParam&&) noexcept = default;
GenericParam& GenericParam::operator=(GenericParam&&) noexcept = default;
GenericParam::~GenericParam() = default;

Generics::Generics() = default;
Generics::Generics(Generics&&) noexcept = default;
Generics& Generics::operator=(Generics&&) noexcept = default;
Generics::~Generics() = default;

Field::Field() = default;
Field::Field(Field&&) noexcept = default;
Field& Field::operator=(Field&&) noexcept = default;
Field::~Field() = default;

Variant::Variant() = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(Variant&&) noexcept = default;
Variant::~Variant() = default;

DeriveInput::DeriveInput() = default;
DeriveInput::DeriveInput(DeriveInput&&) noexcept = default;
DeriveInput& DeriveInput::operator=(DeriveInput&&) noexcept = default;
DeriveInput::~DeriveInput() = default;

Type::Type() = default;
Type::Type(Type&&) noexcept = default;
Type& Type::operator=(Type&&) noexcept = default;
Type::~Type() = default;

TypePtr& TypePtr::operator=(TypePtr&& other) noexcept {
  // Without this test, assigning a pointer to itself would delete the Type and then keep its
  // address. Clearing the source afterwards leaves one owner, so the Type is deleted once.
  if (this != &other) {
    delete p_;
    p_ = other.p_;
    other.p_ = nullptr;
  }
  return *this;
}

// Depth is capped by the parser (MAX_NESTING), so this recursion is bounded.
TypePtr::~TypePtr() {
  delete p_;
}

namespace rules {

Status check_depth(const ParseStream& input, int depth) {
  // The cap itself is still allowed: depth 256 passes and 257 is refused. This bounds recursion
  // only if callers pass a larger depth for each level they enter.
  if (depth > MAX_NESTING) return input.error("nesting too deep");
  return success();
}

TypePtr boxed(Type ty) {
  return TypePtr(new Type(zx::move(ty)));
}

// Looks without advancing, so it has to be called before the parse call that steps over the token.
// The result is null when no punctuation comes next; which punctuation it is remains for that
// parse call to check.
const Token* next_punct(const ParseStream& input) noexcept {
  auto leaf = input.cursor().punct();
  return leaf ? leaf->token : nullptr;
}

// Works like next_punct. Keywords count as identifiers here, which is how where_clause gets its
// `where` token.
const Token* next_ident(const ParseStream& input) noexcept {
  auto leaf = input.cursor().ident();
  return leaf ? leaf->token : nullptr;
}

}  // namespace rules

}  // namespace zx
