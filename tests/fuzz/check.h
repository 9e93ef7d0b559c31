// Invariants every token stream the engine hands back must keep, checked by
// the fuzz harnesses after each run. A violation aborts, so libFuzzer keeps
// the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "token.h"

namespace zx::fuzz {

// Ends the run with a message naming the broken invariant.
[[noreturn]] void fail(std::string_view what);

// Groups balanced with matching lens and delimiters, identifiers,
// punctuation and literals that the lexer would read back as one token each,
// and spans that name no base id beyond `max_id`.
void check_stream(const TokenStream& stream, uint32_t max_id);

// The output wire format of the bridge: whole records, balanced groups,
// known span kinds; every base id among `ids` or the call site (0).
void check_wire_output(const uint8_t* data, size_t len, const std::vector<uint32_t>& ids);

// The tokens the compiler's side builds from an output buffer: text runs
// lexed at the call site, copies taken from `input`'s leaves by span id.
// A text run that does not lex ends the run.
TokenStream read_wire_output(const uint8_t* data, size_t len, const TokenStream& input);

// Token for token the same as far as the output wire carries them: kinds,
// texts, spacing, delimiters and every span but an End's.
void check_same_tokens(const TokenStream& got, const TokenStream& want);

// The bridge's input form of a lexed stream: the header, then one record
// per entry with the stream's base span ids.
std::vector<uint8_t> encode_input(const TokenStream& stream);

}  // namespace zx::fuzz
