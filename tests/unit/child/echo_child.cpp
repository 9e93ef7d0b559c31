// The child of the subprocess test: writes each argument it was given on a
// line of its own, then `--`, then its standard input, byte for byte, and
// noise on standard error. With the argument `--fail` it exits with 3.
// Windows arguments are read as wide strings and written as UTF-8, as a Rust
// program sees them.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

std::vector<std::string> arguments(int, char**) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    arg.pop_back();  // the terminator
    out.push_back(arg);
  }
  LocalFree(wide);
  return out;
}
#else
std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

int main(int argc, char** argv) {
  bool fail = false;
  for (const std::string& arg : arguments(argc, argv)) {
    std::printf("%s\n", arg.c_str());
    fail = fail || arg == "--fail";
  }
  std::fputs("--\n", stdout);
  std::fputs("noise\n", stderr);
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) std::fwrite(chunk, 1, n, stdout);
  return fail ? 3 : 0;
}
