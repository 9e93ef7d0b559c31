// Formatting generated code for reading, with the rustfmt on the PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zx {

// `source` as `rustfmt --edition EDITION` prints it, with LF line ends on
// every platform; nothing when rustfmt is not on the PATH or does not
// succeed.
std::optional<std::string> rustfmt(std::string_view source, std::string_view edition);

}  // namespace zx
