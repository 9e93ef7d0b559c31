// The engine's side of the token bridge: decodes the host's buffer into a
// TokenStream, runs the derive, encodes the result. Both directions are single
// linear passes over flat data, so no input depth can exhaust the stack, and
// every way out of zorvex_derive_error is a buffer of tokens: a C++ exception
// or a malformed input becomes a compile error at the call site.
#include "bridge.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "lib.h"

namespace zx {
namespace {

constexpr uint8_t kVersion = 1;

enum Tag : uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kOpen = 3, kClose = 4 };

Error malformed(size_t at, const char* what) {
  return error_at(Span::call_site(), "zorvex: internal error: malformed token input at byte " +
                                         std::to_string(at) + ": " + what);
}

struct Reader {
  const uint8_t* data;
  size_t len;
  size_t pos = 0;

  bool at_end() const { return pos == len; }
  bool has(size_t n) const { return len - pos >= n; }
  uint8_t u8() { return data[pos++]; }
  uint32_t u32() {
    uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 |
                 uint32_t(data[pos + 2]) << 16 | uint32_t(data[pos + 3]) << 24;
    pos += 4;
    return v;
  }
};

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 24));
}

void put_span(std::vector<uint8_t>& out, Span span) {
  out.push_back(uint8_t(span.kind));
  put_u32(out, span.a);
  put_u32(out, span.b);
  put_u32(out, span.c);
}

void put_text(std::vector<uint8_t>& out, const std::string& text) {
  put_u32(out, uint32_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Hands `bytes` over as a malloc'd buffer; never empty, so that a null data
// pointer can only mean that not even an error could be produced.
zorvex_buffer hand_over(const std::vector<uint8_t>& bytes) {
  size_t size = bytes.empty() ? 1 : bytes.size();
  auto* data = static_cast<uint8_t*>(std::malloc(size));
  if (data == nullptr) return zorvex_buffer{nullptr, 0};
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return zorvex_buffer{data, bytes.size()};
}

zorvex_buffer encode_error(const Error& error) {
  return hand_over(encode_tokens(to_compile_error(error)));
}

zorvex_buffer internal_error(const char* what) {
  try {
    return encode_error(
        error_at(Span::call_site(), std::string("zorvex: internal error: ") + what));
  } catch (...) {
    return zorvex_buffer{nullptr, 0};
  }
}

zorvex_buffer run(const uint8_t* data, size_t len) {
  if (len < 2) return encode_error(malformed(0, "missing header"));
  if (data[0] != kVersion) return encode_error(malformed(0, "unknown version"));
  // data[1] holds the host's flags; a join the host cannot perform falls back
  // to the span each join descriptor carries, so the engine needs none of them.
  Result<TokenStream> input = decode_tokens(data + 2, len - 2);
  if (!input.ok()) return encode_error(input.error());
  return hand_over(encode_tokens(derive_error(std::move(input).take_value())));
}

}  // namespace

Result<TokenStream> decode_tokens(const uint8_t* data, size_t len) {
  Reader in{data, len};
  TokenStream stream;
  std::vector<size_t> open;  // handles of the groups not yet closed
  while (!in.at_end()) {
    size_t at = in.pos;
    uint8_t tag = in.u8();
    switch (tag) {
      case kIdent:
      case kLiteral: {
        if (!in.has(8)) return malformed(at, "truncated token");
        Span span = Span::base(in.u32());
        uint32_t size = in.u32();
        if (!in.has(size)) return malformed(at, "truncated text");
        std::string_view text(reinterpret_cast<const char*>(in.data + in.pos), size);
        in.pos += size;
        if (text.empty()) return malformed(at, "empty token text");
        if (tag == kIdent) {
          stream.ident(text, span);
        } else {
          stream.literal(text, span);
        }
        break;
      }
      case kPunct: {
        if (!in.has(6)) return malformed(at, "truncated punctuation");
        Span span = Span::base(in.u32());
        char ch = char(in.u8());
        uint8_t spacing = in.u8();
        if (spacing > 1) return malformed(at, "unknown spacing");
        stream.punct(ch, spacing == 1 ? Spacing::Joint : Spacing::Alone, span);
        break;
      }
      case kOpen: {
        if (!in.has(13)) return malformed(at, "truncated group");
        Span span = Span::base(in.u32());
        Span open_span = Span::base(in.u32());
        Span close_span = Span::base(in.u32());
        uint8_t delimiter = in.u8();
        if (delimiter > 3) return malformed(at, "unknown delimiter");
        open.push_back(stream.open(Delimiter(delimiter), span, open_span, close_span));
        break;
      }
      case kClose:
        if (open.empty()) return malformed(at, "close without open");
        stream.close(open.back());
        open.pop_back();
        break;
      default:
        return malformed(at, "unknown tag");
    }
  }
  if (!open.empty()) return malformed(len, "unclosed group");
  return stream;
}

std::vector<uint8_t> encode_tokens(const TokenStream& stream) {
  std::vector<uint8_t> out;
  out.reserve(stream.size() * 24);
  for (const Token& token : stream.tokens) {
    switch (token.kind) {
      case Token::Kind::Ident:
        out.push_back(kIdent);
        put_span(out, token.span);
        put_text(out, token.text);
        break;
      case Token::Kind::Literal:
        out.push_back(kLiteral);
        put_span(out, token.span);
        put_text(out, token.text);
        break;
      case Token::Kind::Punct:
        out.push_back(kPunct);
        put_span(out, token.span);
        out.push_back(uint8_t(token.ch));
        out.push_back(token.spacing == Spacing::Joint ? 1 : 0);
        break;
      case Token::Kind::Group:
        out.push_back(kOpen);
        put_span(out, token.span);
        out.push_back(uint8_t(token.delimiter));
        break;
      case Token::Kind::End:
        out.push_back(kClose);
        break;
    }
  }
  return out;
}

}  // namespace zx

extern "C" zorvex_buffer zorvex_derive_error(const uint8_t* data, size_t len) {
  try {
    return zx::run(data, len);
  } catch (const std::bad_alloc&) {
    return zx::internal_error("out of memory");
  } catch (const std::exception& e) {
    return zx::internal_error(e.what());
  } catch (...) {
    return zx::internal_error("unexpected exception");
  }
}

extern "C" void zorvex_free(zorvex_buffer buffer) {
  std::free(buffer.data);
}
