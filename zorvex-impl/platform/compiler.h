// Which compiler's extensions the engine may use. Every built-in, attribute
// and trait query it calls sits in one place (libc.h, traits.h, here, and the
// two helpers of arena.cpp and quote.cpp), under the one choice made here,
// with a standard path beside it that cl.exe and any other compiler take.
//
// ZX_GNU_BUILTINS: GCC or clang, clang-cl included, whose built-ins need no
// header. Otherwise, cl.exe among them, the standard library's names serve.
// ZX_CL_PATHS set from outside selects the standard paths on any compiler, so
// that what cl.exe compiles can be checked by clang-cl where no cl.exe runs.
#pragma once

#if (defined(__GNUC__) || defined(__clang__)) && !defined(ZX_CL_PATHS)
#define ZX_GNU_BUILTINS 1
#endif

#if defined(ZX_GNU_BUILTINS)
#define ZX_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define ZX_ALWAYS_INLINE
#endif
