// The C library calls the engine makes. GCC and clang know them as
// built-ins, which need no header: <cstdlib> and <cstring> cost a unit of the
// engine more to compile than the few calls it makes. Elsewhere they come
// from those headers.
#pragma once

#include <cstddef>

#if defined(__GNUC__)

namespace zx {

[[gnu::always_inline]] inline void* malloc(size_t size) noexcept {
  return __builtin_malloc(size);
}
[[gnu::always_inline]] inline void free(void* block) noexcept {
  __builtin_free(block);
}
[[noreturn, gnu::always_inline]] inline void abort() noexcept {
  __builtin_abort();
}
[[gnu::always_inline]] inline void* memcpy(void* dst, const void* src, size_t n) noexcept {
  return __builtin_memcpy(dst, src, n);
}
[[gnu::always_inline]] inline void* memmove(void* dst, const void* src, size_t n) noexcept {
  return __builtin_memmove(dst, src, n);
}
[[gnu::always_inline]] inline void* memset(void* dst, int byte, size_t n) noexcept {
  return __builtin_memset(dst, byte, n);
}
[[gnu::always_inline]] inline int memcmp(const void* a, const void* b, size_t n) noexcept {
  return __builtin_memcmp(a, b, n);
}

}  // namespace zx

#else

#include <cstdlib>
#include <cstring>

namespace zx {

using std::abort;
using std::free;
using std::malloc;
using std::memcmp;
using std::memcpy;
using std::memmove;
using std::memset;

}  // namespace zx

#endif
