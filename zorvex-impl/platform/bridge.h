// The boundary with the compiler's side. Tokens cross it as one byte buffer
// in each direction; no pointer into either side's memory crosses, and
// nothing thrown crosses: every failure becomes a compile error.
//
// Wire format, little-endian, a sequence of records until the buffer ends:
//   u8 tag, then by tag
//   0 Ident    u32 span, u32 len, bytes   (text as written, "r#" kept)
//   1 Punct    u32 span, u8 char, u8 spacing (0 alone, 1 joint)
//   2 Literal  u32 span, u32 len, bytes   (exact source text)
//   3 Open     u32 span, u32 open, u32 close, u8 delimiter
//                                         (0 paren, 1 brace, 2 bracket, 3 none)
//   4 Close
// In the input a span is a base id (1, 2, ... in the order the host numbered
// them; 0 is the call site). In the output every `u32 span` field is instead
// a span descriptor of 13 bytes: u8 kind (0 base, 1 located-at, 2 join),
// u32 a, u32 b, u32 c, with the meaning of Span in span.h; and an output
// Open record is `u8 3, descriptor span, u8 delimiter` (the host gives both
// delimiters of a group the group's span).
//
// The input also begins with a header: u8 version (1), u8 flags (bit 0: the
// host can join spans).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result.h"
#include "token.h"

namespace zx {

Result<TokenStream> decode_tokens(const uint8_t* data, size_t len);
std::vector<uint8_t> encode_tokens(const TokenStream& stream);

}  // namespace zx

extern "C" {

struct zorvex_buffer {
  uint8_t* data;
  size_t len;
};

// Runs the derive on one encoded input (header + tokens) and returns the
// encoded output tokens. Never unwinds; the buffer must be released with
// zorvex_free. A null `data` means not even an error could be encoded.
zorvex_buffer zorvex_derive_error(const uint8_t* data, size_t len);
void zorvex_free(zorvex_buffer buffer);
}
