// Matching works on the flat entries: the invocation is eight token trees,
// the last a brace group whose only content is one literal, so the pattern
// is nine consecutive entries and no walk of the tree is needed.
#include "diagnostics.h"

#include "literal.h"

namespace zx {

std::vector<CompileError> compile_errors(const TokenStream& output) {
  std::vector<CompileError> errors;
  const Vec<Token>& t = output.tokens;
  auto joint = [&](size_t i) { return t[i].is_punct(':') && t[i].spacing == Spacing::Joint; };
  for (size_t i = 0; i + 9 <= t.size(); ++i) {
    bool matches = joint(i) && t[i + 1].is_punct(':') && t[i + 2].is_ident("core") &&
                   joint(i + 3) && t[i + 4].is_punct(':') && t[i + 5].is_ident("compile_error") &&
                   t[i + 6].is_punct('!') && t[i + 7].is_group() &&
                   t[i + 7].delimiter == Delimiter::Brace && t[i + 7].len == 2 &&
                   t[i + 8].kind == Token::Kind::Literal;
    if (!matches) continue;
    auto value = str_value(t[i + 8]);
    std::string_view message = std_view(value.ok() ? value.value() : t[i + 8].text);
    errors.push_back(CompileError{std::string(message), t[i].span});
    i += 9;
  }
  return errors;
}

std::string render_diagnostic(std::string_view file, const SourceMap& map, std::string_view message,
                              Span span, Span fallback) {
  std::string out = "error: ";
  out += message;
  out += "\n --> ";
  out += file;
  const SourceLocation* at = map.locate(span);
  if (at == nullptr) at = map.locate(fallback);
  if (at != nullptr) {
    out += ":" + std::to_string(at->line) + ":" + std::to_string(at->column);
  }
  out += '\n';
  return out;
}

}  // namespace zx
