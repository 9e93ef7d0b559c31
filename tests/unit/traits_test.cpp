#include "traits.h"

#include <type_traits>

#include "text.h"
#include "token.h"

namespace zx {
namespace {

// The engine's traits come from compiler built-ins; they must answer as the
// standard ones do for what its containers hold, or a Vec would copy bytes
// of a type that owns memory, or skip destructors.
struct OwnsNothing {
  int a;
  Span span;
};
struct Destructs {
  ~Destructs() {}
};
struct MayThrowOnMove {
  MayThrowOnMove() = default;
  MayThrowOnMove(MayThrowOnMove&&) noexcept(false) {}
  MayThrowOnMove& operator=(MayThrowOnMove&&) noexcept(false) { return *this; }
};

template <class T>
constexpr bool agrees() {
  return is_trivially_copyable_v<T> == std::is_trivially_copyable_v<T> &&
         is_trivially_destructible_v<T> == std::is_trivially_destructible_v<T> &&
         is_trivially_default_constructible_v<T> == std::is_trivially_default_constructible_v<T> &&
         is_nothrow_move_constructible_v<T> == std::is_nothrow_move_constructible_v<T> &&
         is_nothrow_move_assignable_v<T> == std::is_nothrow_move_assignable_v<T> &&
         is_nothrow_default_constructible_v<T> == std::is_nothrow_default_constructible_v<T>;
}

static_assert(agrees<int>());
static_assert(agrees<const char*>());
static_assert(agrees<OwnsNothing>());
static_assert(agrees<Destructs>());
static_assert(agrees<MayThrowOnMove>());
static_assert(agrees<Text>());
static_assert(agrees<Token>());
static_assert(agrees<TokenStream>());
static_assert(std::is_same_v<remove_reference_t<int&&>, int> &&
              std::is_same_v<remove_reference_t<const int&>, const int>);

}  // namespace
}  // namespace zx
