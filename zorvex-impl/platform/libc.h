// The C library calls the engine makes. GCC and clang know them as
// built-ins, which need no header: <cstdlib> and <cstring> cost a unit of the
// engine more to compile than the few calls it makes. Elsewhere they come
// from those headers.
//
// strlen is constexpr, so that a Str made from a literal is a constant.
#pragma once

#include <cstddef>

#include "compiler.h"

#if defined(ZX_GNU_BUILTINS)

namespace zx {

ZX_ALWAYS_INLINE inline void* malloc(size_t size) noexcept {
  return __builtin_malloc(size);
}
ZX_ALWAYS_INLINE inline void free(void* block) noexcept {
  __builtin_free(block);
}
[[noreturn]] ZX_ALWAYS_INLINE inline void abort() noexcept {
  __builtin_abort();
}
ZX_ALWAYS_INLINE inline void* memcpy(void* dst, const void* src, size_t n) noexcept {
  return __builtin_memcpy(dst, src, n);
}
ZX_ALWAYS_INLINE inline void* memmove(void* dst, const void* src, size_t n) noexcept {
  return __builtin_memmove(dst, src, n);
}
ZX_ALWAYS_INLINE inline void* memset(void* dst, int byte, size_t n) noexcept {
  return __builtin_memset(dst, byte, n);
}
ZX_ALWAYS_INLINE inline int memcmp(const void* a, const void* b, size_t n) noexcept {
  return __builtin_memcmp(a, b, n);
}
ZX_ALWAYS_INLINE inline void* memchr(const void* s, int c, size_t n) noexcept {
  return __builtin_memchr(s, c, n);
}
ZX_ALWAYS_INLINE constexpr size_t strlen(const char* s) noexcept {
  return __builtin_strlen(s);
}

}  // namespace zx

#else

#include <cstdlib>
#include <cstring>

namespace zx {

using std::abort;
using std::free;
using std::malloc;
using std::memchr;
using std::memcmp;
using std::memcpy;
using std::memmove;
using std::memset;

// std::strlen is not constexpr; what MSVC's library folds at compile time
// for its own strings is an undocumented built-in.
constexpr size_t strlen(const char* s) noexcept {
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

}  // namespace zx

#endif
