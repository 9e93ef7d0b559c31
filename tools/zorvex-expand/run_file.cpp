// Outputs and their diagnostics alternate, output first, so a reader sees
// each error right after the code it belongs to.
#include "run_file.h"

#include <utility>

#include "buffer.h"
#include "diagnostics.h"
#include "lib.h"
#include "rustfmt.h"
#include "sites.h"

namespace zx {

// Turns one source text into ordered pieces and a status. The whole text is lexed first, and a
// lexing failure returns only diagnostics with RUN_FAILED. Otherwise each derive site is expanded
// in source order, and a refused site or a compile error raises the status without stopping the
// loop.
FileRun run_file(std::string_view shown, std::string_view source, const RunOptions& options) {
  FileRun run;
  auto diagnostic = [&](std::string text) { run.pieces.push_back(Piece{true, std::move(text)}); };
  SourceMap map;
  auto lexed = lex(source, map, options.edition);
  if (!lexed.ok()) {
    for (const ErrorMessage& m : lexed.error().messages) {
      diagnostic(render_diagnostic(shown, map, std_view(m.text), m.start, m.start));
    }
    run.status = RUN_FAILED;
    return run;
  }

  TokenBuffer buffer = make_buffer(std::move(lexed).take_value());
  bool first = true;
  for (DeriveSite& site : find_derive_sites(buffer)) {
    if (!site.applicable) {
      diagnostic(render_diagnostic(
          shown, map, "`derive` may only be applied to `struct`s, `enum`s and `union`s",
          site.attribute, site.attribute));
      run.status = RUN_COMPILE_ERRORS;
      continue;
    }
    // Only `input` is moved out; `call_site` is still needed below as the fallback position.
    TokenStream output = derive_error(std::move(site.input));
    std::string text(std_view(to_string(output)));
    if (!options.raw) {
      // Without a result from rustfmt, the unformatted tokens stay in `text`.
      if (auto formatted = rustfmt(text, edition_name(options.edition))) {
        text = std::move(*formatted);
      }
      // `first` clears only after an output, so refused sites cause no leading blank line.
      if (!first) run.pieces.push_back(Piece{false, "\n"});
    }
    if (text.empty() || text.back() != '\n') text += '\n';
    run.pieces.push_back(Piece{false, std::move(text)});
    first = false;
    // Errors come from the tokens, since `text` carries no spans.
    for (const CompileError& error : compile_errors(output)) {
      diagnostic(render_diagnostic(shown, map, error.message, error.span, site.call_site));
      run.status = RUN_COMPILE_ERRORS;
    }
  }
  return run;
}

}  // namespace zx
