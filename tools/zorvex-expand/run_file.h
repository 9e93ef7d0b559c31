// One source file through the tool: lexed in its edition, every derive site
// expanded, and what the tool writes for it, standard output and diagnostics
// in the order they are written. Reads nothing and writes nothing itself, so
// the threads test can run it as the tool does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"

namespace zx {

struct RunOptions {
  bool raw = false;  // one line of tokens per derive instead of rustfmt's layout
  Edition edition = Edition::Rust2021;
};

struct Piece {
  bool diagnostic = false;  // standard error, else standard output
  std::string text;
};

// Exit statuses, worst last: a run over several files ends with the worst.
enum : int { RUN_OK = 0, RUN_COMPILE_ERRORS = 1, RUN_FAILED = 2 };

struct FileRun {
  std::vector<Piece> pieces;
  int status = RUN_OK;
};

// `shown` is the file's name in diagnostics.
FileRun run_file(std::string_view shown, std::string_view source, const RunOptions& options);

}  // namespace zx
