// Reading literal tokens: their kind, suffix and value, from the exact
// source text that literal tokens keep.
#pragma once

#include <cstdint>

#include "optional.h"
#include "result.h"
#include "str.h"
#include "token.h"

namespace zx {

enum class LiteralKind : uint8_t { Str, ByteStr, CStr, Char, Byte, Int, Float, Invalid };

LiteralKind literal_kind(const Token& literal);
// The suffix of a numeric literal (`u8` of `0u8`, `f32` of `1.5f32`), or "".
Str literal_suffix(const Token& literal);
// The value of a string literal, plain or raw, escapes resolved.
Result<Text> str_value(const Token& literal);
// An integer literal without suffix whose value fits u32 ("expected
// unsuffixed integer"; "number too large to fit in target type").
Result<uint32_t> parse_tuple_index(const Token& literal);
// A plain decimal run of digits as u32, if it fits.
Optional<uint32_t> parse_u32(Str digits);

}  // namespace zx
