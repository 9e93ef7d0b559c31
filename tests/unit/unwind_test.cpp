// The engine is compiled without exception handling; an allocation failure
// deep inside it must still come out of run_guarded as a report, and a body
// that does not fail must run to the end.
#include "unwind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support.h"
#include "text.h"
#include "token.h"
#include "vec.h"

namespace {

using zx::Str;
using zx::Text;

// Past the 2 GiB limit: refused inside text.cpp before anything is read.
void append_too_much(void* context) {
  auto* text = static_cast<Text*>(context);
  text->append(Str(text->data(), size_t{1} << 31));
}

// More tokens than memory can hold: refused inside vec.cpp.
void reserve_too_much(void* context) {
  static_cast<zx::Vec<zx::Token>*>(context)->reserve(SIZE_MAX / sizeof(zx::Token));
}

void append_a_little(void* context) {
  static_cast<Text*>(context)->append("ab");
}

TEST(RunGuarded, ReportsAllocationFailuresThrownInsideTheEngine) {
  Text text("kept");
  const char* what = nullptr;
  EXPECT_FALSE(zx::run_guarded(append_too_much, &text, &what));
  EXPECT_STREQ(what, "out of memory");
  EXPECT_EQ(std_view(text), "kept");

  zx::Vec<zx::Token> tokens;
  what = nullptr;
  EXPECT_FALSE(zx::run_guarded(reserve_too_much, &tokens, &what));
  EXPECT_STREQ(what, "out of memory");
  EXPECT_TRUE(tokens.empty());
  // Without a place to report to, the failure is still caught.
  EXPECT_FALSE(zx::run_guarded(reserve_too_much, &tokens, nullptr));
}

TEST(RunGuarded, RunsABodyThatDoesNotFail) {
  Text text("x");
  const char* what = "untouched";
  EXPECT_TRUE(zx::run_guarded(append_a_little, &text, &what));
  EXPECT_STREQ(what, "untouched");
  EXPECT_EQ(std_view(text), "xab");
}

}  // namespace
