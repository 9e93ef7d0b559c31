// Vec: elements survive growth (strings included, which libstdc++ cannot
// memcpy), copies are independent, every element built is destroyed exactly
// once, and a copy that throws half-way or an impossible size leaves nothing
// behind (the sanitizer and valgrind runs check the releases).
#include "vec.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace zx {
namespace {

// Long enough to live on the heap; the short ones stay in the string itself,
// where a bytewise move would leave them pointing at the old storage.
std::string word(size_t i) {
  return (i % 2 ? "w" : "a word long enough to be allocated, number ") + std::to_string(i);
}

std::string joined(const Vec<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + ",";
  return out;
}

TEST(Vec, StringsSurviveGrowth) {
  Vec<std::string> v;
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.begin(), v.end());
  size_t reallocations = 0;
  const std::string* last = v.data();
  for (size_t i = 0; i < 100; ++i) {
    if (i % 3 == 0) {
      v.push_back(word(i));
    } else if (i % 3 == 1) {
      const std::string w = word(i);
      v.push_back(w);
    } else {
      const std::string* added = &v.emplace_back(word(i));
      EXPECT_EQ(added, &v.back());
    }
    if (v.data() != last) ++reallocations;
    last = v.data();
    ASSERT_LE(v.size(), v.capacity());
  }
  EXPECT_GE(reallocations, 5u);
  ASSERT_EQ(v.size(), 100u);
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(v[i], word(i)) << i;
  EXPECT_EQ(v.front(), word(0));
  EXPECT_EQ(v.end() - v.begin(), 100);

  // A copy of its own element, pushed when full, is copied before the move.
  while (v.size() < v.capacity()) v.push_back("x");
  const size_t full = v.size();
  v.push_back(v[0]);
  ASSERT_EQ(v.size(), full + 1);
  EXPECT_EQ(v.back(), word(0));
  EXPECT_EQ(v[0], word(0));

  v.pop_back();
  EXPECT_EQ(v.back(), "x");
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_GE(v.capacity(), full);
}

TEST(Vec, CopiesAndMovesAreIndependent) {
  Vec<std::string> a;
  for (size_t i = 0; i < 5; ++i) a.push_back(word(i));
  const std::string five = joined(a);

  Vec<std::string> copy(a);
  a[0] = "changed";
  a.push_back("more");
  EXPECT_EQ(joined(copy), five);

  Vec<std::string> assigned;
  assigned.push_back("old");
  assigned = copy;
  copy[1] = "changed";
  EXPECT_EQ(joined(assigned), five);
  const Vec<std::string>& itself = assigned;
  assigned = itself;
  EXPECT_EQ(joined(assigned), five);

  const std::string* storage = assigned.data();
  Vec<std::string> moved(std::move(assigned));
  EXPECT_EQ(moved.data(), storage);
  EXPECT_EQ(joined(moved), five);
  EXPECT_TRUE(assigned.empty());
  EXPECT_EQ(assigned.capacity(), 0u);
  assigned.push_back("again");  // a moved-from vector is usable
  EXPECT_EQ(joined(assigned), "again,");

  Vec<std::string> target;
  target.push_back("dropped");
  target = std::move(moved);
  EXPECT_EQ(target.data(), storage);
  EXPECT_EQ(joined(target), five);
  EXPECT_TRUE(moved.empty());

  Vec<std::string> empty_copy(moved);
  EXPECT_TRUE(empty_copy.empty());
}

TEST(Vec, AppendAndResize) {
  Vec<uint8_t> bytes;
  const uint8_t some[] = {1, 2, 3, 4, 5};
  bytes.append(some, some);  // nothing onto nothing
  EXPECT_TRUE(bytes.empty());
  for (int round = 0; round < 20; ++round) bytes.append(some, some + 5);
  ASSERT_EQ(bytes.size(), 100u);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], i % 5 + 1) << i;

  bytes.resize(3);
  ASSERT_EQ(bytes.size(), 3u);
  EXPECT_EQ(bytes[2], 3);
  bytes.resize(200);  // within the capacity: the new bytes are zero all the same
  ASSERT_EQ(bytes.size(), 200u);
  EXPECT_EQ(bytes[2], 3);
  for (size_t i = 3; i < 200; ++i) ASSERT_EQ(bytes[i], 0) << i;

  Vec<size_t> filled(7, 9);
  ASSERT_EQ(filled.size(), 7u);
  for (size_t x : filled) EXPECT_EQ(x, 9u);

  Vec<std::string> strings;
  strings.push_back(word(0));
  const std::string more[] = {word(1), word(2), word(3)};
  strings.append(more, more + 3);
  EXPECT_EQ(joined(strings), word(0) + "," + word(1) + "," + word(2) + "," + word(3) + ",");
  strings.resize(6);
  EXPECT_EQ(strings[3], word(3));
  EXPECT_EQ(strings[5], "");
  strings.resize(1);
  EXPECT_EQ(joined(strings), word(0) + ",");
}

// Counts the live instances; a copy made when `copies_left` reaches zero throws.
struct Counted {
  static inline int live = 0;
  static inline int copies_left = -1;
  std::string text;

  Counted() noexcept { ++live; }
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(const Counted& other) : text(other.text) {
    if (copies_left == 0) throw std::runtime_error("copy");
    if (copies_left > 0) --copies_left;
    ++live;
  }
  Counted(Counted&& other) noexcept : text(std::move(other.text)) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
};

TEST(Vec, EveryElementIsDestroyedOnce) {
  ASSERT_EQ(Counted::live, 0);
  {
    Vec<Counted> v;
    for (size_t i = 0; i < 50; ++i) v.emplace_back(word(i));
    EXPECT_EQ(Counted::live, 50);
    Vec<Counted> copy(v);
    EXPECT_EQ(Counted::live, 100);
    v.pop_back();
    v.resize(10);
    EXPECT_EQ(Counted::live, 60);
    v.resize(30);
    EXPECT_EQ(Counted::live, 80);
    v.clear();
    EXPECT_EQ(Counted::live, 50);
    v = copy;
    const Vec<Counted>& itself = v;
    v = itself;
    EXPECT_EQ(Counted::live, 100);
    copy = std::move(v);
    EXPECT_EQ(Counted::live, 50);
    EXPECT_EQ(copy[49].text, word(49));

    // A copy that throws half-way: the copied elements are destroyed and
    // the storage released, in a constructor and in an append alike.
    Counted::copies_left = 20;
    EXPECT_THROW(Vec<Counted>{copy}, std::runtime_error);
    EXPECT_EQ(Counted::live, 50);
    Counted::copies_left = 20;
    Vec<Counted> partial;
    EXPECT_THROW(partial.append(copy.begin(), copy.end()), std::runtime_error);
    EXPECT_EQ(partial.size(), 20u);
    Counted::copies_left = -1;
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(Vec, AnImpossibleSizeThrowsBadAllocAndChangesNothing) {
  Vec<std::string> v;
  v.push_back(word(0));
  const std::string* storage = v.data();
  const size_t cap = v.capacity();
  EXPECT_THROW(v.reserve(size_t(-1) / sizeof(std::string) + 1), std::bad_alloc);
  EXPECT_EQ(v.data(), storage);
  EXPECT_EQ(v.capacity(), cap);
  EXPECT_EQ(joined(v), word(0) + ",");
}

}  // namespace
}  // namespace zx
