// Whether the engine may use the GCC and clang extensions. Each built-in,
// attribute and trait query it calls is written once (libc.h, traits.h,
// here, and one helper each in arena.cpp and quote.cpp), under this one
// choice, with the standard library's way beside it that cl.exe and any
// other compiler take. Only arena.h's sanitizer test asks the compiler
// directly, as each compiler answers it (cl.exe: __SANITIZE_ADDRESS__).
//
// ZX_GNU_BUILTINS: GCC, or clang with either driver (clang-cl defines
// __clang__ but not __GNUC__). Defining ZX_CL_PATHS selects the standard
// paths on any compiler, so that scripts/check-msvc can compile what cl.exe
// compiles, and run it, where there is no cl.exe.
#pragma once

#if (defined(__GNUC__) || defined(__clang__)) && !defined(ZX_CL_PATHS)
#define ZX_GNU_BUILTINS 1
#endif

#if defined(ZX_GNU_BUILTINS)
#define ZX_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define ZX_ALWAYS_INLINE
#endif
