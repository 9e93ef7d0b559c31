// Arbitrary bytes through the bridge's entry, as the compiler's side would
// hand them over: whatever they hold, the answer is a well-formed output
// buffer whose spans name only ids the input carried, and releasing it is
// all the clean-up there is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge.h"
#include "check.h"
#include "lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zx;
  std::vector<uint32_t> ids;
  if (size >= 2) {
    Result<TokenStream> decoded = decode_tokens(data + 2, size - 2);
    if (decoded.ok()) {
      for (const Token& t : decoded.value().tokens) {
        ids.push_back(t.span.a);
        if (t.is_group()) ids.push_back(t.group.open.a);
      }
    }
  }
  std::sort(ids.begin(), ids.end());
  zorvex_buffer out = zorvex_derive_error(data, size);
  fuzz::check_wire_output(out.data, out.len, ids);
  zorvex_free(out);
  return 0;
}
