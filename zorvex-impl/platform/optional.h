// The engine's optional value, in place of std::optional, whose header and
// its layers of conditionally trivial bases were a large part of what every
// engine unit cost to compile. An Optional of a trivially copyable type is
// itself trivially copyable (so cursors and spans still travel in
// registers); any other keeps its value in a union and builds, assigns and
// destroys it by hand. Only what the engine uses is here.
#pragma once

#include <new>

#include "traits.h"

namespace zx {

struct Nullopt {
  explicit constexpr Nullopt(int) noexcept {}
};
inline constexpr Nullopt nullopt{0};

// Builds the value in `slot`; `has` is set only once it is built, so a
// constructor that throws leaves the optional empty.
template <class T, class... Args>
void optional_build(T& slot, bool& has, Args&&... args) {
  new (&slot) T(static_cast<Args&&>(args)...);
  has = true;
}

// The value's storage and the special members, which for a type that is
// not trivially copyable build, assign and destroy the value by hand.
template <class T, bool = is_trivially_copyable_v<T>>
struct OptionalStorage {
  union {
    char none;
    T value;
  };
  bool has = false;

  OptionalStorage() noexcept : none() {}
  OptionalStorage(const OptionalStorage& other) : none() {
    if (other.has) optional_build(value, has, other.value);
  }
  OptionalStorage(OptionalStorage&& other) noexcept(is_nothrow_move_constructible_v<T>) : none() {
    if (other.has) optional_build(value, has, static_cast<T&&>(other.value));
  }
  OptionalStorage& operator=(const OptionalStorage& other) {
    if (this == &other) return *this;
    if (!other.has) {
      reset();
    } else if (has) {
      value = other.value;
    } else {
      optional_build(value, has, other.value);
    }
    return *this;
  }
  OptionalStorage& operator=(OptionalStorage&& other) noexcept(
      is_nothrow_move_constructible_v<T>&& is_nothrow_move_assignable_v<T>) {
    if (this == &other) return *this;
    if (!other.has) {
      reset();
    } else if (has) {
      value = static_cast<T&&>(other.value);
    } else {
      optional_build(value, has, static_cast<T&&>(other.value));
    }
    return *this;
  }
  ~OptionalStorage() { reset(); }

  void reset() noexcept {
    if (has) {
      value.~T();
      has = false;
    }
  }
};

template <class T>
struct OptionalStorage<T, true> {
  union {
    char none;
    T value;
  };
  bool has = false;

  constexpr OptionalStorage() noexcept : none() {}
  void reset() noexcept { has = false; }
};

template <class T>
class Optional : private OptionalStorage<T> {
  using Storage = OptionalStorage<T>;

 public:
  constexpr Optional() noexcept = default;
  constexpr Optional(Nullopt) noexcept {}
  Optional(const T& from) { optional_build(this->value, this->has, from); }
  Optional(T&& from) { optional_build(this->value, this->has, static_cast<T&&>(from)); }

  Optional& operator=(Nullopt) noexcept {
    Storage::reset();
    return *this;
  }
  Optional& operator=(const T& from) { return assign(from); }
  Optional& operator=(T&& from) { return assign(static_cast<T&&>(from)); }

  template <class... Args>
  T& emplace(Args&&... args) {
    Storage::reset();
    optional_build(this->value, this->has, static_cast<Args&&>(args)...);
    return this->value;
  }
  void reset() noexcept { Storage::reset(); }

  bool has_value() const noexcept { return this->has; }
  explicit operator bool() const noexcept { return this->has; }

  // Only for an Optional that holds a value.
  T& operator*() & noexcept { return this->value; }
  const T& operator*() const& noexcept { return this->value; }
  T&& operator*() && noexcept { return static_cast<T&&>(this->value); }
  T* operator->() noexcept { return &this->value; }
  const T* operator->() const noexcept { return &this->value; }

  T value_or(const T& fallback) const { return this->has ? this->value : fallback; }

  friend bool operator==(const Optional& a, Nullopt) noexcept { return !a.has; }
  friend bool operator==(const Optional& a, const T& b) { return a.has && a.value == b; }

 private:
  template <class U>
  Optional& assign(U&& from) {
    if (this->has) {
      this->value = static_cast<U&&>(from);
    } else {
      optional_build(this->value, this->has, static_cast<U&&>(from));
    }
    return *this;
  }
};

}  // namespace zx
