// Texts: the inline/heap boundary, growth (also from a view into the text
// itself), copies and moves owning separate bytes, relocation by memcpy,
// comparison with views, and the decimal form of numbers.
#include "text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "std_str.h"

namespace zx {
namespace {

std::string sample(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// Around the inline capacity, where the bytes move between object and heap.
constexpr size_t kSizes[] = {0, 1, Text::kInline - 1, Text::kInline, Text::kInline + 1, 100};

TEST(Text, HoldsEveryLengthAroundTheInlineBoundary) {
  for (size_t n : kSizes) {
    for (size_t m : kSizes) {
      SCOPED_TRACE(testing::Message() << n << " then " << m);
      const std::string a = sample(n), b = std::string(m, 'z');
      Text t(to_str(a));
      EXPECT_EQ(t.size(), n);
      EXPECT_EQ(t.empty(), n == 0);
      EXPECT_EQ(std_view(t), a);
      Text appended = t;
      appended.append(to_str(b));
      EXPECT_EQ(std_view(appended), a + b);
      Text assigned = t;
      assigned.assign(to_str(b));
      EXPECT_EQ(std_view(assigned), b);
      assigned = to_str(a);
      EXPECT_EQ(std_view(assigned), a);
      EXPECT_EQ(std_view(t), a);
    }
  }
}

TEST(Text, GrowsByteByByteAndFromItsOwnBytes) {
  Text t;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    char c = static_cast<char>('0' + i % 10);
    t += c;
    expected += c;
  }
  EXPECT_EQ(std_view(t), expected);

  // Appending a view into the text itself, across the boundary and on the
  // heap, where the block the view points into is replaced while copying.
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    Text s(to_str(sample(n)));
    std::string e = sample(n);
    s.append(s);
    e.append(e);
    EXPECT_EQ(std_view(s), e);
    s.append(s.substr(s.size() / 2));
    e.append(e.substr(e.size() / 2));
    EXPECT_EQ(std_view(s), e);
    s.assign(s.substr(n));
    e.assign(e.substr(n));
    EXPECT_EQ(std_view(s), e);
    s.insert(0, s.substr(0, 2));
    e.insert(0, e.substr(0, 2));
    EXPECT_EQ(std_view(s), e);
    s.reserve(1000);
    const char* kept = s.data();
    for (int i = 0; i < 20; ++i) s += 'q', e += 'q';
    EXPECT_EQ(s.data(), kept);
    EXPECT_EQ(std_view(s), e);
  }
}

TEST(Text, CopiesAndMovesOwnTheirBytes) {
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    const std::string a = sample(n);
    Text original(to_str(a));
    Text copy = original;
    copy += '!';
    EXPECT_EQ(std_view(original), a);
    EXPECT_EQ(std_view(copy), a + "!");

    Text moved = static_cast<Text&&>(copy);
    EXPECT_EQ(std_view(moved), a + "!");
    EXPECT_TRUE(copy.empty());
    copy += "reused";  // a moved-from Text is empty and usable
    EXPECT_EQ(std_view(copy), "reused");

    Text target("something long enough to live on the heap");
    target = static_cast<Text&&>(moved);  // releases what target held
    EXPECT_EQ(std_view(target), a + "!");
    EXPECT_TRUE(moved.empty());
    Text& same = target;
    target = static_cast<Text&&>(same);
    EXPECT_EQ(std_view(target), a + "!");
    target = same;
    EXPECT_EQ(std_view(target), a + "!");
  }
}

// Text that once was long keeps its heap block; its copies need not.
TEST(Text, CopiesOfShrunkTextOwnTheirBytes) {
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    Text shrunk(to_str(sample(100)));
    shrunk.assign(to_str(sample(n)));
    Text copy = shrunk;
    shrunk.clear();
    shrunk += "other";
    EXPECT_EQ(std_view(copy), sample(n));
    copy += '!';
    EXPECT_EQ(std_view(shrunk), "other");
  }
}

// What a container may do on growth: copy the bytes elsewhere and forget the
// old object without destroying it. No part of a Text points into itself.
TEST(Text, RelocatesByCopyingItsBytes) {
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    alignas(Text) unsigned char storage[sizeof(Text)];
    {
      Text t(to_str(sample(n)));
      std::memcpy(storage, static_cast<void*>(&t), sizeof t);
      new (&t) Text();  // the bytes are owned at `storage` now
      std::memset(static_cast<void*>(&t), 0x55, sizeof t);
      new (&t) Text();
    }
    Text* relocated = reinterpret_cast<Text*>(storage);
    EXPECT_EQ(std_view(*relocated), sample(n));
    const char* d = relocated->data();
    EXPECT_TRUE(n > Text::kInline || (d >= reinterpret_cast<char*>(storage) &&
                                      d < reinterpret_cast<char*>(storage + sizeof storage)));
    relocated->~Text();
  }
}

TEST(Text, ComparesWithViews) {
  const Text t("abc");
  EXPECT_TRUE(t == "abc");
  EXPECT_TRUE("abc" == t);
  EXPECT_TRUE(t == to_str(std::string("abc")));
  EXPECT_TRUE(t == Text("abc"));
  EXPECT_FALSE(t == "ab");
  EXPECT_FALSE(t == "abcd");
  EXPECT_FALSE(t == "abd");
  EXPECT_TRUE(t != "");
  EXPECT_TRUE(Text() == "");
  const Text nul(Str("a\0b", 3));
  EXPECT_EQ(nul.size(), 3u);
  EXPECT_FALSE(nul == "a");
  EXPECT_TRUE(nul == Str("a\0b", 3));
  EXPECT_EQ(std_view("_" + Text("x") + "y"), "_xy");
  EXPECT_TRUE(Text("ab") < "abc");
  EXPECT_TRUE(Text("abc") < Text("abd"));
  EXPECT_FALSE(t < "abc");
  EXPECT_FALSE(Text("b") < "abc");
  EXPECT_LT(Text("ab").compare("b"), 0);
  EXPECT_EQ(t.compare("abc"), 0);
  EXPECT_GT(t.compare("ab"), 0);
}

TEST(Text, DecimalMatchesToString) {
  const uint64_t values[] = {0, 7, 10, 99, 100, 4294967295u, 4294967296u, UINT64_MAX};
  for (uint64_t v : values) EXPECT_EQ(std_view(decimal(v)), std::to_string(v));
  EXPECT_EQ(std_view(decimal(UINT64_MAX)), "18446744073709551615");
}

TEST(Text, TooLongLeavesTheTextUnchanged) {
  Text t("kept");
  const std::string_view huge(t.data(), size_t{0x7fffffff});  // never read
  EXPECT_THROW(t.append(to_str(huge)), std::bad_alloc);
  EXPECT_THROW(t.assign(Str(t.data(), size_t{1} << 31)), std::bad_alloc);
  EXPECT_EQ(std_view(t), "kept");
}

}  // namespace
}  // namespace zx
