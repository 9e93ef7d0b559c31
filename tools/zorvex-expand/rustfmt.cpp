// rustfmt is told to end lines with LF: for input without a line break (the
// derive's output is one line) it otherwise picks the platform's ending, CR LF
// on Windows.
#include "rustfmt.h"

#include "subprocess.h"

namespace zx {

std::optional<std::string> rustfmt(std::string_view source, std::string_view edition) {
  return run_captured(
      {"rustfmt", "--edition", std::string(edition), "--config", "newline_style=Unix"}, source);
}

}  // namespace zx
