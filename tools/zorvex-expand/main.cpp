// zorvex-expand [--raw] [--edition E] FILE...: runs the `Error` derive on
// every type in Rust source files that derives it and prints what the derive
// generates, in file order, with the derive's compile errors as diagnostics
// on standard error. With several files, each one's output follows a
// `// FILE` line. Exit status: 0 without compile errors, 1 with some, 2 when a
// file cannot be read or lexed (the worst over all files); every file is run
// whatever an earlier one did.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"
#include "run_file.h"
#include "subprocess.h"

namespace {

constexpr const char* USAGE =
    "usage: zorvex-expand [--raw] [--edition 2015|2018|2021|2024] FILE...\n"
    "  FILE       a Rust source file, or - for standard input\n"
    "  --raw      print the generated tokens unformatted\n"
    "  --edition  the edition the files are written in (default 2021)\n";

std::optional<std::string> read_all(std::FILE* file) {
  std::string text;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  if (std::ferror(file)) return std::nullopt;
  return text;
}

std::optional<std::string> read_source(const std::string& path, std::string& problem) {
  if (path == "-") {
    auto text = read_all(stdin);
    if (!text) problem = std::strerror(errno);
    return text;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  auto text = read_all(file);
  if (!text) problem = std::strerror(errno);
  std::fclose(file);
  return text;
}

// Standard output is flushed before each diagnostic so that the two streams
// interleave as written when they share a terminal or a file.
void print(const zx::Piece& piece) {
  if (piece.diagnostic) {
    std::fflush(stdout);
    std::fputs(piece.text.c_str(), stderr);
  } else {
    std::fputs(piece.text.c_str(), stdout);
  }
}

int usage_error() {
  std::fputs(USAGE, stderr);
  return zx::RUN_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
  zx::binary_stdio();
  zx::RunOptions options;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--raw") {
      options.raw = true;
    } else if (arg == "--edition" || arg.substr(0, 10) == "--edition=") {
      std::string_view value;
      if (arg.size() > 9) {
        value = arg.substr(10);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return usage_error();
      }
      auto edition = zx::parse_edition(value);
      if (!edition) {
        std::fprintf(stderr, "error: unknown edition `%.*s`: expected 2015, 2018, 2021 or 2024\n",
                     static_cast<int>(value.size()), value.data());
        return zx::RUN_FAILED;
      }
      options.edition = *edition;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error();
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.empty()) return usage_error();

  int status = zx::RUN_OK;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    if (paths.size() > 1) {
      std::string header = (i > 0 && !options.raw ? "\n// " : "// ") + path + "\n";
      print(zx::Piece{false, header});
    }
    std::string shown = path == "-" ? "<stdin>" : path;
    std::string problem;
    std::optional<std::string> source = read_source(path, problem);
    if (!source) {
      print(zx::Piece{true, "error: couldn't read " + shown + ": " + problem + "\n"});
      status = zx::RUN_FAILED;
      continue;
    }
    zx::FileRun run = zx::run_file(shown, *source, options);
    for (const zx::Piece& piece : run.pieces) print(piece);
    if (run.status > status) status = run.status;
  }
  std::fflush(stdout);
  return status;
}
