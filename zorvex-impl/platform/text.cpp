#include "text.h"

#include "arena.h"
#include "libc.h"
#include "unwind.h"

namespace zx {
namespace {

// Longer texts are refused: every size fits in 32 bits, and doubling a
// capacity cannot overflow even where size_t has 32.
constexpr size_t kMaxSize = 0x7fffffff;

// A heap block for at least `need` bytes, at least double `old_cap` so that
// appending byte by byte stays linear; its size goes to *cap.
char* allocate(size_t need, size_t old_cap, uint32_t* cap) {
  if (need > kMaxSize) throw_bad_alloc();
  size_t grown = old_cap * 2;
  size_t size = grown > need && grown <= kMaxSize ? grown : need;
  char* heap = static_cast<char*>(storage_alloc(size));
  *cap = static_cast<uint32_t>(size);
  return heap;
}

}  // namespace

void Text::free_heap(char* heap) noexcept {
  storage_free(heap);
}

Text::Text(Str text) : size_(0), cap_(0), u_{} {
  if (text.size() > kInline) u_.heap = allocate(text.size(), 0, &cap_);
  if (!text.empty()) zx::memcpy(data(), text.data(), text.size());
  size_ = static_cast<uint32_t>(text.size());
}

// Called with size_ and the union copied from `other`: should allocating
// throw, cap_ is still 0 and the half-built Text owns nothing.
void Text::copy_heap(const Text& other) {
  if (size_ > kInline) u_.heap = allocate(size_, 0, &cap_);
  zx::memcpy(data(), other.u_.heap, size_);
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    if (cap_ != 0) free_heap(u_.heap);
    size_ = other.size_;
    cap_ = other.cap_;
    u_ = other.u_;
    other.forget();
  }
  return *this;
}

Text& Text::assign(Str text) {
  if (text.size() > capacity()) {
    uint32_t cap = 0;
    char* heap = allocate(text.size(), 0, &cap);
    zx::memcpy(heap, text.data(), text.size());
    if (cap_ != 0) free_heap(u_.heap);
    u_.heap = heap;
    cap_ = cap;
  } else if (!text.empty()) {
    zx::memmove(data(), text.data(), text.size());
  }
  size_ = static_cast<uint32_t>(text.size());
  return *this;
}

Text& Text::append(Str text) {
  if (text.empty()) return *this;
  if (text.size() > kMaxSize - size_) throw_bad_alloc();
  size_t need = size_ + text.size();
  if (need > capacity()) {
    // Filled before the old block goes: `text` may lie in it.
    uint32_t cap = 0;
    char* heap = allocate(need, capacity(), &cap);
    zx::memcpy(heap, data(), size_);
    zx::memcpy(heap + size_, text.data(), text.size());
    if (cap_ != 0) free_heap(u_.heap);
    u_.heap = heap;
    cap_ = cap;
  } else {
    zx::memcpy(data() + size_, text.data(), text.size());
  }
  size_ = static_cast<uint32_t>(need);
  return *this;
}

void Text::reserve(size_t n) {
  if (n > capacity()) grow(n);
}

void Text::grow(size_t need) {
  uint32_t cap = 0;
  char* heap = allocate(need, capacity(), &cap);
  if (size_ != 0) zx::memcpy(heap, data(), size_);
  if (cap_ != 0) free_heap(u_.heap);
  u_.heap = heap;
  cap_ = cap;
}

Text& Text::insert(size_t pos, Str text) {
  Text out;
  out.reserve(size_ + text.size());
  out.append(substr(0, pos));
  out.append(text);
  out.append(substr(pos));
  return *this = static_cast<Text&&>(out);
}

Text decimal(uint64_t value) {
  char digits[20];
  size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return Text(Str(digits + at, sizeof digits - at));
}

}  // namespace zx
