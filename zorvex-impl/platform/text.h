// The engine's owning byte string, in place of std::string, whose header
// alone was most of the time the compiler spent on the engine's headers.
//
// A Text holds no pointer into itself: up to kInline bytes live in the
// object, longer text on the heap, and which one is told by `cap_` (0 for
// inline), not by where a pointer points. Moving a Text is therefore a plain
// copy of its bytes, with the old one left empty, and a container may move
// Texts, or records holding them, with memcpy. Contents are bytes, not
// NUL-terminated. What allocates lives in text.cpp; out of memory, or past
// 2 GiB, it throws std::bad_alloc and leaves the Text unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "str.h"

namespace zx {

class Text {
 public:
  static constexpr size_t kInline = 16;
  static constexpr size_t npos = Str::npos;

  Text() noexcept : size_(0), cap_(0), u_{} {}
  Text(Str text);
  Text(const char* text) : Text(Str(text)) {}
  // Short text is copied with the object; only heap text is copied out of line.
  Text(const Text& other) : size_(other.size_), cap_(0), u_(other.u_) {
    if (other.cap_ != 0) copy_heap(other);
  }
  Text(Text&& other) noexcept : size_(other.size_), cap_(other.cap_), u_(other.u_) {
    other.forget();
  }
  Text& operator=(const Text& other) { return assign(other.view()); }
  Text& operator=(Text&& other) noexcept;
  Text& operator=(Str text) { return assign(text); }
  Text& operator=(const char* text) { return assign(text); }
  ~Text() {
    if (cap_ != 0) free_heap(u_.heap);
  }

  const char* data() const noexcept { return cap_ != 0 ? u_.heap : u_.bytes; }
  char* data() noexcept { return cap_ != 0 ? u_.heap : u_.bytes; }
  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  char operator[](size_t i) const noexcept { return data()[i]; }
  char& operator[](size_t i) noexcept { return data()[i]; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size_; }
  Str view() const noexcept { return Str(data(), size_); }
  operator Str() const noexcept { return view(); }
  Str substr(size_t pos, size_t n = npos) const { return view().substr(pos, n); }
  size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
  int compare(Str other) const noexcept { return view().compare(other); }

  // `text` may point into this Text itself.
  Text& assign(Str text);
  Text& append(Str text);
  // Inline: the printer appends most of its output a byte at a time.
  Text& append(char c) {
    if (size_ == capacity()) grow(size_ + 1);
    data()[size_++] = c;
    return *this;
  }
  Text& insert(size_t pos, Str text);
  Text& operator+=(Str text) { return append(text); }
  Text& operator+=(char c) { return append(c); }
  void push_back(char c) { append(c); }
  // Room for `n` bytes in all, so that appending up to there does not allocate.
  void reserve(size_t n);
  void clear() noexcept { size_ = 0; }

  friend Text operator+(Text a, Str b) {
    a.append(b);
    return a;
  }
  // An exact match for each right-hand side: with the view alone, clang
  // calls Text == Text ambiguous between the written and reversed forms.
  friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const Text& a, Str b) noexcept { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator<(const Text& a, Str b) noexcept { return a.view() < b; }

 private:
  void forget() noexcept { size_ = cap_ = 0; }
  size_t capacity() const noexcept { return cap_ != 0 ? cap_ : kInline; }
  static void free_heap(char* heap) noexcept;
  void copy_heap(const Text& other);
  // Room for `need` bytes, at least double the capacity, the contents kept.
  void grow(size_t need);

  uint32_t size_;
  uint32_t cap_;  // heap capacity; 0 while the bytes are inline
  union {
    char* heap;
    char bytes[kInline];
  } u_;
};

// The decimal form of a number, as std::to_string writes it.
Text decimal(uint64_t value);

}  // namespace zx
