// Finding the definitions the compiler would hand the `Error` derive, and
// what exactly it would hand over for each.
#include "sites.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support.h"

namespace zx {
namespace {

// Each test lexes source text into a buffer, runs find_derive_sites over it, and compares the
// sites it gets with expected positions, applicability and input tokens. Lexed keeps the source
// map beside the buffer because a site carries only spans, and where can turn a span into a line
// and column only through the map that was filled while lexing. Token comparisons go through the
// printer on both sides, so the spacing of the sources does not matter.
struct Lexed {
  SourceMap map;
  TokenBuffer buffer;
};

Lexed lex_file(std::string_view source) {
  Lexed out;
  out.buffer = make_buffer(lex_ok(source, out.map));
  return out;
}

// A span the map cannot place becomes "none", which fails the comparison with a readable value
// instead of dereferencing null.
std::string where(const SourceMap& map, Span span) {
  const SourceLocation* at = map.locate(span);
  return at == nullptr ? "none" : std::to_string(at->line) + ":" + std::to_string(at->column);
}

const char* const FILE_WITH_DERIVES = R"rs(//! Crate docs.
use std::fmt;

/// Outer doc.
#[derive(Debug)]
#[error("top")]
#[derive(Clone, zorvex::Error)]
/// After the derive.
pub struct Top { a: u8 }

#[derive(Debug, Clone)]
enum NotMine { A }

mod inner {
    mod deeper {
        #[derive(Error)]
        #[error("{0}")]
        pub(crate) struct Tuple<T: Into<[u8; 2]>>(T) where T: Copy;
    }
    fn f() {
        #[derive(Error, Debug)]
        enum Local { #[error("x")] X = { #[derive(Error)] struct InDiscriminant; 1 } }
    }
}

macro_rules! m { () => { #[derive(Error)] struct InMacroRules; } }
m! { #[derive(Error)] struct InMacroCall; }

#[derive(Error)]
fn not_a_type() {}

#[derive(r#Error)] union U { a: u8 }

#[derive(Error)]
struct Broken { a: }
struct After;
)rs";

TEST(DeriveSites, FindsEveryDefinitionInFileOrder) {
  Lexed file = lex_file(FILE_WITH_DERIVES);
  std::vector<DeriveSite> sites = find_derive_sites(file.buffer);
  struct Expected {
    const char* call_site;
    bool applicable;
    const char* input;
  };
  // Derive attributes directly on a definition are missing from its input while its other
  // attributes stay. A derive nested deeper is kept, as in Local, and also forms a site of its
  // own. The macro bodies yield none.
  const Expected expected[] = {
      {"7:17", true,
       "/// Outer doc.\n#[error(\"top\")]\n/// After the derive.\npub struct Top { a: u8 }"},
      {"16:18", true,
       "#[error(\"{0}\")] pub(crate) struct Tuple<T: Into<[u8; 2]>>(T) where T: Copy;"},
      {"21:18", true,
       "enum Local { #[error(\"x\")] X = { #[derive(Error)] struct InDiscriminant; 1 } }"},
      {"22:51", true, "struct InDiscriminant;"},
      {"29:10", false, ""},
      {"32:10", true, "union U { a: u8 }"},
      {"34:10", true, "struct Broken { a: }"},
  };
  ASSERT_EQ(sites.size(), std::size(expected));
  for (size_t i = 0; i < sites.size(); ++i) {
    EXPECT_EQ(where(file.map, sites[i].call_site), expected[i].call_site) << "site " << i;
    EXPECT_EQ(sites[i].applicable, expected[i].applicable) << "site " << i;
    EXPECT_EQ(str(to_string(sites[i].input)), printed(expected[i].input)) << "site " << i;
  }
  // The attribute span starts at the `#` in column 1, while the call site of the same derive is
  // the listed path in column 10.
  EXPECT_EQ(where(file.map, sites[4].attribute), "29:1");
}

TEST(DeriveSites, EveryListedErrorPathIsOneRun) {
  Lexed file = lex_file("#[derive(Error)] #[derive(a::b::Error, Errors, ErrorKind)] struct S;");
  std::vector<DeriveSite> sites = find_derive_sites(file.buffer);
  // Errors and ErrorKind give no site, so the last path segment has to match as a whole.
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(where(file.map, sites[0].call_site), "1:10");
  EXPECT_EQ(where(file.map, sites[1].call_site), "1:27");
  EXPECT_EQ(str(to_string(sites[1].input)), printed("struct S;"));
}

TEST(DeriveSites, DeepNestingDoesNotExhaustTheStack) {
  const int depth = 5000;
  std::string source;
  for (int i = 0; i < depth; ++i) source += "mod m { ";
  source += "#[derive(Error)] struct S(";
  // These parentheses add 10000 tokens to the input. With `struct`, `S`, the outer pair, `u8` and
  // `;` that makes 10006, and the surrounding modules count for nothing.
  source += std::string(depth, '(') + "u8" + std::string(depth, ')');
  source += ");";
  for (int i = 0; i < depth; ++i) source += " }";
  Lexed file = lex_file(source);
  std::vector<DeriveSite> sites = find_derive_sites(file.buffer);
  ASSERT_EQ(sites.size(), 1u);
  // Too deep for the parser, the definition still ends at its `;`.
  EXPECT_EQ(sites[0].input.size(), 2u * depth + 6);
}

}  // namespace
}  // namespace zx
