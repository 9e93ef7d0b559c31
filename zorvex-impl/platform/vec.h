// The engine's growable array. std::vector instantiates its growth,
// relocation and iterator machinery once per element type, and that was
// a large share of the functions the compiler emitted for the engine (see
// bench/log.md). Here growth and release are compiled once, in vec.cpp, for
// every element type: storage is untyped bytes, and moving elements into new
// storage is a memcpy or, for a type that is not trivially copyable, one
// small function per type. What is left in a Vec<T> is constructing, copying
// and destroying T in place.
//
// Iterators are plain pointers. The value handed to push_back or
// emplace_back, and the range handed to append, must not lie in the vector's
// own storage once it may grow, except for push_back of a copy (const T&),
// which copies first.
#pragma once

#include <cstddef>
#include <new>

#include "move.h"
#include "traits.h"

namespace zx {

// Moves `n` elements from `src` into uninitialized `dst`, destroying them at `src`.
using VecRelocate = void (*)(void* dst, void* src, size_t n) noexcept;

// Storage for at least `need` (> *cap) elements, at least double the old
// capacity: the `size` elements at `data` are relocated into it (memcpy when
// `relocate` is null), the old storage released and *cap updated. Throws
// std::bad_alloc with nothing changed.
void* vec_grow(void* data, size_t size, size_t* cap, size_t elem_size, size_t need,
               VecRelocate relocate);
void vec_free(void* data) noexcept;
void vec_copy_bytes(void* dst, const void* src, size_t bytes) noexcept;
void vec_zero_bytes(void* dst, size_t bytes) noexcept;

template <class T>
void vec_relocate(void* dst, void* src, size_t n) noexcept {
  static_assert(is_nothrow_move_constructible_v<T>, "growth must not throw half-way");
  T* d = static_cast<T*>(dst);
  T* s = static_cast<T*>(src);
  for (size_t i = 0; i < n; ++i) {
    new (d + i) T(zx::move(s[i]));
    s[i].~T();
  }
}

// Whether a T moves to new storage as its bytes, leaving nothing to destroy
// where it was: true of a trivially copyable type, and of a type that says so
// by specializing this (one that holds no pointer into itself).
template <class T>
struct VecBytewise : BoolConstant<is_trivially_copyable_v<T>> {};

// The relocation a Vec<T> grows with: none to instantiate for a type that
// moves as bytes.
template <class T, bool = VecBytewise<T>::value>
struct VecMove {
  static constexpr VecRelocate relocate = &vec_relocate<T>;
};
template <class T>
struct VecMove<T, true> {
  static constexpr VecRelocate relocate = nullptr;
};

template <class T>
class Vec {
 public:
  Vec() noexcept = default;
  // The constructors below delegate to the default one, so that should a
  // copy throw half-way the destructor releases what was built.
  Vec(size_t n, const T& value) : Vec() {
    reserve(n);
    while (size_ < n) push_back(value);
  }
  Vec(const Vec& other) : Vec() { append(other.data_, other.data_ + other.size_); }
  Vec(Vec&& other) noexcept : data_(other.data_), size_(other.size_), cap_(other.cap_) {
    other.data_ = nullptr;
    other.size_ = other.cap_ = 0;
  }
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      clear();
      append(other.data_, other.data_ + other.size_);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      destroy(data_, size_);
      vec_free(data_);
      data_ = other.data_;
      size_ = other.size_;
      cap_ = other.cap_;
      other.data_ = nullptr;
      other.size_ = other.cap_ = 0;
    }
    return *this;
  }
  // Most vectors die empty, never having had storage: no call for them.
  ~Vec() {
    if (data_ == nullptr) return;
    destroy(data_, size_);
    vec_free(data_);
  }

  size_t size() const noexcept { return size_; }
  size_t capacity() const noexcept { return cap_; }
  bool empty() const noexcept { return size_ == 0; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  T& operator[](size_t i) noexcept { return data_[i]; }
  const T& operator[](size_t i) const noexcept { return data_[i]; }
  T& front() noexcept { return data_[0]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }

  void reserve(size_t n) {
    if (n > cap_) grow(n);
  }
  void push_back(const T& value) {
    if (size_ == cap_) return push_back(T(value));
    new (data_ + size_) T(value);
    ++size_;
  }
  void push_back(T&& value) {
    if (size_ == cap_) grow(size_ + 1);
    new (data_ + size_) T(zx::move(value));
    ++size_;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == cap_) grow(size_ + 1);
    T* added = new (data_ + size_) T(zx::forward<Args>(args)...);
    ++size_;
    return *added;
  }
  void pop_back() noexcept { data_[--size_].~T(); }
  void clear() noexcept {
    destroy(data_, size_);
    size_ = 0;
  }
  // Shrinking destroys the tail; growing value-initializes (zeroes scalars).
  void resize(size_t n) {
    static_assert(is_nothrow_default_constructible_v<T>);
    if (n <= size_) {
      destroy(data_ + n, size_ - n);
    } else {
      reserve(n);
      // Value-initializing such a T zeroes it: byte buffers are sized
      // ahead by the kilobyte.
      if constexpr (is_trivially_default_constructible_v<T>) {
        vec_zero_bytes(data_ + size_, (n - size_) * sizeof(T));
      } else {
        for (T* p = data_ + size_; p != data_ + n; ++p) new (p) T();
      }
    }
    size_ = n;
  }
  // Moves every element of `other` onto the end, leaving `other` empty, for
  // a type that moves as bytes.
  void take(Vec&& other) {
    static_assert(VecBytewise<T>::value);
    if (size_ == 0 && other.cap_ >= cap_) {
      *this = static_cast<Vec&&>(other);
      return;
    }
    reserve(size_ + other.size_);
    vec_copy_bytes(data_ + size_, other.data_, other.size_ * sizeof(T));
    size_ += other.size_;
    other.size_ = 0;
  }
  // Makes room for `n` more elements at the end and returns the first of
  // them, unset: for plain bytes written through the pointer at once, where
  // a copy of a few would otherwise be a call.
  T* extend(size_t n) {
    static_assert(is_trivially_copyable_v<T>);
    reserve(size_ + n);
    T* p = data_ + size_;
    size_ += n;
    return p;
  }
  // Copies [first, last) onto the end.
  void append(const T* first, const T* last) {
    reserve(size_ + size_t(last - first));
    if constexpr (is_trivially_copyable_v<T>) {
      vec_copy_bytes(data_ + size_, first, size_t(last - first) * sizeof(T));
      size_ += size_t(last - first);
    } else {
      for (; first != last; ++first) {
        new (data_ + size_) T(*first);
        ++size_;
      }
    }
  }

 private:
  void grow(size_t need) {
    data_ = static_cast<T*>(vec_grow(data_, size_, &cap_, sizeof(T), need, VecMove<T>::relocate));
  }
  static void destroy(T* p, size_t n) noexcept {
    if constexpr (!is_trivially_destructible_v<T>) {
      for (size_t i = 0; i < n; ++i) p[i].~T();
    }
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t cap_ = 0;
};

}  // namespace zx
