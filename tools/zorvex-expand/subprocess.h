// Running another program and the standard streams, the one place where the
// tool meets the operating system. No shell is involved: the arguments reach
// the child as the list given, and every stream carries bytes unchanged, so
// the tool writes the same bytes on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zx {

// Runs the program `argv[0]`, looked up on the PATH (on Windows, as
// `argv[0].exe`), with `input` as its standard input and its standard error
// discarded. Its standard output if it ran and exited with status 0.
std::optional<std::string> run_captured(const std::vector<std::string>& argv,
                                        std::string_view input);

// Puts the standard streams in binary mode where the C runtime has a text
// mode (Windows), so that "\n" is written as one byte, not as CR LF.
void binary_stdio();

}  // namespace zx
