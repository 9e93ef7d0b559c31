// Running out of memory is the one failure the engine does not return as a
// value: it is a C++ exception, thrown where an allocation fails and caught
// only where the bridge is entered. This module is the only code compiled
// with exception handling. Everything else is compiled without it but with
// unwind tables, so a failure passes through those frames without running
// their cleanups: the memory of that one derive is not released, and the
// compiler gets an error message instead of a crash.
#pragma once

namespace zx {

// Throws std::bad_alloc.
[[noreturn]] void throw_bad_alloc();

// Runs body(context). If it throws, returns false with *what set to a
// description of the failure (when `what` is not null).
bool run_guarded(void (*body)(void* context), void* context, const char** what) noexcept;

}  // namespace zx
