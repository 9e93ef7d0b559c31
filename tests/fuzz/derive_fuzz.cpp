// Source text in, derive out: lexes the input and, when it lexes, runs the
// derive on the whole stream and on the type definition found in it (its
// attributes, visibility and body, without what surrounds it), with `$(...)`
// read as an invisible group. Every output stream is checked, and so are its
// printed form (it lexes back to the same text) and the bridge's answer for
// the same tokens (the same bytes, which read back to the same tokens).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "check.h"
#include "lexer.h"
#include "lib.h"

namespace zx::fuzz {
namespace {

uint32_t max_id(const SourceMap& map) {
  return static_cast<uint32_t>(map.locations.size());
}

void check_printed(const TokenStream& out) {
  const std::string text(std_view(to_string(out)));
  SourceMap map;
  Result<TokenStream> again = lex(text, map);
  if (!again.ok()) fail(std_view("printed output does not lex: " + again.error().messages[0].text));
  // Only a literal that still holds a CRLF may come back changed (see check.cpp).
  if (to_string(again.value()) != to_str(text) && text.find("\r\n") == std::string::npos) {
    fail("printed output lexes to different tokens");
  }
}

// The derive directly, and through the bridge on the same tokens encoded:
// both roads must give the same bytes. Printing drops invisible delimiters,
// so only a stream without them is checked for a faithful text form.
void run_derive(TokenStream tokens, uint32_t ids, bool printable) {
  const std::vector<uint8_t> wire = encode_input(tokens);
  const TokenStream input = tokens;
  TokenStream out = derive_error(std::move(tokens));
  check_stream(out, ids);
  if (printable) check_printed(out);
  zorvex_buffer bridged = zorvex_derive_error(wire.data(), wire.size());
  Vec<InputLeaf> leaves;
  if (!decode_tokens(wire.data() + 2, wire.size() - 2, &leaves).ok()) fail("input does not decode");
  const Vec<uint8_t> direct = encode_tokens(out, &leaves);
  if (bridged.data == nullptr || bridged.len != direct.size() ||
      !std::equal(direct.begin(), direct.end(), bridged.data)) {
    fail("the bridge and the direct call disagree");
  }
  check_same_tokens(read_wire_output(bridged.data, bridged.len, input), out);
  zorvex_free(bridged);
}

// Macro-expanded input arrives with invisible groups around what a macro
// substituted (`$t`), which source text cannot spell: here `$(...)` stands
// for one. Returns whether there was any.
bool make_invisible_groups(const TokenStream& in, TokenStream& out) {
  const Vec<Token>& t = in.tokens;
  std::vector<size_t> handles;  // in `out`, one per group of `in` still open
  bool any = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& token = t[i];
    if (token.is_punct('$') && i + 1 < t.size() && t[i + 1].is_group() &&
        t[i + 1].delimiter == Delimiter::Parenthesis) {
      const Token& group = t[++i];
      handles.push_back(out.open(Delimiter::None, group.span, group.group.open));
      any = true;
    } else if (token.is_group()) {
      handles.push_back(out.open(token.delimiter, token.span, token.group.open));
    } else if (token.kind == Token::Kind::End) {
      out.close(handles.back(), token.span);
      handles.pop_back();
    } else {
      out.tokens.push_back(token);
    }
  }
  return any;
}

// The top-level range of the first definition: back from its keyword over a
// visibility and outer attributes, forward to its braces or its `;`.
bool find_definition(const TokenStream& s, size_t& begin, size_t& end) {
  const Vec<Token>& t = s.tokens;
  std::vector<size_t> trees;  // top-level token tree starts
  for (size_t i = 0; i < t.size(); i += t[i].is_group() ? t[i].len + 1 : 1) trees.push_back(i);
  size_t k = 0;
  while (k < trees.size() && !t[trees[k]].is_ident("struct") && !t[trees[k]].is_ident("enum") &&
         !t[trees[k]].is_ident("union")) {
    ++k;
  }
  if (k == trees.size()) return false;
  size_t first = k;
  if (first >= 2 && t[trees[first - 1]].is_group() && t[trees[first - 2]].is_ident("pub")) {
    first -= 2;
  } else if (first >= 1 && t[trees[first - 1]].is_ident("pub")) {
    first -= 1;
  }
  while (first >= 2 && t[trees[first - 1]].is_group() &&
         t[trees[first - 1]].delimiter == Delimiter::Bracket && t[trees[first - 2]].is_punct('#')) {
    first -= 2;
  }
  size_t last = k + 1;
  while (last < trees.size() && !t[trees[last]].is_punct(';') &&
         !(t[trees[last]].is_group() && t[trees[last]].delimiter == Delimiter::Brace)) {
    ++last;
  }
  begin = trees[first];
  end = last < trees.size() ? trees[last] + (t[trees[last]].is_group() ? t[trees[last]].len + 1 : 1)
                            : t.size();
  return begin > 0 || end < t.size();
}

}  // namespace
}  // namespace zx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zx;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  SourceMap map;
  Result<TokenStream> tokens = lex(source, map);
  const uint32_t ids = fuzz::max_id(map);
  if (!tokens.ok()) {
    for (const ErrorMessage& m : tokens.error().messages) {
      if (map.locate(m.start) == nullptr || map.locate(m.end) == nullptr) {
        fuzz::fail("lexing error without a location");
      }
    }
    return 0;
  }
  const TokenStream& input = tokens.value();
  fuzz::check_stream(input, ids);
  fuzz::check_printed(input);

  TokenStream invisible;
  const bool has_invisible = fuzz::make_invisible_groups(input, invisible);
  const TokenStream& stream = has_invisible ? invisible : input;
  size_t begin = 0;
  size_t end = 0;
  if (fuzz::find_definition(stream, begin, end)) {
    TokenStream definition;
    definition.append(stream.tokens.data() + begin, stream.tokens.data() + end);
    fuzz::run_derive(std::move(definition), ids, !has_invisible);
  }
  fuzz::run_derive(stream, ids, !has_invisible);
  return 0;
}
