#include "optional.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "buffer.h"
#include "support.h"

namespace zx {
namespace {

// Cursors and spans are returned by value all over the parser: their
// optionals must stay trivially copyable, as the standard one is.
static_assert(std::is_trivially_copyable_v<Optional<Span>>);
static_assert(std::is_trivially_copyable_v<Optional<Cursor>>);
static_assert(!std::is_trivially_copyable_v<Optional<TokenStream>>);

// An optional owning a value builds, copies, moves, reassigns and releases
// it (heap texts included: valgrind and the sanitizers see a double free).
TEST(Optional, OwnsItsValue) {
  const std::string long_name(40, 'y');
  Optional<TokenStream> a;
  EXPECT_FALSE(a.has_value());
  EXPECT_TRUE(a == nullopt);
  a = lex_ok(long_name + " (b)");
  ASSERT_TRUE(a);
  Optional<TokenStream> b = a;
  Optional<TokenStream> c = static_cast<Optional<TokenStream>&&>(a);
  EXPECT_EQ(str(to_string(*b)), long_name + " (b)");
  EXPECT_EQ(str(to_string(*c)), long_name + " (b)");
  b = c;
  c = nullopt;
  EXPECT_FALSE(c);
  c = b;
  b.emplace(lex_ok("x"));
  EXPECT_EQ(b->size(), 1u);
  EXPECT_EQ(c->size(), 4u);
  b = static_cast<Optional<TokenStream>&&>(c);
  EXPECT_EQ(b->size(), 4u);
  Optional<Span> span = Span::base(4);
  EXPECT_TRUE(span == Span::base(4));
  EXPECT_EQ(Optional<Span>().value_or(Span::base(9)), Span::base(9));
}

}  // namespace
}  // namespace zx
