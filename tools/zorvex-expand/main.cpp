// zorvex-expand FILE: runs the `Error` derive on every type in a Rust source
// file that derives it and prints what the derive generates, in file order,
// with the derive's compile errors as diagnostics on standard error.
// Exit status: 0 without compile errors, 1 with some, 2 when the file cannot
// be read or lexed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "buffer.h"
#include "diagnostics.h"
#include "lexer.h"
#include "lib.h"
#include "rustfmt.h"
#include "sites.h"

namespace {

constexpr const char* USAGE =
    "usage: zorvex-expand [--raw] FILE\n"
    "  FILE  a Rust source file, or - for standard input\n"
    "  --raw print the generated tokens unformatted\n";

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

void print_error(const std::string& text) {
  std::fputs(text.c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false;
  std::optional<std::string> path;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--raw") {
      raw = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if ((arg.size() > 1 && arg[0] == '-') || path) {
      std::fputs(USAGE, stderr);
      return 2;
    } else {
      path = std::string(arg);
    }
  }
  if (!path) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  std::string shown = *path == "-" ? "<stdin>" : *path;

  std::string problem;
  std::optional<std::string> source = read_source(*path, problem);
  if (!source) {
    print_error("error: couldn't read " + shown + ": " + problem + "\n");
    return 2;
  }
  zx::SourceMap map;
  auto lexed = zx::lex(*source, map);
  if (!lexed.ok()) {
    for (const zx::ErrorMessage& m : lexed.error().messages) {
      print_error(zx::render_diagnostic(shown, map, m.text, m.start, m.start));
    }
    return 2;
  }

  zx::TokenBuffer buffer = zx::make_buffer(std::move(lexed).take_value());
  bool failed = false;
  bool first = true;
  for (zx::DeriveSite& site : zx::find_derive_sites(buffer)) {
    if (!site.applicable) {
      print_error(zx::render_diagnostic(
          shown, map, "`derive` may only be applied to `struct`s, `enum`s and `union`s",
          site.attribute, site.attribute));
      failed = true;
      continue;
    }
    zx::TokenStream output = zx::derive_error(std::move(site.input));
    std::string text = zx::to_string(output);
    if (!raw) {
      if (auto formatted = zx::rustfmt(text)) text = std::move(*formatted);
      if (!first) std::fputs("\n", stdout);
    }
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    first = false;
    for (const zx::CompileError& error : zx::compile_errors(output)) {
      print_error(zx::render_diagnostic(shown, map, error.message, error.span, site.call_site));
      failed = true;
    }
  }
  return failed ? 1 : 0;
}
