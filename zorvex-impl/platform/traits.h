// The few type traits the engine's containers ask about, from the
// compiler's own built-in queries: <type_traits> cost every engine unit more
// to compile than the rest of its system headers together.
#pragma once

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

template <class T>
inline constexpr bool is_trivially_copyable_v = __is_trivially_copyable(T);
template <class T>
inline constexpr bool is_trivially_default_constructible_v = __is_trivially_constructible(T);
// The query by its current name where the compiler has it (clang, which
// deprecates the older one, and MSVC); else by the older name, the one every
// GCC has. For a destructible type, as anything kept in the engine's
// containers is, the two agree.
#if defined(_MSC_VER)
#define ZX_TRIVIALLY_DESTRUCTIBLE(T) __is_trivially_destructible(T)
#elif defined(__has_builtin)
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
template <class T>
inline constexpr bool is_nothrow_move_constructible_v = noexcept(T(declval<T>()));
template <class T>
inline constexpr bool is_nothrow_move_assignable_v = noexcept(declval<T&>() = declval<T>());
template <class T>
inline constexpr bool is_nothrow_default_constructible_v = noexcept(T());

}  // namespace zx
