// The engine's view of bytes, in place of std::string_view, whose header
// (char_traits, hashing, stream declarations, ranges) was the largest fixed
// cost of every engine unit once std::string and std::vector were gone.
//
// A Str borrows: it is a pointer and a length, never NUL-terminated, and it
// holds only what the engine calls. Positions past the end are clamped, not
// thrown on; order is that of std::string_view (bytes compared as unsigned,
// then length).
#pragma once

#include <cstddef>

#include "libc.h"

namespace zx {

class Str {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  constexpr Str() noexcept : data_(nullptr), size_(0) {}
  constexpr Str(const char* data, size_t size) noexcept : data_(data), size_(size) {}
  // Folded at compile time for a literal, so constant tables of words stay constant.
  constexpr Str(const char* text) noexcept : data_(text), size_(zx::strlen(text)) {}

  constexpr const char* data() const noexcept { return data_; }
  constexpr size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr char operator[](size_t i) const noexcept { return data_[i]; }
  constexpr char front() const noexcept { return data_[0]; }
  constexpr char back() const noexcept { return data_[size_ - 1]; }
  constexpr const char* begin() const noexcept { return data_; }
  constexpr const char* end() const noexcept { return data_ + size_; }

  // At most `n` bytes from `pos`; empty from a `pos` past the end.
  constexpr Str substr(size_t pos, size_t n = npos) const noexcept {
    if (pos > size_) pos = size_;
    if (n > size_ - pos) n = size_ - pos;
    return Str(data_ + pos, n);
  }
  constexpr void remove_prefix(size_t n) noexcept {
    data_ += n;
    size_ -= n;
  }
  bool starts_with(Str prefix) const noexcept {
    return size_ >= prefix.size_ && Str(data_, prefix.size_) == prefix;
  }

  size_t find(char c, size_t pos = 0) const noexcept {
    if (pos >= size_) return npos;
    const void* at = zx::memchr(data_ + pos, c, size_ - pos);
    return at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - data_) : npos;
  }
  size_t rfind(char c, size_t pos = npos) const noexcept;
  size_t find_first_of(Str chars, size_t pos = 0) const noexcept;
  size_t find_last_of(Str chars, size_t pos = npos) const noexcept;

  // Negative, zero or positive as this sorts before, with or after `other`.
  int compare(Str other) const noexcept {
    size_t n = size_ < other.size_ ? size_ : other.size_;
    int order = n != 0 ? zx::memcmp(data_, other.data_, n) : 0;
    if (order != 0) return order;
    return size_ < other.size_ ? -1 : size_ > other.size_ ? 1 : 0;
  }
  friend bool operator==(Str a, Str b) noexcept {
    return a.size_ == b.size_ && (a.size_ == 0 || zx::memcmp(a.data_, b.data_, a.size_) == 0);
  }
  friend bool operator<(Str a, Str b) noexcept { return a.compare(b) < 0; }

 private:
  const char* data_;
  size_t size_;
};

}  // namespace zx
