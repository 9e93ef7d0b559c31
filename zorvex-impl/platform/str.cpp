/*
 * Linear scans over a borrowed byte view, forward or backward, that return the index of the first
 * match met, or npos.
 */
#include "str.h"

namespace zx {
namespace {

bool is_one_of(char c, Str chars) noexcept {
  return chars.find(c) != Str::npos;
}

}  // namespace

size_t Str::rfind(char c, size_t pos) const noexcept {
  if (size_ == 0) return npos;
  // The default npos clamps to the last byte: size 5 starts at 4.
  size_t i = pos < size_ - 1 ? pos : size_ - 1;
  for (;; --i) {
    if (data_[i] == c) return i;
    if (i == 0) return npos;
  }
}

size_t Str::find_first_of(Str chars, size_t pos) const noexcept {
  for (size_t i = pos; i < size_; ++i) {
    if (is_one_of(data_[i], chars)) return i;
  }
  return npos;
}

size_t Str::find_last_of(Str chars, size_t pos) const noexcept {
  if (size_ == 0) return npos;
  size_t i = pos < size_ - 1 ? pos : size_ - 1;
  for (;; --i) {
    if (is_one_of(data_[i], chars)) return i;
    // Tested before the decrement, since an unsigned index would wrap below zero.
    if (i == 0) return npos;
  }
}

}  // namespace zx
