// Running a child without a shell: what it is given must reach it unchanged
// on every platform, its arguments (Windows joins them into one command line
// that the child splits again) and the bytes of its input and output.
#include "subprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zx {
namespace {

// The child is found on the PATH, so the PATH is its directory alone.
void use_child_path() {
#ifdef _WIN32
  _putenv_s("PATH", ZORVEX_ECHO_CHILD_DIR);
#else
  setenv("PATH", ZORVEX_ECHO_CHILD_DIR, 1);
#endif
}

const char* const CHILD = "zorvex_echo_child";

TEST(Subprocess, ArgumentsArriveAsGiven) {
  use_child_path();
  const char* const cases[] = {
      "plain",          "two words",        "",
      "tab\there",      "a\"quote\"",       "end\\",
      "end \\",         "\\\\\"x\\",        "C:\\dir\\file.rs",
      "--edition=2021", "\xc3\xbc" /* ü */,
  };
  for (const char* arg : cases) {
    SCOPED_TRACE(arg);
    auto out = run_captured({CHILD, arg, "next"}, "");
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, std::string(arg) + "\nnext\n--\n");
  }
}

TEST(Subprocess, InputAndOutputAreBytes) {
  use_child_path();
  // Line ends of both kinds, a NUL and a Ctrl-Z (the end of a text-mode
  // stream on Windows), then more than a pipe holds.
  std::string input(
      "a\nb\r\nc\0d\x1a"
      "e\r",
      11);
  input += std::string(1 << 20, 'x');
  auto out = run_captured({CHILD}, input);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "--\n" + input);
}

TEST(Subprocess, NothingWhenTheChildFailsOrIsMissing) {
  use_child_path();
  EXPECT_FALSE(run_captured({CHILD, "--fail"}, "input").has_value());
  EXPECT_FALSE(run_captured({"zorvex_no_such_program"}, "").has_value());
}

}  // namespace
}  // namespace zx
