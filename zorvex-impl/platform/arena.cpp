// The arena: size-class free lists over bump-allocated chunks. Each block has
// a 16-byte header whose last word is its class, so that freeing needs no
// size and a large block is told apart.
#include "arena.h"

#include "compiler.h"

#if !defined(ZX_GNU_BUILTINS)
#include <bit>
#endif
#include <cstdint>
#include <new>

#include "libc.h"
#include "result.h"
#include "unwind.h"

namespace zx {
namespace {

// The number of bits `x` needs, as std::bit_width counts them; GCC and clang
// have the count as a built-in, which spares the unit <bit>.
uint32_t bit_width(size_t x) {
#if defined(ZX_GNU_BUILTINS)
  return x == 0 ? 0 : uint32_t(64 - __builtin_clzll(x));
#else
  return uint32_t(std::bit_width(x));
#endif
}

constexpr uint32_t kLarge = UINT32_MAX;
constexpr size_t kHead = 16;
constexpr size_t kSmallest = 32;
constexpr size_t kLargest = kSmallest << (Arena::kClasses - 1);
static_assert(kLargest <= Arena::kChunk - kHead, "a block of every class fits in a chunk");

// A large block starts with its links, then the header.
struct Links {
  char* prev;
  char* next;
};
constexpr size_t kLargeHead = kHead + 16;
static_assert(sizeof(Links) <= kLargeHead - kHead);

// The arena open on this thread, if any. It is per thread and lives only
// while one derive runs, so derives on other threads never share it.
thread_local Arena* open_arena = nullptr;

uint32_t& class_word(void* block) {
  return *reinterpret_cast<uint32_t*>(static_cast<char*>(block) - sizeof(uint32_t));
}

void*& link_word(void* block) {
  return *static_cast<void**>(block);
}

Links& links(char* base) {
  return *reinterpret_cast<Links*>(base);
}

}  // namespace

Arena::Arena() noexcept {
  if (!kEnabled) return;
  ZX_ASSERT(open_arena == nullptr);
  open_arena = this;
}

Arena::~Arena() {
  if (!kEnabled) return;
  open_arena = nullptr;
  for (void* chunk = chunks_; chunk != nullptr;) {
    void* next = link_word(chunk);
    zx::free(chunk);
    chunk = next;
  }
  for (char* base = static_cast<char*>(large_); base != nullptr;) {
    char* next = links(base).next;
    zx::free(base);
    base = next;
  }
}

void* Arena::take(size_t size) {
  if (size > kLargest - kHead) {
    if (size > SIZE_MAX - kLargeHead) throw_bad_alloc();
    auto* base = static_cast<char*>(zx::malloc(kLargeHead + size));
    if (base == nullptr) throw_bad_alloc();
    char* head = static_cast<char*>(large_);
    links(base) = Links{nullptr, head};
    if (head != nullptr) links(head).prev = base;
    large_ = base;
    void* block = base + kLargeHead;
    class_word(block) = kLarge;
    return block;
  }
  // The smallest class whose blocks hold the header too.
  const auto c = bit_width((size + kHead - 1) / kSmallest);
  if (void* block = free_[c]) {
    free_[c] = link_word(block);
    return block;
  }
  const size_t total = kSmallest << c;
  if (size_t(end_ - next_) < total) {
    auto* chunk = static_cast<char*>(zx::malloc(kChunk));
    if (chunk == nullptr) throw_bad_alloc();
    link_word(chunk) = chunks_;
    chunks_ = chunk;
    next_ = chunk + kHead;
    end_ = chunk + kChunk;
  }
  void* block = next_ + kHead;
  next_ += total;
  class_word(block) = c;
  return block;
}

void Arena::give_back(void* block) noexcept {
  const uint32_t c = class_word(block);
  if (c == kLarge) {
    char* base = static_cast<char*>(block) - kLargeHead;
    const Links l = links(base);
    if (l.prev != nullptr) {
      links(l.prev).next = l.next;
    } else {
      large_ = l.next;
    }
    if (l.next != nullptr) links(l.next).prev = l.prev;
    zx::free(base);
    return;
  }
  link_word(block) = free_[c];
  free_[c] = block;
}

void* storage_alloc(size_t size) {
  if (Arena* arena = open_arena) return arena->take(size);
  return ::operator new(size);
}

void storage_free(void* block) noexcept {
  if (block == nullptr) return;
  if (Arena* arena = open_arena) {
    arena->give_back(block);
  } else {
    ::operator delete(block);
  }
}

}  // namespace zx
