// Growth and release for every Vec<T>, on untyped storage.
#include "vec.h"

#include "arena.h"
#include "libc.h"
#include "unwind.h"

namespace zx {

void* vec_grow(void* data, size_t size, size_t* cap, size_t elem_size, size_t need,
               VecRelocate relocate) {
  const size_t most = size_t(-1) / elem_size;
  if (need > most) throw_bad_alloc();
  size_t new_cap = *cap < most / 2 ? 2 * *cap : most;
  if (new_cap < need) new_cap = need;
  if (new_cap < 4) new_cap = 4;
  // Allocated before the old storage is touched: on bad_alloc the vector is
  // as it was.
  void* grown = storage_alloc(new_cap * elem_size);
  if (size != 0) {
    if (relocate) {
      relocate(grown, data, size);
    } else {
      zx::memcpy(grown, data, size * elem_size);
    }
  }
  storage_free(data);
  *cap = new_cap;
  return grown;
}

void vec_free(void* data) noexcept {
  storage_free(data);
}

void vec_zero_bytes(void* dst, size_t bytes) noexcept {
  if (bytes != 0) zx::memset(dst, 0, bytes);
}

void vec_copy_bytes(void* dst, const void* src, size_t bytes) noexcept {
  if (bytes != 0) zx::memcpy(dst, src, bytes);
}

}  // namespace zx
