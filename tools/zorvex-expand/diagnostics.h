// The compile errors a derive output carries and their rendering in the
// compiler's style. An error is an invocation
// `::core::compile_error! { "..." }`; its place is the span of the first `:`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"
#include "token.h"

namespace zx {

struct CompileError {
  std::string message;
  Span span;
};

// In output order, at any depth.
std::vector<CompileError> compile_errors(const TokenStream& output);

// "error: MESSAGE\n --> FILE:LINE:COL\n". A span the map cannot place (the
// call site) is placed at `fallback`; if that fails too, the line names the
// file alone.
std::string render_diagnostic(std::string_view file, const SourceMap& map, std::string_view message,
                              Span span, Span fallback);

}  // namespace zx
