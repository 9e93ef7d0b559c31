// The parse stream: a cursor with the parser's vocabulary of peeks, consumes
// and errors. Forking is copying; `advance_to` commits a fork. Errors at the
// end of the stream say "unexpected end of input, ..." and point at the
// closing delimiter of the enclosing group (the call site at top level).
// A Lookahead collects the names of what it tried and writes the
// "expected ..." message from them, so messages stay consistent.
#pragma once

#include "buffer.h"
#include "result.h"
#include "str.h"
#include "vec.h"

namespace zx {

// Which words an identifier may not be. `async`, `await`, `dyn` and `try`
// are reserved since the 2018 edition and are names in a 2015 crate. The
// derive is not told the edition, but its input has passed the compiler's
// own parser in it, so the input is read with 2015's words: what the compiler
// took for a name is one. What the derive reads for itself, attribute
// arguments, is held to every edition's words.
enum class Reserved : uint8_t { AnyEdition, Edition2015 };

// The words the identifier rule rejects: 52 of them, `_` included, of which
// 2015 reserves 48.
bool is_reserved_word(Str text, Reserved reserved = Reserved::AnyEdition) noexcept;

class ParseStream {
 public:
  explicit ParseStream(Cursor cursor, Reserved reserved = Reserved::AnyEdition) noexcept
      : cur_(cursor), reserved_(reserved) {}

  Cursor cursor() const noexcept { return cur_; }
  Reserved reserved() const noexcept { return reserved_; }
  void advance_to(const ParseStream& fork) noexcept { cur_ = fork.cur_; }
  void set_cursor(Cursor c) noexcept { cur_ = c; }
  bool is_empty() const noexcept { return cur_.eof(); }
  // The stream n token trees on, for peeking further ahead (peek2 is
  // ahead(1).peek_...); counted as Cursor::skip counts. At the end it stays.
  ParseStream ahead(size_t n) const noexcept;

  // Span of the next token, or of the enclosing closing delimiter at the end.
  Span span() const noexcept { return cur_.span(); }
  // An error at the next token ("unexpected end of input, " + text at the end).
  Error error(Str text) const;

  // Peeks look at the next token (peek2/peek3: one or two further on).
  bool peek_ident() const noexcept;          // an identifier that is not reserved
  bool peek_any_ident() const noexcept;      // any identifier, keywords included
  bool peek_keyword(Str kw) const noexcept;  // an identifier with exactly this text
  // Punctuation characters in order, every one but the last joint.
  bool peek_punct(Str chars) const noexcept;
  bool peek_lifetime() const noexcept;
  bool peek_literal() const noexcept;
  bool peek_lit_str() const noexcept;
  // A literal as the grammar reads one: a literal token, `true` or `false`,
  // or `-` before a numeric literal.
  bool peek_lit() const noexcept;
  bool peek_group(Delimiter delimiter) const noexcept;
  bool peek_any_group() const noexcept;  // parenthesis, brace or bracket (not None)

  // Consumes one identifier that is not a reserved word ("expected identifier";
  // for a keyword "expected identifier, found keyword `kw`").
  Result<const Token*> parse_ident();
  // Consumes one identifier of any kind.
  Result<const Token*> parse_any_ident();
  // Consumes the word ("expected `kw`"); returns its span.
  Result<Span> parse_keyword(Str kw);
  // Consumes the punctuation ("expected `::`"); returns the first one's span.
  Result<Span> parse_punct(Str chars);
  Result<Cursor::Lifetime> parse_lifetime();
  Result<const Token*> parse_literal();
  Result<const Token*> parse_lit_str();  // "expected string literal"
  Status parse_lit();                    // as peek_lit ("expected literal")
  // "expected parentheses", "expected curly braces", "expected square brackets".
  Result<Cursor::Group> parse_group(Delimiter delimiter);
  // A parenthesized, braced or bracketed group ("expected delimiter").
  Result<Cursor::Group> parse_any_group();
  // One whole token tree ("unexpected end of input, expected token tree").
  Result<const Token*> parse_token_tree();

 private:
  Cursor cur_;
  Reserved reserved_;
};

// ParseStream over the inside of a group of `outer`, with its words.
inline ParseStream parse_inside(const ParseStream& outer, const Cursor::Group& g) noexcept {
  return ParseStream(g.inside, outer.reserved());
}

// Fails with "unexpected token" at the first token left over, if any; empty
// invisible groups left over do not count.
Status expect_end(const ParseStream& input);

class Lookahead {
 public:
  // Keeps a copy of the position, so the error points where it was made.
  explicit Lookahead(const ParseStream& input) : input_(input) {}
  // Out of line, so the many lookaheads of the grammar do not each expand
  // the release of the names they collected.
  Lookahead(Lookahead&&) noexcept;
  Lookahead& operator=(Lookahead&&) noexcept;
  ~Lookahead();

  // Each records its display name when it does not match.
  bool peek_keyword(Str kw);             // "`kw`"
  bool peek_punct(Str chars);            // "`chars`"
  bool peek_ident();                     // "identifier"
  bool peek_lifetime();                  // "lifetime"
  bool peek_literal();                   // "literal"
  bool peek_lit_str();                   // "string literal"
  bool peek_lit();                       // "literal"
  bool peek_group(Delimiter delimiter);  // "parentheses", "curly braces", "square brackets"
  // Records `name` when `matched` is false; returns `matched`. The name is
  // kept as a view: it is one of the grammar's literals.
  bool peek(bool matched, Str name);

  // "expected X", "expected X or Y", "expected one of: X, Y, Z"; at the end of
  // input prefixed by "unexpected end of input, "; with nothing tried,
  // "unexpected token" / "unexpected end of input".
  Error error() const;

 private:
  // What did not match, by name; a keyword or punctuation is shown in
  // backquotes. Names are constant text and most lookaheads try a few things
  // and match, so nothing is built or allocated until an error is made.
  struct Tried {
    Str name;
    bool quoted = false;
  };
  void note(Str name, bool quoted);
  size_t tried() const noexcept { return count_ + more_.size(); }
  Text shown(size_t i) const;

  ParseStream input_;
  static constexpr size_t kInline = 6;
  Tried first_[kInline];
  size_t count_ = 0;
  Vec<Tried> more_;
};

}  // namespace zx
