// The engine's move and forward, in place of std::move and std::forward,
// whose header (<utility>, and <compare> under it) costs every engine unit
// more to compile than they are worth.
#pragma once

#include "traits.h"

namespace zx {

template <class T>
constexpr remove_reference_t<T>&& move(T&& value) noexcept {
  return static_cast<remove_reference_t<T>&&>(value);
}

template <class T>
constexpr T&& forward(remove_reference_t<T>& value) noexcept {
  return static_cast<T&&>(value);
}

}  // namespace zx
