// The few type traits the engine's containers ask about, from the
// compiler's own built-in queries where it has them (GCC, clang):
// <type_traits> cost every engine unit more to compile than the rest of its
// system headers together.
#pragma once

#include "compiler.h"

#if !defined(ZX_GNU_BUILTINS)
#include <type_traits>
#endif

namespace zx {

template <class T>
struct RemoveReference {
  using type = T;
};
template <class T>
struct RemoveReference<T&> {
  using type = T;
};
template <class T>
struct RemoveReference<T&&> {
  using type = T;
};
template <class T>
using remove_reference_t = typename RemoveReference<T>::type;

template <bool B>
struct BoolConstant {
  static constexpr bool value = B;
};
using TrueType = BoolConstant<true>;

// Only ever named where nothing is evaluated, so never defined.
template <class T>
T&& declval() noexcept;

#if defined(ZX_GNU_BUILTINS)
template <class T>
inline constexpr bool is_trivially_copyable_v = __is_trivially_copyable(T);
template <class T>
inline constexpr bool is_trivially_default_constructible_v = __is_trivially_constructible(T);
// The query by its current name where the compiler has it (clang, which
// deprecates the older one); else by the older name, the one every GCC has.
// For a destructible type, as anything kept in the engine's containers is,
// the two agree.
#if defined(__has_builtin)
#if __has_builtin(__is_trivially_destructible)
#define ZX_TRIVIALLY_DESTRUCTIBLE(T) __is_trivially_destructible(T)
#endif
#endif
#ifndef ZX_TRIVIALLY_DESTRUCTIBLE
#define ZX_TRIVIALLY_DESTRUCTIBLE(T) __has_trivial_destructor(T)
#endif
template <class T>
inline constexpr bool is_trivially_destructible_v = ZX_TRIVIALLY_DESTRUCTIBLE(T);
#undef ZX_TRIVIALLY_DESTRUCTIBLE
#else
// cl.exe documents none of these three queries as a built-in; its library's
// traits are the supported way to them.
template <class T>
inline constexpr bool is_trivially_copyable_v = std::is_trivially_copyable_v<T>;
template <class T>
inline constexpr bool is_trivially_default_constructible_v =
    std::is_trivially_default_constructible_v<T>;
template <class T>
inline constexpr bool is_trivially_destructible_v = std::is_trivially_destructible_v<T>;
#endif
template <class T>
inline constexpr bool is_nothrow_move_constructible_v = noexcept(T(declval<T>()));
template <class T>
inline constexpr bool is_nothrow_move_assignable_v = noexcept(declval<T&>() = declval<T>());
template <class T>
inline constexpr bool is_nothrow_default_constructible_v = noexcept(T());

}  // namespace zx
