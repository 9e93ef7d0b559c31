// The tools and tests keep their own data in std::string and
// std::string_view; the engine takes and hands back zx::Str. These convert at
// that boundary, in both directions, without copying.
#pragma once

#include <string_view>

#include "str.h"

namespace zx {

inline Str to_str(std::string_view s) noexcept {
  return Str(s.data(), s.size());
}
inline std::string_view std_view(Str s) noexcept {
  return std::string_view(s.data(), s.size());
}

}  // namespace zx
