// Running a child without a shell: what it is given must reach it unchanged
// on every platform, its arguments (Windows joins them into one command line
// that the child splits again) and the bytes of its input and output.
#include "subprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zx {
namespace {

// The command that runs the child with `args`: its name, found on the PATH
// (its directory alone), or an emulator's words and the child's path, as
// ZORVEX_ECHO_CHILD lists them, separated by `|`.
std::vector<std::string> child(std::vector<std::string> args) {
#ifdef _WIN32
  _putenv_s("PATH", ZORVEX_ECHO_CHILD_DIR);
#else
  setenv("PATH", ZORVEX_ECHO_CHILD_DIR, 1);
#endif
  std::vector<std::string> argv;
  std::string_view words = ZORVEX_ECHO_CHILD;
  size_t bar = 0;
  while ((bar = words.find('|')) != std::string_view::npos) {
    argv.emplace_back(words.substr(0, bar));
    words.remove_prefix(bar + 1);
  }
  argv.emplace_back(words);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

TEST(Subprocess, ArgumentsArriveAsGiven) {
  const char* const cases[] = {
      "plain",          "two words",        "",
      "tab\there",      "a\"quote\"",       "end\\",
      "end \\",         "\\\\\"x\\",        "C:\\dir\\file.rs",
      "--edition=2021", "\xc3\xbc" /* ü */,
  };
  for (const char* arg : cases) {
    SCOPED_TRACE(arg);
    auto out = run_captured(child({arg, "next"}), "");
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, std::string(arg) + "\nnext\n--\n");
  }
}

TEST(Subprocess, InputAndOutputAreBytes) {
  // Line ends of both kinds, a NUL and a Ctrl-Z (the end of a text-mode
  // stream on Windows), then more than a pipe holds.
  std::string input(
      "a\nb\r\nc\0d\x1a"
      "e\r",
      11);
  input += std::string(1 << 20, 'x');
  auto out = run_captured(child({}), input);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "--\n" + input);
}

TEST(Subprocess, NothingWhenTheChildFailsOrIsMissing) {
  EXPECT_FALSE(run_captured(child({"--fail"}), "input").has_value());
  EXPECT_FALSE(run_captured({"zorvex_no_such_program"}, "").has_value());
}

}  // namespace
}  // namespace zx
