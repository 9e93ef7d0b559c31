// Arena: blocks are aligned and hold what was written to them, a freed block
// serves the next request of its size class, large blocks come and go on
// their own, and everything left when the arena closes goes with it (the
// valgrind run checks the releases). Under a sanitizer that checks heap use
// arenas do not serve, and only what holds either way is checked.
#include "arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "text.h"
#include "token.h"

namespace zx {
namespace {

bool aligned(const void* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

TEST(Arena, BlocksAreAlignedAndKeepTheirContents) {
  Arena arena;
  std::vector<void*> blocks;
  // Every class, a large block, and sizes on both sides of each boundary.
  for (size_t size : {1, 15, 16, 17, 48, 100, 1000, 4080, 4096, 16368, 32752, 32753, 100000}) {
    void* p = storage_alloc(size);
    EXPECT_TRUE(aligned(p)) << size;
    std::memset(p, int(size % 251), size);
    blocks.push_back(p);
  }
  size_t i = 0;
  for (size_t size : {1, 15, 16, 17, 48, 100, 1000, 4080, 4096, 16368, 32752, 32753, 100000}) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i++]);
    EXPECT_EQ(bytes[0], size % 251) << size;
    EXPECT_EQ(bytes[size - 1], size % 251) << size;
  }
  // Half freed one by one, the rest left to the arena (where there is one).
  for (size_t k = 0; k < blocks.size(); ++k) {
    if (k % 2 == 0 || !Arena::kEnabled) storage_free(blocks[k]);
  }
  storage_free(nullptr);
}

TEST(Arena, AFreedBlockServesTheNextRequestOfItsClass) {
  if (!Arena::kEnabled) GTEST_SKIP() << "arenas do not serve under this sanitizer";
  Arena arena;
  void* small = storage_alloc(100);
  void* other = storage_alloc(1000);
  storage_free(small);
  EXPECT_EQ(storage_alloc(90), small);  // same class
  storage_free(other);
  EXPECT_NE(storage_alloc(10), other);  // a smaller class has blocks of its own
  EXPECT_EQ(storage_alloc(1000), other);

  // Large blocks are released when freed, from anywhere in their list.
  void* large[3] = {storage_alloc(40000), storage_alloc(50000), storage_alloc(60000)};
  storage_free(large[1]);
  storage_free(large[2]);
  void* again = storage_alloc(70000);
  std::memset(again, 1, 70000);
  storage_free(large[0]);
}

TEST(Arena, VectorsAndTextsLiveInIt) {
  Arena arena;
  TokenStream stream;
  for (int i = 0; i < 5000; ++i) {
    stream.ident(i % 2 ? Str("short") : Str("an identifier too long to be kept inline"),
                 Span::call_site());
  }
  TokenStream copy = stream;
  ASSERT_EQ(copy.size(), 5000u);
  EXPECT_EQ(Str(copy.tokens[4998].text), "an identifier too long to be kept inline");
  Text text;
  for (int i = 0; i < 1000; ++i) text += "grows ";
  EXPECT_EQ(text.size(), 6000u);
}

TEST(Arena, ImpossibleSizesThrowInsideAnArena) {
  if (!Arena::kEnabled) GTEST_SKIP() << "arenas do not serve under this sanitizer";
  Arena arena;
  EXPECT_THROW(storage_alloc(SIZE_MAX - 8), std::bad_alloc);
  void* p = storage_alloc(64);  // still serving
  storage_free(p);
}

}  // namespace
}  // namespace zx
