// The boundary with the compiler's side. Tokens cross it as one byte buffer
// in each direction; no pointer into either side's memory crosses, and
// nothing thrown crosses: every failure becomes a compile error.
//
// Wire format 2, little-endian, a sequence of records until the buffer ends:
//   u8 tag, then by tag
//   0 Ident    u32 span, u32 len, bytes   (text as written, "r#" kept)
//   1 Punct    u32 span, u8 char, u8 spacing (0 alone, 1 joint)
//   2 Literal  u32 span, u32 len, bytes   (exact source text)
//   3 Open     u32 span, u32 open, u32 close, u8 delimiter
//                                         (0 paren, 1 brace, 2 bracket, 3 none)
//   4 Close
// In the input a span is a base id (1, 2, ... in the order the host numbered
// them; 0 is the call site). The input begins with a header: u8 version (2),
// u8 flags (bit 0: the host can join spans).
//
// In the output every `u32 span` field is instead a span descriptor, with
// the meaning of Span in span.h: u8 kind, then by kind
//   0 base u32 a;  1 located-at u32 a, u32 b;  2 join u32 a, u32 b, u32 c;
//   3 the same span as the descriptor before it (nothing follows).
// An output Open record is `u8 3, descriptor, u8 delimiter` (the host gives
// both delimiters of a group the group's span). The output has more
// records, which exist because every token the host builds is a call into
// the compiler:
//   5 Text     u32 len, bytes
//     Source text for a run of whole token trees that all carry the call
//     site, groups included: the host lexes it in one call, which gives
//     exactly the call site. A run holds only what lexes back to the same
//     trees with the same spacing (see `text_trees` in bridge.cpp), never an
//     invisible group.
//   6 Copy     u32 id
//     The input's leaf token whose span is base id `id`, unchanged: same
//     kind, text, spacing and span, so the host reuses the tree it has.
//   7 Keep     u32 len, bytes
//     A Text whose text the output holds again later: the host lexes it and
//     keeps the trees in the next slot (the first Keep fills slot 0).
//   8 Again    u32 slot
//   9 Last     u32 slot
//     The trees kept in `slot`, for a repeat of its text; Last is the final
//     one, after which the slot is empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "result.h"
#include "str.h"
#include "token.h"
#include "vec.h"

namespace zx {

// An input leaf token as the wire holds it, for recognising unchanged copies
// in the output; `text` points into the input buffer. A kind other than
// Ident, Punct or Literal marks an id that names no leaf, or more than one.
struct InputLeaf {
  Token::Kind kind = Token::Kind::End;
  char ch = 0;
  Spacing spacing = Spacing::Alone;
  Str text;
};

// Decodes the input's tokens (after the header). With `leaves`, also lists
// the leaf tokens by base id, where the id is small enough to be a dense
// numbering of this input.
Result<TokenStream> decode_tokens(const uint8_t* data, size_t len,
                                  Vec<InputLeaf>* leaves = nullptr);
// Decodes a whole input as the host sends it: the header, then the tokens.
Result<TokenStream> decode_input(const uint8_t* data, size_t len, Vec<InputLeaf>* leaves);
// Encodes output tokens; with `leaves`, an output leaf equal to the input
// leaf of its base id goes out as a Copy record.
Vec<uint8_t> encode_tokens(const TokenStream& stream, const Vec<InputLeaf>* leaves = nullptr);

}  // namespace zx

extern "C" {

// An answer to the host, which releases it with zorvex_free. A null `data`
// means not even an error could be encoded.
struct zorvex_buffer {
  uint8_t* data;
  size_t len;
};

void zorvex_free(zorvex_buffer buffer);
}

namespace zx {

// Copies encoded bytes into a buffer for the host.
zorvex_buffer hand_over(const Vec<uint8_t>& bytes);

}  // namespace zx
