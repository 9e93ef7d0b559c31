#include "unwind.h"

// <new> defines std::exception too, as the base of std::bad_alloc, for much
// less than what <exception> costs this unit to compile (see bench/log.md).
#include <new>

namespace zx {

void throw_bad_alloc() {
  throw std::bad_alloc();
}

bool run_guarded(void (*body)(void* context), void* context, const char** what) noexcept {
  const char* failure = nullptr;
  try {
    body(context);
    return true;
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unexpected exception";
  }
  if (what != nullptr) *what = failure;
  return false;
}

}  // namespace zx
