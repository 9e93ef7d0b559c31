// Character classes of Rust source text: what may start or continue an
// identifier, what the lexer skips as whitespace, and what the standard
// library's debug escaping writes as `\u{...}`. Constant tables only.
#pragma once

#include <string>

namespace zx {

bool is_id_start(char32_t c);     // `_` or XID_Start
bool is_id_continue(char32_t c);  // XID_Continue
bool is_whitespace(char32_t c);   // Pattern_White_Space
bool is_printable(char32_t c);
bool is_grapheme_extend(char32_t c);

// Appends `c` in UTF-8. Precondition: `c` is a Unicode scalar value.
void append_utf8(std::string& out, char32_t c);

}  // namespace zx
