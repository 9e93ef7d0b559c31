// Compiles the C++ engine into a static library linked into the proc macro,
// and probes the compiler for `Span::join`, which the bridge uses when the
// engine asks for a span covering several tokens.
//
// The script runs in every user's clean build, on its critical path, and so
// does its own compilation: it has no build dependencies (a C++ build crate
// and the crates under it would be compiled first) and is written with few
// closures and generic calls, which are what its compile time goes to. It
// does what such a crate would for this one library: find the compiler,
// honour CXX, CXXFLAGS, AR and CXXSTDLIB in their target-specific forms,
// spell flags for the compiler's family, compile the units in parallel
// within cargo's job budget, archive, and link the C++ runtime.
// The rustc probes run while the C++ compiles.

mod compiler;
mod ctx;
mod jobs;
mod link;
mod out;
mod probe;
mod text;
mod units;

use std::env;
use std::path::{Path, PathBuf};

use compiler::{compile_flags, find_compiler, object};
use ctx::{wants_debug_info, Ctx};
use jobs::{compile_units, succeeded};
use link::{archive, cxx_stdlib, links_shared, queried_file, spawn_file_query};
use out::{emit, emit_path, fail};
use probe::{spawn_probe, SPAN_JOIN_PROBE};
use text::{cat, replace};
use units::{cpp_sources, sort_sources, unity_units};

