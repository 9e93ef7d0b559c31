// The classes of the characters of generated code's text: the template and
// run readers look at every character of it, so by a table.
#pragma once

#include <cstdint>

namespace zx {

enum : uint8_t {
  kCharSpace = 1,
  kCharIdentStart = 2,
  kCharIdent = 4,
  kCharPunct = 8,
  kCharOpen = 16,
  kCharClose = 32,
  kCharHole = 64,
};

struct CharClasses {
  uint8_t of[256] = {};
  constexpr CharClasses() {
    for (int c = 0; c < 256; ++c) {
      const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
      if (start) of[c] |= kCharIdentStart | kCharIdent;
      if (c >= '0' && c <= '9') of[c] |= kCharIdent;
    }
    mark(" \n\t\r", kCharSpace);
    mark("=<>!~+-*/%^&|@.,;:#?'", kCharPunct);
    mark("([{", kCharOpen);
    mark(")]}", kCharClose);
    mark("$", kCharHole);
  }
  constexpr void mark(const char* chars, uint8_t c) {
    for (; *chars != 0; ++chars) of[static_cast<unsigned char>(*chars)] |= c;
  }
};
inline constexpr CharClasses kChars;

inline bool char_is(char c, uint8_t classes) {
  return (kChars.of[static_cast<unsigned char>(c)] & classes) != 0;
}

}  // namespace zx
