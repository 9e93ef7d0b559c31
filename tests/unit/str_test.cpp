// Views: ordering and searching exactly as std::string_view orders and
// searches, on bytes above 0x7f, prefixes, empty needles and positions at or
// past the end, where a hand-written loop most easily goes wrong.
#include "str.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zx {
namespace {

Str str_of(std::string_view s) {
  return Str(s.data(), s.size());
}

int sign(int x) {
  return (x > 0) - (x < 0);
}

// Embedded NULs and high bytes: the order must be by unsigned byte, then length.
const std::string_view kWords[] = {
    std::string_view(),
    std::string_view("", 1),
    std::string_view("\0a", 2),
    "a",
    "ab",
    "abc",
    "abd",
    "b",
    "\x7f",
    "\x80",
    "\x80\x80",
    "\xff",
    "\xff\x01",
    "a\xff",
    "a\x80z",
    std::string_view("a\0", 2),
};

TEST(Str, OrdersAsStringView) {
  for (std::string_view a : kWords) {
    for (std::string_view b : kWords) {
      SCOPED_TRACE(testing::Message()
                   << testing::PrintToString(a) << " vs " << testing::PrintToString(b));
      Str x = str_of(a), y = str_of(b);
      EXPECT_EQ(sign(x.compare(y)), sign(a.compare(b)));
      EXPECT_EQ(x == y, a == b);
      EXPECT_EQ(x != y, a != b);
      EXPECT_EQ(x < y, a < b);
      EXPECT_EQ(y < x, b < a);
      EXPECT_EQ(x.starts_with(y), a.starts_with(b));
    }
  }
}

TEST(Str, SearchesAsStringView) {
  const std::string_view haystacks[] = {"", "a", "abcabc", "\"x'\"#", "\x80\xff\x80"};
  const char needles[] = {'a', 'c', '"', '\x80', 'z'};
  const std::string_view sets[] = {"", "c", "ba", "\"'", "\xff", "xyz"};
  for (std::string_view h : haystacks) {
    Str s = str_of(h);
    // Every position from the start to past the end, and npos.
    for (size_t pos = 0; pos <= h.size() + 2; ++pos) {
      for (size_t p : {pos, Str::npos}) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(h) << " from " << p);
        for (char c : needles) {
          EXPECT_EQ(s.find(c, p), h.find(c, p));
          EXPECT_EQ(s.rfind(c, p), h.rfind(c, p));
        }
        for (std::string_view set : sets) {
          EXPECT_EQ(s.find_first_of(str_of(set), p), h.find_first_of(set, p));
          EXPECT_EQ(s.find_last_of(str_of(set), p), h.find_last_of(set, p));
        }
      }
    }
  }
  EXPECT_EQ(Str("abc").find('c'), 2u);
  EXPECT_EQ(Str("abc").rfind('a'), 0u);
  EXPECT_EQ(Str().find_last_of("a"), Str::npos);
}

TEST(Str, SubstrAndRemovePrefixStayInside) {
  const std::string_view h = "abcdef";
  Str s = str_of(h);
  for (size_t pos = 0; pos <= h.size(); ++pos) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{3}, h.size(), Str::npos}) {
      Str sub = s.substr(pos, n);
      std::string_view want = h.substr(pos, n);
      EXPECT_EQ(std::string_view(sub.data(), sub.size()), want) << pos << " " << n;
      EXPECT_EQ(sub.data(), h.data() + pos);
    }
  }
  EXPECT_TRUE(s.substr(h.size()).empty());
  Str rest = s;
  rest.remove_prefix(2);
  EXPECT_EQ(rest, "cdef");
  rest.remove_prefix(rest.size());
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(rest.data(), h.data() + h.size());
}

// Constant tables of words are built at compile time.
constexpr Str kTable[] = {"", "word", "two\x80"};
static_assert(kTable[0].empty() && kTable[1].size() == 4 && kTable[2].size() == 4);
static_assert(kTable[1].substr(1, 2).size() == 2 && kTable[1][3] == 'd');

}  // namespace
}  // namespace zx
