// Turns source files into bridge inputs, so the bridge fuzzer can start from
// real definitions: wire_seeds OUT_DIR FILE...; a file that does not lex is
// skipped.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "check.h"
#include "lexer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wire_seeds OUT_DIR FILE...\n");
    return 2;
  }
  const std::string out_dir = argv[1];
  int written = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zx::SourceMap map;
    zx::Result<zx::TokenStream> tokens = zx::lex(source, map);
    if (!tokens.ok()) continue;
    const std::vector<uint8_t> wire = zx::fuzz::encode_input(tokens.value());
    std::string name = argv[i];
    name = name.substr(name.find_last_of('/') + 1);
    std::ofstream out(out_dir + "/" + name + ".wire", std::ios::binary);
    out.write(reinterpret_cast<const char*>(wire.data()),
              static_cast<std::streamsize>(wire.size()));
    ++written;
  }
  std::printf("%d seeds written\n", written);
  return 0;
}
