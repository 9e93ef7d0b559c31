// Where the storage of vectors and texts comes from. A derive called from the
// compiler makes a hundred or so short-lived allocations, and made them from
// the compiler's own heap, where the blocks it freed stayed behind between
// the compiler's longer-lived ones, raising its peak memory (see
// bench/log.md), and each allocation cost a call into the compiler's
// allocator. While an Arena is open on a thread, that thread's vectors and
// texts take their storage from the arena's blocks instead, and all of it
// goes back at once when the arena closes.
//
// The rule that makes this safe: storage taken while an arena is open is
// released while the same arena is open, or never (the arena takes it back).
// Only the bridge opens one, around a whole derive, and nothing made inside
// outlives it: the answer leaves as a malloc'd copy. Outside an arena, and
// in the sanitizer builds that check heap use, storage is the global heap's.
#pragma once

#include <cstddef>

namespace zx {

// Storage for `size` bytes, aligned for any engine type. Throws
// std::bad_alloc when there is no memory.
void* storage_alloc(size_t size);
// Releases what storage_alloc returned (null is allowed).
void storage_free(void* block) noexcept;

// Opens an arena on this thread for its lifetime; a thread has at most one
// open at a time.
class Arena {
 public:
  // Whether arenas serve at all: not under a sanitizer that checks heap use,
  // which needs every block to be the heap's own.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kEnabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  static constexpr bool kEnabled = false;
#else
  static constexpr bool kEnabled = true;
#endif
#else
  static constexpr bool kEnabled = true;
#endif

  Arena() noexcept;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Blocks are powers of two from 32 bytes to half a chunk, their header
  // included, carved from chunks of this size; a freed block waits for the
  // next request of its size. A larger request is a heap block of its own,
  // released when it is freed.
  static constexpr size_t kChunk = 64 * 1024;
  static constexpr int kClasses = 11;

 private:
  friend void* storage_alloc(size_t size);
  friend void storage_free(void* block) noexcept;

  void* take(size_t size);
  void give_back(void* block) noexcept;

  void* chunks_ = nullptr;  // every chunk, linked through its first word
  char* next_ = nullptr;    // the unused rest of the newest chunk
  char* end_ = nullptr;
  void* free_[kClasses] = {};  // per class, freed blocks linked through their first word
  void* large_ = nullptr;      // the large blocks not yet freed, doubly linked
};

}  // namespace zx