// Compile-time budget (g++ 12, CPU seconds of all engine sources as one
// unit, medians of alternating runs on a shared 15-core machine; the ratios
// hold better than the seconds):
//
//   engine, -O1     21.6 s with std::variant results and type nodes, maps
//                   and sets in the system layer; 13.8 s without them
//   engine, -Og      8.3 s (the same sources)
//   engine with Vec in place of std::vector and without <algorithm> and
//                   <iterator>: 26% fewer compiler instructions at -Og, 17%
//                   fewer at -O1 (cachegrind); CPU time with Vec alone
//                   -Og 7.2 s -> 5.6 s, -O1 11.0 s -> 8.4 s
//   engine with Str in place of std::string_view, no <string_view>: 4.0%
//                   fewer compiler instructions at -Og, 2.7% fewer at -O1;
//                   the engine's headers alone 41% fewer (774 M -> 454 M)
//   engine with Text in place of std::string, no <string>: about 0.85x
//                   the CPU at -Og and -O1 (noisy); tokens move in 27
//                   instructions instead of 45
//   clean -j2 build of a crate using the derive, on a loaded machine: the
//                   C++ is 7.1 s of 10.9 s wall; this script's own compile
//                   2.0 s, the proc-macro crate 1.1 s (quiet, before the
//                   changes above: 9.8 s of 13.4 s, 1.7 s, 1.2 s)
//   the same, quiet, not incremental (as from crates.io), with hot and
//                   other sources in units of their own (see unity_units):
//                   the C++ 2.7 s of 3.8 s, this script's compile 0.5 s,
//                   the proc-macro crate 0.3 s. On two jobs the units cost
//                   3161 M (hot, -O1), 6156 M and 2639 M (-Og) compiler
//                   instructions, against 7302 M and 5805 M for the two
//                   mixed units before. Without exception handling in all
//                   but unwind.cpp, and with templates reserving their
//                   room at once: 2952 M, 5516 M and 2632 M, and 159 M for
//                   unwind.cpp's own unit (7-10% less per unit). With an
//                   Optional, move and comparisons of the engine's own in
//                   place of <optional>, <utility> and <compare> (268 M of
//                   system headers per unit down to 102 M): 2695 M, 5079 M,
//                   2395 M and 159 M (8% less in all)
//
// Level, measured on the earlier sources in two units on two cores, with
// `zorvex-expand --raw` on 1,000 error types:
//
//   level   CPU to compile   run
//   -O0     22.2 s           1.62 s
//   -O1     26.8 s (+21%)    0.24 s
//   -O2     36.1 s (+63%)    0.28 s
//   -Os     29.3 s (+32%)    0.36 s
//   -Og     22% less CPU than -O1 (40% less on the current sources);
//           runs 1.3-1.8x slower than -O1
//
// Unoptimized, the engine is nearly all of the macro's share of `cargo
// check` (1,000 types: 2.7 s at -O0, 0.7 s at -O1, 0.9 s at -Og over the
// same code pasted in); -O2 buys nothing measurable over -O1. Most of the
// engine runs a few times per derive, though, and only the per-token loops
// (`HOT`) need -O1. Four units, CPU to compile and the share of checking
// 1,000 types in instructions (callgrind):
//
//   all -O1            14.4 s    975 M
//   HOT -O1, rest -Og  11.7 s    996 M (+2%)
//   all -Og            11.4 s   1151 M (+18%)
//
// So the hot units are -O1 and the others -Og, in every profile: every
// `cargo check` pays for the engine's speed, a clean build once for its
// compile. With the bridge's Rust side also made cheaper, the share was
// 858 M instructions against the syn yardstick's 1214 M: the engine 406 M,
// the compiler's side of the bridge calls 296 M, the bridge's Rust side the
// rest. Templates that reserve their room at once took it to 815 M, 810 M
// with the last generic call out of the bridge's literal path. Streams
// moved into the output instead of copied, 72-byte tokens, and tables in the
// per-character loops: 762 M; groups grown in one stream in the bridge:
// 743 M; repeated texts lexed once and the larger groups copied to exact
// size, for 2.2 MiB less peak memory: 750 M; 48-byte tokens (a group's
// spans in the room of the text it never has), arms and impls written
// straight into their stream: 702 M; the engine's storage from an arena in
// each bridge call: 698 M, and back to the peak memory of 72-byte tokens.
// These cost the two -j2 units 1.1% more compiler instructions (9.89 G ->
// 10.00 G). The engine alone, run outside the compiler on the same 1,000
// derives: 374 M -> 328 M -> 268 M instructions and about a fifth less
// time (callgrind counts a large memcpy per byte, so the instructions
// understate it). Levels there, before those changes: HOT -O2 and the rest
// -O1 340 M (-9%), all -O2 334 M (-11%), all -O1 357 M: not worth what the
// higher levels cost every clean build. Then the templates: each call-site
// stretch of one without a hole written as one Run entry of the bridge's
// text, made once: 678 M; each template read once, in a static, into the
// steps that fill it (quote_read.cpp, a cold source): 636 M; cheaper output
// records and constant-initialized templates: 625 M; the parser's peeks
// looking at the cursor's entry first, a Run keeping its tokens' steps so
// that a fill away from the call site lexes nothing, vectors that never had
// storage destroyed without a call, and arena.cpp and vec.cpp among the hot
// sources: 597 M against the yardstick's 1213 M (0.49x). The engine alone:
// 264 M -> 169 M. The -j2 units, with this script's own flags, counted the
// same way before and after these: 11.07 G -> 11.36 G compiler instructions
// (+2.6%), the larger lane 5.50 G -> 5.82 G. Then the levels themselves,
// with GCC: -Og inlining a static function into its one caller, and both
// levels without the passes that cost compile time and buy the engine
// nothing (GCC_HOT, GCC_COLD): the -j2 units 11.38 G -> 9.73 G compiler
// instructions, the larger lane 5.71 G -> 4.92 G (both counted the same
// way), the engine alone 169.2 M -> 165.4 M, the share 597 M -> 592 M.
// The levels are the same in every profile; CXXFLAGS, which come last, can
// change them. Without -Wall -Wextra where warnings are not errors, and
// the handler's unit on <new> alone: 9.73 G -> 9.46 G, the larger lane
// 4.92 G -> 4.76 G. Six more passes off in GCC_HOT, the containers' type
// traits from the compiler's built-in queries instead of <type_traits>
// (whose instantiations cost the -Og units most), and the C library's calls
// as GCC's and clang's built-ins instead of <cstdlib>, <cstring> and <bit>:
// 8.77 G, the larger lane 4.52 G, the engine's headers in each unit 221 M ->
// 139 M; the two lanes compiled alternately, 25 rounds: 0.92x the time.
// Debug info at -O1: -g costs +38%, line tables (-g1) +8%.
//
// Around the compiles, on the same path: GNU ar indexing the archive took
// 40 ms where LLVM's linker plugin is installed (it loads every plugin it
// finds), under 5 ms with GCC's named; linking the proc macro took 184 ms,
// 151 ms without the standard library's debug info (30 runs each).
//
// This script's own compile: 0.50-0.59 s wall alone (an empty build script:
// 0.13-0.15 s). The standard sorts and iterator adapters were a quarter of it,
// hence the plain loops. Text put together without `format!`, the standard
// string searches, `replace`, `join` and closures, and messages passed as
// parts so that no call site drops a temporary: 0.82x the wall time and 0.78x
// the CPU of before on two cores (0.80 s -> 0.62 s, 20 alternating runs), the
// generic code instantiated here 40% smaller. Now 0.33-0.39 s alone, 809 M
// rustc instructions, 265 M with nothing reachable from `main` (checking
// the code, and linking): the rest is code generation, spread over the
// functions here and the drops and unwinding paths of their temporaries.

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap_or_default());
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").unwrap_or_default());
    let target = env::var("TARGET").unwrap_or_default();
    let host = env::var("HOST").unwrap_or_default();
    let ctx = Ctx {
        kind: if target == host { "HOST" } else { "TARGET" },
        target_u: replace(&target, "-", "_"),
        cross: target != host,
        target,
    };
    // Printed only when the build succeeds: a failed script is run again in
    // any case, and its output is then just the message.
    let mut out = String::from(
        "cargo:rerun-if-changed=build\n\
         cargo:rerun-if-env-changed=ZORVEX_CXX_WERROR\n\
         cargo:rerun-if-env-changed=CARGO_ENCODED_RUSTFLAGS\n\
         cargo:rustc-check-cfg=cfg(zorvex_span_join)\n\
         cargo:rustc-check-cfg=cfg(zorvex_span_join_gated)\n",
    );

    // Where joining is still behind its feature gate, the crate opts into it.
    let gated = cat(&["#![feature(proc_macro_span)]\n", SPAN_JOIN_PROBE]);
    let join = spawn_probe(&out_dir, "span_join", SPAN_JOIN_PROBE);
    let join_gated = spawn_probe(&out_dir, "span_join_gated", &gated);

    let mut cxx = find_compiler(&ctx, &mut out);
    let mut sources = Vec::new();
    for dir in &["platform", "src"] {
        let dir = root.join(dir);
        // A directory watch also catches files being added or removed.
        emit_path(&mut out, "rerun-if-changed=", &dir);
        cpp_sources(&dir, &mut sources);
    }
    sort_sources(&mut sources);
    for (_, source) in &sources {
        emit_path(&mut out, "rerun-if-changed=", source);
    }
    if sources.is_empty() {
        fail(&["no C++ sources found under ", &root.to_string_lossy()]);
    }
    let (units, fast, handler) = unity_units(&out_dir, &sources);
    let flags = compile_flags(&ctx, &cxx, &root, &mut out);
    // A level of the user's is taken as it stands, without the passes that
    // GCC_HOT and GCC_COLD leave out.
    for flag in &flags {
        if flag.starts_with("-O") {
            cxx.tune = false;
        }
    }
    let (stdlib, chosen) = cxx_stdlib(&ctx, &mut out);
    let runtime = match &stdlib {
        Some(lib) if chosen && lib == "stdc++" => spawn_file_query(&cxx, &flags, "libsupc++.a"),
        _ => None,
    };
    // GNU ar loads every linker plugin it finds to index an archive, and
    // where LLVM's is installed that takes 40 ms, longer than the archiving.
    // Naming GCC's own plugin stops the search.
    let plugin = if cxx.clang || ctx.is("apple") {
        None
    } else {
        spawn_file_query(&cxx, &flags, "liblto_plugin.so")
    };
    compile_units(&cxx, &flags, &units, fast, handler, &out_dir, &mut out);
    archive(&ctx, &cxx, &out_dir, &units, queried_file(plugin), &mut out);

    emit_path(&mut out, "rustc-link-search=native=", &out_dir);
    out += "cargo:rustc-link-lib=static=zorvex_engine\n";
    // The engine needs only the language runtime (operator new, exceptions),
    // which libsupc++ holds. Linked statically, it keeps the compiler from
    // loading all of libstdc++ (1.2 MiB more resident memory in every
    // compilation that uses the derive). The shared library stays on the
    // line after it, so anything the engine ever needs beyond libsupc++ is
    // still found there; the linker records it only if something is.
    let runtime_dir = match queried_file(runtime) {
        Some(lib) => lib.parent().map(Path::to_path_buf),
        None => None,
    };
    if let (Some(dir), Some(unit)) = (runtime_dir, units.get(handler)) {
        if links_shared(&cxx, &dir, &object(&cxx, unit), &out_dir) {
            emit_path(&mut out, "rustc-link-search=native=", &dir);
            out += "cargo:rustc-link-lib=static=supc++\n";
        }
    }
    if let Some(stdlib) = &stdlib {
        emit(&mut out, "rustc-link-lib=", stdlib);
    }
    // A proc macro is a shared object, which ELF linkers let have undefined
    // symbols; the compiler would then only fail to load it, saying the crate
    // cannot be found. Insist on a complete engine at link time instead.
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    if os == "linux" || os == "android" {
        out += "cargo:rustc-link-arg=-Wl,--no-undefined\n";
        // Where the profile asks for no debug info, the proc macro would
        // still carry the standard library's: 4.8 MiB that the linker spends
        // 30 ms writing. Cargo strips a binary built without debug info the
        // same way.
        if !wants_debug_info() {
            out += "cargo:rustc-link-arg=-Wl,--strip-debug\n";
        }
    }

    let join = succeeded(join);
    let join_gated = succeeded(join_gated);
    if join || join_gated {
        out += "cargo:rustc-cfg=zorvex_span_join\n";
    }
    if join_gated && !join {
        out += "cargo:rustc-cfg=zorvex_span_join_gated\n";
    }
    print!("{out}");
}
