// The token model: a token stream is a flat vector of entries in which a group
// is a `Group` entry, its contents, and a matching `End` entry. Both carry
// `len`, the distance from the Group entry to its End entry, so a group is
// skipped or copied in O(1) lookups and nothing is ever walked recursively.
// A group's closing delimiter is its End entry's span: one span fewer in
// every entry, which streams are made of and spliced by the thousand.
// Identifiers keep their text exactly as written (a raw one keeps its "r#");
// literals keep their exact source text.
//
// A `Run` entry stands for `len` entries at the call site, as text: generated
// code is mostly template text, which the bridge sends to the host as text,
// so a template's hole-free stretches are written as that text at once
// instead of as tokens to be printed again (see quote.cpp). Only quote makes
// Run entries, and only the bridge's encoder reads them as they are; every
// other reader sees them as the tokens they stand for (`materialize`, which
// `to_string` and `make_buffer` apply).
#pragma once

#include <cstddef>
#include <cstdint>

#include "span.h"
#include "str.h"
#include "text.h"
#include "vec.h"

namespace zx {

enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

// What only a Group entry carries.
struct GroupSpans {
  Span open;  // the opening delimiter
  // For an invisible group, in a TokenBuffer: the distance to the first
  // entry at or after it that is neither an invisible group's Group nor an
  // End, where a leaf lookup lands (make_buffer sets it).
  uint32_t skip = 0;
};

struct Token {
  enum class Kind : uint8_t { Ident, Punct, Literal, Group, End, Run };
  Kind kind = Kind::Punct;
  Delimiter delimiter = Delimiter::None;  // Group and End
  Spacing spacing = Spacing::Alone;       // Punct
  char ch = 0;                            // Punct
  uint32_t len = 0;                       // Group and End: index of End minus index of Group
  Span span;                              // Group: the whole group; End: the closing delimiter
  // A Group entry has no text, and the others no group spans, so the two
  // share their room: every token is copied a few times on its way out,
  // and this makes it two thirds the size. `group` is the live member of a
  // Group entry and `text` of every other (empty but in Ident and Literal).
  // Only TokenStream::open makes a Group entry.
  union {
    Text text;  // Ident (as written), Literal (source text) and Run
    GroupSpans group;
  };

  // Out of line: tokens are copied and dropped all over the engine, and an
  // inlined string destructor at every one of those places is most of the
  // optimizer's work on the engine.
  // The default one is inline: it only stores zeroes, and the builders
  // make every entry with it.
  Token() noexcept : text() {}
  Token(const Token&);
  Token(Token&&) noexcept;
  Token& operator=(const Token&);
  Token& operator=(Token&&) noexcept;
  ~Token();

  bool is_ident() const noexcept { return kind == Kind::Ident; }
  bool is_ident(Str t) const noexcept { return kind == Kind::Ident && text == t; }
  bool is_punct(char c) const noexcept { return kind == Kind::Punct && ch == c; }
  bool is_group() const noexcept { return kind == Kind::Group; }
  bool is_raw() const noexcept {
    return kind == Kind::Ident && text.size() > 2 && text[0] == 'r' && text[1] == '#';
  }
  // An identifier's text without a leading "r#".
  Str unraw() const noexcept { return is_raw() ? Str(text).substr(2) : Str(text); }
};

// A token is plain values and a Text, which holds no pointer into itself, so
// token vectors grow, and streams are spliced, with memcpy.
template <>
struct VecBytewise<Token> : TrueType {};

struct TokenStream {
  Vec<Token> tokens;

  // Out of line for the same reason as Token's: every temporary stream's
  // destructor would otherwise expand the vector's and each token's.
  TokenStream() noexcept;
  TokenStream(const TokenStream&);
  TokenStream(TokenStream&&) noexcept;
  TokenStream& operator=(const TokenStream&);
  TokenStream& operator=(TokenStream&&) noexcept;
  ~TokenStream();

  bool empty() const noexcept { return tokens.empty(); }
  size_t size() const noexcept { return tokens.size(); }

  void ident(Str text, Span span);
  void punct(char ch, Spacing spacing, Span span);
  // Several punctuation characters, each joint to the next; the last alone.
  void puncts(Str chars, Span span);
  void literal(Str text, Span span);
  // Opens a group whose delimiters all carry `span`; returns a handle for
  // the one-argument close.
  size_t open(Delimiter delimiter, Span span);
  // Opens a group with spans of its own for the delimiters; it is closed
  // with the closing delimiter's span.
  size_t open(Delimiter delimiter, Span span, Span open_span);
  void close(size_t handle);
  void close(size_t handle, Span close_span);
  // Appends whole token trees: [begin, end) must not split a group.
  void append(const Token* begin, const Token* end);
  void append(const TokenStream& other) {
    append(other.tokens.data(), other.tokens.data() + other.tokens.size());
  }
  // Moves the tokens of `other` onto the end, leaving it empty: a stream
  // built for one place is spliced in, not copied and dropped.
  void append(TokenStream&& other) { tokens.take(static_cast<Vec<Token>&&>(other.tokens)); }
  // Appends a group around the given contents.
  void group(Delimiter delimiter, Span span, const TokenStream& contents);
  // Appends the tokens of `text`, all with `span`: identifiers (raw ones
  // too), unsuffixed integers, punctuation and groups, with or without
  // whitespace between them. A punctuation character is joint when another
  // follows at once, an apostrophe when a name does. `text` closes every
  // group it opens, at most 32 deep.
  void read(Str text, Span span);
};

// Whether any entry of the stream is a Run.
bool has_runs(const TokenStream& stream);
// The stream with every Run entry replaced by the tokens it stands for.
TokenStream materialize(TokenStream stream);

// An identifier token with the given text (as written) and span.
Token ident_token(Str text, Span span);

// The string literal form of a text: in double quotes, with Rust's escapes.
Text string_literal(Str value);

// Source text of a stream, one space between token trees except after a
// joint punctuation character, in the manner of the compiler's own rendering.
// Deterministic and independent of spans: equal tokens give equal text.
Text to_string(const TokenStream& stream);
Text to_string(const Token* begin, const Token* end);

}  // namespace zx
