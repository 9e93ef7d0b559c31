// Range tables for the classes in unicode.h. ASCII is decided by hand, so the
// tables only list code points from U+0080 up; each is sorted and its ranges
// are disjoint, which the binary search relies on.
#include "unicode.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "result.h"

namespace zx {
namespace {

// Both ends are inclusive, so a range holding one code point has lo equal to hi.
struct CodeRange {
  uint32_t lo;
  uint32_t hi;
};

#include "unicode_tables.inc"

template <size_t N>
bool in_table(const CodeRange (&table)[N], char32_t c) {
  // Finds the first range that starts after c, so only the range before it can hold c. With ranges
  // 200-210 and 300-310, c = 250 lands on the second, and the first rejects it because 250 > 210.
  auto it = std::upper_bound(std::begin(table), std::end(table), static_cast<uint32_t>(c),
                             [](uint32_t v, const CodeRange& r) { return v < r.lo; });
  // The begin test must come first: when c lies below every range there is no previous element to
  // read.
  return it != std::begin(table) && c <= std::prev(it)->hi;
}

bool is_ascii_alpha(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool is_id_start(char32_t c) {
  // The underscore is accepted here by hand because Unicode's XID_Start leaves it out.
  if (c < 0x80) return is_ascii_alpha(c) || c == '_';
  return in_table(XID_START, c);
}

bool is_id_continue(char32_t c) {
  if (c < 0x80) return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '_';
  return in_table(XID_CONTINUE, c);
}

// This is Unicode's Pattern_White_Space set, so the no-break space U+00A0 is not whitespace here.
bool is_whitespace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

bool is_printable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  // The table lists the exceptions, so a code point absent from it counts as printable.
  return !in_table(NOT_PRINTABLE, c);
}

bool is_grapheme_extend(char32_t c) {
  return c >= 0x80 && in_table(GRAPHEME_EXTEND, c);
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates have no UTF-8 form, and the upper bound keeps c >> 18 within the lead byte's three
  // payload bits.
  ZX_ASSERT(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example, U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace zx
