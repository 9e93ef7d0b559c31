// Results: the first error travels up through ZX_TRY and ZX_CHECK unchanged
// while values come through intact, and copies and assignments between a
// value and an error own what they hold (the sanitizer build checks the
// releases).
#include "result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zx {
namespace {

Result<std::string> word(int n) {
  if (n < 0) return error_spanned(Span::base(1), Span::base(2), "negative");
  if (n == 0) return error_at(Span::base(3), Text("zero"));
  return std::string(static_cast<size_t>(n), 'x');
}

Status check(int n) {
  if (n > 3) return error_at(Span::base(4), "too long");
  return success();
}

Result<std::string> twice(int n) {
  ZX_TRY(std::string w, word(n));
  ZX_CHECK(check(n));
  return w + w;
}

Result<size_t> outer(int n) {
  ZX_TRY(std::string w, twice(n));
  return w.size();
}

TEST(Result, TheFirstErrorTravelsUpUnchanged) {
  struct Case {
    int n;
    size_t value;  // when ok
    const char* text;
    Span start;
    Span end;
  };
  const Case cases[] = {
      {2, 4, nullptr, {}, {}},
      {-1, 0, "negative", Span::base(1), Span::base(2)},
      {0, 0, "zero", Span::base(3), Span::base(3)},
      {4, 0, "too long", Span::base(4), Span::base(4)},
  };
  for (const Case& c : cases) {
    Result<size_t> r = outer(c.n);
    if (c.text == nullptr) {
      ASSERT_TRUE(r.ok()) << c.n;
      EXPECT_EQ(r.value(), c.value);
      continue;
    }
    ASSERT_FALSE(r) << c.n;
    ASSERT_EQ(r.error().messages.size(), 1u) << c.n;
    const ErrorMessage& m = r.error().messages[0];
    EXPECT_EQ(m.text, c.text) << c.n;
    EXPECT_EQ(m.start, c.start) << c.n;
    EXPECT_EQ(m.end, c.end) << c.n;
  }
}

TEST(Result, CopiesAndAssignmentsOwnWhatTheyHold) {
  Result<std::string> failed = word(0);
  Result<std::string> copy = failed;
  failed = word(5);  // error replaced by a value
  ASSERT_TRUE(failed.ok());
  EXPECT_EQ(failed.value(), "xxxxx");
  ASSERT_FALSE(copy.ok());
  EXPECT_EQ(copy.error().messages[0].text, "zero");

  copy = failed;      // error replaced by a copied value
  failed = word(-1);  // value replaced by an error
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(copy.value(), "xxxxx");
  EXPECT_EQ(failed.error().messages[0].text, "negative");

  Result<std::string> moved = std::move(failed);
  EXPECT_EQ(moved.error().messages[0].text, "negative");
  EXPECT_EQ(std::move(moved).take_error().messages[0].text, "negative");
}

TEST(Result, MoveOnlyValuesAreTakenOut) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  Result<std::unique_ptr<int>> moved = std::move(r);
  std::unique_ptr<int> p = std::move(moved).take_value();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, 7);
}

}  // namespace
}  // namespace zx
