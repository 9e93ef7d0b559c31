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

use std::env;
use std::fs::{self, File};
use std::io::{Read, Write};
use std::path::{Path, PathBuf};
use std::process::{self, Child, Command, Stdio};
use std::time::Duration;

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
        "cargo:rerun-if-changed=build.rs\n\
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

// Text is put together by the helpers below rather than with `format!`, the
// standard searches, `replace`, `join` and iterator adapters: in this
// unoptimized script each of those costs more to compile than a loop, and a
// call site that holds no temporary to drop costs least of all.

fn cat(parts: &[&str]) -> String {
    let mut text = String::new();
    for part in parts {
        text += part;
    }
    text
}

// Appends the directive `cargo:<key><value>`.
fn emit(out: &mut String, key: &str, value: &str) {
    *out += "cargo:";
    *out += key;
    *out += value;
    out.push('\n');
}

// The path as `Path::display` shows it.
fn emit_path(out: &mut String, key: &str, path: &Path) {
    emit(out, key, &path.to_string_lossy());
}

fn has(text: &str, part: &str) -> bool {
    let (text, part) = (text.as_bytes(), part.as_bytes());
    let mut i = 0;
    while i + part.len() <= text.len() {
        if text[i..i + part.len()] == *part {
            return true;
        }
        i += 1;
    }
    false
}

// Every `from` in `text` replaced by `to`, scanning left to right as
// `str::replace` does; `from` is not empty.
fn replace(text: &str, from: &str, to: &str) -> String {
    assert!(!from.is_empty());
    let bytes = text.as_bytes();
    let mut result = String::new();
    let (mut start, mut i) = (0, 0);
    while i + from.len() <= bytes.len() {
        if bytes[i..i + from.len()] == *from.as_bytes() {
            result += &text[start..i];
            result += to;
            i += from.len();
            start = i;
        } else {
            i += 1;
        }
    }
    result += &text[start..];
    result
}

// What comes before the first `sep` in `text`, and what after it if there
// is one: one step of `str::split`.
fn cut(text: &str, sep: u8) -> (&str, Option<&str>) {
    let bytes = text.as_bytes();
    let mut i = 0;
    while i < bytes.len() {
        if bytes[i] == sep {
            return (&text[..i], Some(&text[i + 1..]));
        }
        i += 1;
    }
    (text, None)
}

// The words of `text` as `split_whitespace` gives them, or with `ascii` as
// `split_ascii_whitespace` does.
fn split_words(text: &str, ascii: bool, words: &mut Vec<String>) {
    let mut start = None;
    for (i, c) in text.char_indices() {
        let space = if ascii {
            c.is_ascii_whitespace()
        } else {
            c.is_whitespace()
        };
        match start {
            Some(s) if space => {
                words.push(String::from(&text[s..i]));
                start = None;
            }
            None if !space => start = Some(i),
            _ => {}
        }
    }
    if let Some(s) = start {
        words.push(String::from(&text[s..]));
    }
}

fn listed(list: &[&str], name: &str) -> bool {
    for entry in list {
        if *entry == name {
            return true;
        }
    }
    false
}

fn push_all(list: &mut Vec<String>, items: &[&str]) {
    for item in items {
        list.push(String::from(*item));
    }
}

struct Ctx {
    target: String,
    target_u: String,
    kind: &'static str,
    cross: bool,
}

impl Ctx {
    // The variable in the forms cc-based builds taught users to set, most
    // specific first: NAME_<target>, NAME_<target_with_underscores>,
    // HOST_NAME or TARGET_NAME, NAME. Each is watched for changes.
    fn var(&self, name: &str, out: &mut String) -> Option<(String, String)> {
        for form in 0..4 {
            let key = match form {
                0 => cat(&[name, "_", &self.target]),
                1 => cat(&[name, "_", &self.target_u]),
                2 => cat(&[self.kind, "_", name]),
                _ => String::from(name),
            };
            emit(out, "rerun-if-env-changed=", &key);
            if let Ok(value) = env::var(key.as_str()) {
                return Some((key, value));
            }
        }
        None
    }

    fn is(&self, part: &str) -> bool {
        has(&self.target, part)
    }
}

struct Cxx {
    // What is run: a wrapper such as ccache, or the compiler itself.
    program: PathBuf,
    // The compiler after a wrapper, then any flags written into CXX.
    args: Vec<String>,
    // How the user named the compiler, and where that name came from.
    name: String,
    origin: String,
    msvc: bool,
    clang: bool,
    // Known to be GCC, from its version text, and given no level in CXX or
    // CXXFLAGS: the levels of GCC_HOT and GCC_COLD apply.
    tune: bool,
}

const HINT: &str = "Install g++ 10 or later or clang++ 10 or later (MSVC 2019 16.11 or later \
                    on Windows), or point CXX at one, e.g. `CXX=/usr/bin/clang++ cargo build`.";

const NEEDS: &str = "zorvex needs a C++20 compiler to build its derive engine";

// Compiler wrappers that CXX may name before the compiler.
const WRAPPERS: [&str; 5] = ["ccache", "distcc", "sccache", "icecc", "cachepot"];

fn find_compiler(ctx: &Ctx, out: &mut String) -> Cxx {
    let mut words: Vec<String> = Vec::new();
    let origin = match ctx.var("CXX", out) {
        Some((key, value)) => {
            // An existing path is taken whole, so it may contain spaces.
            if Path::new(&value).exists() {
                words.push(value);
            } else {
                split_words(&value, false, &mut words);
            }
            key
        }
        None => {
            let names: &[&str] = if ctx.is("msvc") {
                &["cl.exe"]
            } else {
                &["c++", "g++", "clang++"]
            };
            for name in names {
                if words.is_empty() && find_program(name).is_some() {
                    words.push(String::from(*name));
                }
            }
            if words.is_empty() {
                let mut looked = String::new();
                for name in names {
                    if !looked.is_empty() {
                        looked += "`, `";
                    }
                    looked += name;
                }
                fail(&[
                    NEEDS,
                    " and found none (looked for `",
                    &looked,
                    "` on PATH). ",
                    HINT,
                ]);
            }
            String::from("PATH")
        }
    };
    if words.is_empty() {
        fail(&[NEEDS, ", and ", &origin, " is empty. ", HINT]);
    }
    let wrapped = words.len() > 1 && listed(&WRAPPERS, stem(&words[0]));
    let name = words[usize::from(wrapped)].clone();
    let Some(program) = find_program(&words[0]) else {
        fail_compiler(&words[0], &origin, "was not found. ");
    };
    let family = stem(&name);
    let msvc = has(family, "clang-cl") || family == "cl" || family.ends_with("-cl");
    let mut clang = !msvc && has(family, "clang");
    let mut tune = false;
    // What an ambiguous name such as `c++` really is: a cross build needs to
    // know whether it is clang, and only GCC takes some flags of unit_flags.
    if !msvc && !clang {
        let mut cmd = Command::new(&program);
        cmd.args(&words[1..]).arg("--version").stdin(Stdio::null());
        if let Ok(output) = cmd.output() {
            let text = String::from_utf8_lossy(&output.stdout);
            clang = has(&text, "clang");
            tune = !clang && has(&text, "Free Software Foundation");
        }
    }
    words.remove(0);
    Cxx {
        program,
        args: words,
        name,
        origin,
        msvc,
        clang,
        tune,
    }
}

fn stem(program: &str) -> &str {
    let bytes = program.as_bytes();
    let mut start = bytes.len();
    while start > 0 && bytes[start - 1] != b'/' && bytes[start - 1] != b'\\' {
        start -= 1;
    }
    let name = &program[start..];
    name.strip_suffix(".exe").unwrap_or(name)
}

// Where a program named without a directory would be found on PATH; a name
// with a directory only has to exist.
fn find_program(name: &str) -> Option<PathBuf> {
    let path = Path::new(name);
    let mut components = path.components();
    if components.next().is_some() && components.next().is_some() {
        return if path.exists() {
            Some(path.to_path_buf())
        } else {
            None
        };
    }
    let exe = if cfg!(windows) && path.extension().is_none() {
        cat(&[name, ".exe"])
    } else {
        String::from(name)
    };
    for dir in env::split_paths(&env::var_os("PATH")?) {
        let candidate = dir.join(&exe);
        if candidate.is_file() {
            return Some(candidate);
        }
    }
    None
}

fn compile_flags(ctx: &Ctx, cxx: &Cxx, root: &Path, out: &mut String) -> Vec<String> {
    // Warnings only where they are errors too: the engine's own tests build
    // that way. Cargo shows a dependency from a registry none of its
    // warnings, and asking for them costs 2% of the compile.
    let werror = matches!(env::var("ZORVEX_CXX_WERROR").as_deref(), Ok("1"));
    // Line tables only, and only when the profile asks for debug info (for a
    // dependency's proc macro it usually does not): full `-g` costs a third
    // more compile time.
    let debug = wants_debug_info();
    let mut all = cxx.args.clone();
    let include;
    if cxx.msvc {
        let crt = match env::var("CARGO_CFG_TARGET_FEATURE") {
            Ok(features) if has(&features, "crt-static") => "/MT",
            _ => "/MD",
        };
        push_all(
            &mut all,
            &["/nologo", "/std:c++20", "/EHsc", "/Brepro", crt],
        );
        if werror {
            push_all(&mut all, &["/W4", "/WX"]);
        }
        include = "/I";
    } else {
        push_all(
            &mut all,
            &["-std=c++20", "-ffunction-sections", "-fdata-sections"],
        );
        if debug {
            push_all(&mut all, &["-g1"]);
        }
        if !ctx.is("windows") && !ctx.is("-none-") && !ctx.is("uefi") {
            push_all(&mut all, &["-fPIC"]);
        }
        let mut target = None;
        if cxx.clang {
            if ctx.cross {
                target = Some(cat(&["--target=", &clang_target(&ctx.target)]));
            }
        } else if ctx.is("i686") || ctx.is("i586") {
            push_all(&mut all, &["-m32"]);
        } else if ctx.target == "x86_64-unknown-linux-gnux32" {
            push_all(&mut all, &["-mx32"]);
        } else if ctx.is("x86_64") || ctx.is("powerpc64") {
            push_all(&mut all, &["-m64"]);
        }
        if werror {
            push_all(&mut all, &["-Wall", "-Wextra", "-Werror"]);
        }
        if let Some(target) = target {
            all.push(target);
        }
        include = "-I";
    }
    all.push(cat(&[include, &root.join("platform").to_string_lossy()]));
    all.push(cat(&[include, &root.join("src").to_string_lossy()]));
    // Last, so that the user's flags win.
    if let Some((_, value)) = ctx.var("CXXFLAGS", out) {
        split_words(&value, true, &mut all);
    }
    all
}

fn wants_debug_info() -> bool {
    match env::var("DEBUG") {
        Ok(v) => v != "false" && v != "0",
        Err(_) => false,
    }
}

fn clang_target(target: &str) -> String {
    if let Some(rest) = target.strip_prefix("aarch64-apple-") {
        return cat(&["arm64-apple-", rest]);
    }
    replace(
        &replace(target, "riscv64gc-", "riscv64-"),
        "riscv32gc-",
        "riscv32-",
    )
}

fn object(cxx: &Cxx, source: &Path) -> PathBuf {
    source.with_extension(if cxx.msvc { "obj" } else { "o" })
}

// The unit's own flags (its level, whether it handles exceptions) go after
// the compiler's own words and before every other flag, so that an -O in
// CXXFLAGS still wins.
fn compile_command(cxx: &Cxx, flags: &[String], source: &Path, unit: &[&str]) -> Command {
    let mut cmd = Command::new(&cxx.program);
    let own = cxx.args.len().min(flags.len());
    cmd.args(&flags[..own])
        .args(unit)
        .args(&flags[own..])
        .stdin(Stdio::null());
    let obj = object(cxx, source);
    let obj = obj.to_string_lossy();
    if cxx.msvc {
        cmd.arg("/c").arg(source).arg(cat(&["/Fo", &obj]));
    } else {
        cmd.arg("-c").arg(source).arg("-o").arg(&*obj);
    }
    cmd
}

// Compiles every unit, as many at once as cargo's job budget allows. Each
// compiler writes to a log beside its object, so no pipe can fill up while
// another compile is being waited on.
fn compile_units(
    cxx: &Cxx,
    flags: &[String],
    units: &[PathBuf],
    fast: usize,
    handler: usize,
    out_dir: &Path,
    out: &mut String,
) {
    let mut jobs = Jobs::from_env();
    let mut next = 0;
    let mut running: Vec<(usize, Child)> = Vec::new();
    let mut failed: Option<usize> = None;
    loop {
        // The script's own job slot runs the first compile; each further one
        // needs a token.
        while failed.is_none()
            && next < units.len()
            && (running.len() <= jobs.held.len() || jobs.take())
        {
            match spawn_logged(
                compile_command(
                    cxx,
                    flags,
                    &units[next],
                    unit_flags(cxx, next, fast, handler),
                ),
                &units[next].with_extension("log"),
            ) {
                Ok(child) => running.push((next, child)),
                Err(e) => {
                    jobs.release_all();
                    let why = cat(&["could not be run: ", &format!("{e}"), ". "]);
                    fail_compiler(&cxx.name, &cxx.origin, &why);
                }
            }
            next += 1;
        }
        let mut i = 0;
        while i < running.len() {
            match running[i].1.try_wait() {
                Ok(None) => i += 1,
                done => {
                    if failed.is_none() && !matches!(done, Ok(Some(status)) if status.success()) {
                        failed = Some(running[i].0);
                    }
                    running.swap_remove(i);
                }
            }
        }
        while jobs.held.len() > running.len().saturating_sub(1) {
            jobs.release();
        }
        if running.is_empty() && (next == units.len() || failed.is_some()) {
            break;
        }
        // A lane waits for this poll between its units: 1 ms of latency at
        // most, for a thousand wake-ups a second that cost nothing measurable.
        std::thread::sleep(Duration::from_millis(1));
    }

    if let Some(unit) = failed {
        let log = fs::read_to_string(units[unit].with_extension("log")).unwrap_or_default();
        eprintln!(
            "{:?}\n{log}",
            compile_command(
                cxx,
                flags,
                &units[unit],
                unit_flags(cxx, unit, fast, handler)
            )
        );
        if !supports_cxx20(cxx, out_dir) {
            fail_compiler(
                &cxx.name,
                &cxx.origin,
                "cannot compile C++20 (its output is below). ",
            );
        }
        fail(&[
            "compiling zorvex's C++ engine with `",
            &cxx.name,
            "` failed (its output is below)",
        ]);
    }
    for unit in units {
        let log = fs::read_to_string(unit.with_extension("log")).unwrap_or_default();
        // Its lines as `str::lines` gives them.
        let mut rest = Some(log.as_str());
        while let Some(text) = rest {
            let (line, after) = cut(text, b'\n');
            rest = after;
            if after.is_some() {
                emit(out, "warning=", line.strip_suffix('\r').unwrap_or(line));
            } else if !line.is_empty() {
                emit(out, "warning=", line);
            }
        }
    }
}

fn spawn_logged(mut cmd: Command, log: &Path) -> std::io::Result<Child> {
    let file = File::create(log)?;
    cmd.stdout(file.try_clone()?).stderr(file).spawn()
}

// Run only after a compile failed: whether the compiler takes a small file of
// the C++20 the engine relies on. Only the standard is asked for, so that a
// bad flag of the user's is reported as what it is.
fn supports_cxx20(cxx: &Cxx, out_dir: &Path) -> bool {
    let mut flags = cxx.args.clone();
    push_all(
        &mut flags,
        &[if cxx.msvc { "/std:c++20" } else { "-std=c++20" }],
    );
    let file = out_dir.join("cxx20_check.cpp");
    let text = "#include <compare>\n#include <string_view>\n\
                struct P { int a; auto operator<=>(const P&) const = default; };\n\
                static_assert(std::string_view(\"ab\").starts_with('a'));\n\
                static_assert(P{1} < P{2});\n";
    if fs::write(&file, text).is_err() {
        return true;
    }
    let log = out_dir.join("cxx20_check.log");
    succeeded(spawn_logged(compile_command(cxx, &flags, &file, &[]), &log).ok())
}

// Job tokens taken beyond the one cargo gave the script. On Linux they come
// from cargo's jobserver (a pipe or a fifo named in CARGO_MAKEFLAGS), read
// without blocking through a descriptor of our own so the wait loop can also
// watch the compilers; elsewhere NUM_JOBS bounds them.
struct Jobs {
    pipe: Option<File>,
    spare: usize,
    held: Vec<u8>,
}

impl Jobs {
    fn from_env() -> Jobs {
        let pipe = jobserver_pipe();
        let spare = if pipe.is_some() {
            0
        } else {
            num_jobs().saturating_sub(1)
        };
        Jobs {
            pipe,
            spare,
            held: Vec::new(),
        }
    }

    fn take(&mut self) -> bool {
        let mut byte = [b'+'];
        let got = match &mut self.pipe {
            Some(pipe) => matches!(pipe.read(&mut byte), Ok(1)),
            None if self.spare > 0 => {
                self.spare -= 1;
                true
            }
            None => false,
        };
        if got {
            self.held.push(byte[0]);
        }
        got
    }

    fn release(&mut self) {
        if let Some(byte) = self.held.pop() {
            match &mut self.pipe {
                Some(pipe) => drop(pipe.write_all(&[byte])),
                None => self.spare += 1,
            }
        }
    }

    fn release_all(&mut self) {
        while !self.held.is_empty() {
            self.release();
        }
    }
}

fn num_jobs() -> usize {
    match env::var("NUM_JOBS") {
        Ok(jobs) => jobs.parse().unwrap_or(1),
        Err(_) => 1,
    }
}

#[cfg(target_os = "linux")]
fn jobserver_pipe() -> Option<File> {
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    // O_NONBLOCK has this value on these architectures only; elsewhere the
    // job count falls back to NUM_JOBS.
    let o_nonblock = cfg!(any(
        target_arch = "x86",
        target_arch = "x86_64",
        target_arch = "arm",
        target_arch = "aarch64",
        target_arch = "riscv64",
        target_arch = "powerpc64",
        target_arch = "s390x",
        target_arch = "loongarch64"
    ));
    if !o_nonblock {
        return None;
    }
    let makeflags = env::var("CARGO_MAKEFLAGS").ok()?;
    let mut flags = Vec::new();
    split_words(&makeflags, false, &mut flags);
    let mut auth = None;
    for flag in &flags {
        auth = flag
            .strip_prefix("--jobserver-auth=")
            .or(flag.strip_prefix("--jobserver-fds="))
            .or(auth);
    }
    let auth = auth?;
    let path = match auth.strip_prefix("fifo:") {
        Some(path) => PathBuf::from(path),
        None => PathBuf::from(cat(&["/proc/self/fd/", cut(auth, b',').0])),
    };
    // A descriptor that was not passed down may have been reused for
    // something else: only a pipe or fifo is the jobserver.
    if !fs::metadata(&path).ok()?.file_type().is_fifo() {
        return None;
    }
    fs::OpenOptions::new()
        .read(true)
        .write(true)
        .custom_flags(0o4000)
        .open(path)
        .ok()
}

#[cfg(not(target_os = "linux"))]
fn jobserver_pipe() -> Option<File> {
    None
}

fn archive(
    ctx: &Ctx,
    cxx: &Cxx,
    out_dir: &Path,
    units: &[PathBuf],
    mut plugin: Option<PathBuf>,
    out: &mut String,
) {
    let ar = ctx.var("AR", out);
    let msvc = ctx.is("msvc");
    let lib = out_dir.join(if msvc {
        "zorvex_engine.lib"
    } else {
        "libzorvex_engine.a"
    });
    loop {
        let mut cmd = Command::new(match &ar {
            Some((_, ar)) => ar.as_str(),
            None if msvc => "lib.exe",
            None => "ar",
        });
        if msvc {
            cmd.arg("/NOLOGO")
                .arg(cat(&["/OUT:", &lib.to_string_lossy()]));
        } else {
            if let Some(plugin) = &plugin {
                cmd.arg("--plugin").arg(plugin);
            }
            cmd.arg("crs").arg(&lib);
        }
        for unit in units {
            cmd.arg(object(cxx, unit));
        }
        // A stale archive would keep the objects of units that no longer
        // exist.
        let _ = fs::remove_file(&lib);
        let detail = match cmd.stdin(Stdio::null()).output() {
            Ok(o) if o.status.success() => return,
            // An archiver that does not know --plugin gets a second try.
            Ok(_) if plugin.is_some() => {
                plugin = None;
                continue;
            }
            Ok(o) => String::from(String::from_utf8_lossy(&o.stderr).trim()),
            Err(e) => format!(
                "{:?} could not be run: {e} (set AR to the archiver)",
                cmd.get_program()
            ),
        };
        fail(&["archiving zorvex's C++ engine failed: ", &detail]);
    }
}

// The C++ standard library to link, and whether it was chosen here rather
// than named by the user's CXXSTDLIB.
fn cxx_stdlib(ctx: &Ctx, out: &mut String) -> (Option<String>, bool) {
    if let Some((_, lib)) = ctx.var("CXXSTDLIB", out) {
        return (if lib.is_empty() { None } else { Some(lib) }, false);
    }
    let lib = if ctx.is("msvc") {
        return (None, true);
    } else if ctx.is("apple") || ctx.is("freebsd") || ctx.is("openbsd") {
        "c++"
    } else if ctx.is("android") {
        "c++_shared"
    } else {
        "stdc++"
    };
    (Some(String::from(lib)), true)
}

// Asks the compiler where a file of its own is, while the engine compiles.
fn spawn_file_query(cxx: &Cxx, flags: &[String], name: &str) -> Option<Child> {
    if cxx.msvc {
        return None;
    }
    let mut cmd = Command::new(&cxx.program);
    cmd.args(flags)
        .arg(cat(&["-print-file-name=", name]))
        .stdin(Stdio::null())
        .stdout(Stdio::piped())
        .stderr(Stdio::null());
    cmd.spawn().ok()
}

// The file asked for, if the compiler has it: without it, the compiler
// prints the bare name back.
fn queried_file(query: Option<Child>) -> Option<PathBuf> {
    let output = query?.wait_with_output().ok()?;
    if !output.status.success() {
        return None;
    }
    let path = PathBuf::from(String::from_utf8(output.stdout).ok()?.trim());
    if !path.is_absolute() || !path.is_file() {
        return None;
    }
    Some(path)
}

// Whether the static libsupc++ in `dir` can go into a shared object, as the
// proc macro is: where it was built without -fPIC, the link would fail.
// Checked by linking the handler's object, which needs that runtime, into
// a shared object of its own (a few hundredths of a second).
fn links_shared(cxx: &Cxx, dir: &Path, object: &Path, out_dir: &Path) -> bool {
    let mut cmd = Command::new(&cxx.program);
    cmd.args(&cxx.args[..])
        .arg("-shared")
        .arg("-nostdlib")
        .arg("-o")
        .arg(out_dir.join("runtime_check.so"))
        .arg(object)
        .arg(cat(&["-L", &dir.to_string_lossy()]))
        .arg("-Wl,-Bstatic")
        .arg("-lsupc++")
        .arg("-Wl,-Bdynamic");
    succeeded(spawn_logged(cmd, &out_dir.join("runtime_check.log")).ok())
}

// Stops the build with one message, the concatenated `parts`, and no panic:
// cargo shows it as the error.
fn fail(parts: &[&str]) -> ! {
    println!("cargo::error={}", cat(parts));
    process::exit(1);
}

// Fails on the compiler `name`, which `origin` named: `why` it cannot serve.
fn fail_compiler(name: &str, origin: &str, why: &str) -> ! {
    fail(&[NEEDS, ", and `", name, "` (from ", origin, ") ", why, HINT]);
}

// Much of the time of a small translation unit goes to the headers it
// shares with all the others, so the sources are compiled as a few units
// that each include several of them: one lane per job cargo grants, at
// least two and at most eight. Measured at -O1 with std::vector, std::string and
// std::string_view (wall / CPU, same machine):
//
//   1 unit, 1 core     21.3 s / 20.4 s
//   2 units, 2 cores   13.3 s / 23 s      3 or 4 units on 2 cores: 14-18 s
//   4 units, 15 cores  7.5-10.5 s / 25-32 s
//   8 units, 15 cores  10.5-11.6 s / 45 s
//
// Without those headers a unit costs much less to start, and with the hot
// sources at -O1 and the rest at -Og the build script's run at -j15 takes
// 2.6 s with four units and 1.9 s with eight. The heaviest unit bounds the
// wall time, so sources are dealt out by size.
fn unit_count() -> usize {
    num_jobs().clamp(2, 8)
}

// The sources whose loops run for every token of every derive: the token
// stream, the token buffer and its cursor, template filling and the bridge,
// and the storage every vector takes. They are compiled optimized; the rest,
// which runs a few times per derive, at a level that costs less to compile.
const HOT: [&str; 7] = [
    "token.cpp",
    "buffer.cpp",
    "parse.cpp",
    "quote.cpp",
    "bridge.cpp",
    "arena.cpp",
    "vec.cpp",
];

// How many units hold the hot sources. Those are the first units, and the
// only ones compiled -O1.
fn hot_units(lanes: usize) -> usize {
    if lanes <= 4 {
        1
    } else {
        2
    }
}

// The first `fast` units are -O1, the rest -Og. Only the unit `handler`
// (see unwind.h) is compiled with exception handling; the others without
// it, but with unwind tables so that an exception can pass through them.
fn unit_flags(cxx: &Cxx, unit: usize, fast: usize, handler: usize) -> &'static [&'static str] {
    if cxx.msvc {
        &["/O1"]
    } else if unit == handler {
        &["-Og"]
    } else if unit < fast && cxx.tune {
        &GCC_HOT
    } else if unit < fast {
        &["-O1", "-fno-exceptions", "-funwind-tables"]
    } else if cxx.tune {
        &GCC_COLD
    } else {
        &["-Og", "-fno-exceptions", "-funwind-tables"]
    }
}

// GCC's -O1 for the hot units, without the passes that cost their compile
// time and buy the engine nothing. Each was measured alone and among the
// others (g++ 12, the hot unit of a two-job build, and the engine replaying
// 1,000 derives): together they take 22% off the hot unit's compile (3293 M
// -> 2585 M instructions) and the engine runs as fast as at plain -O1
// (within 0.05%). Leaving any one of them out costs 9 M (the smallest) to
// 123 M (-fno-tree-pta) more compile. The passes whose absence slows the
// engine stay: jump threading, dominator optimizations, branch
// probabilities, copying loop headers, shrink-wrapping. The last six,
// measured the same way on the current sources, take 6.7% more off the hot
// unit (2547 M -> 2377 M) for an engine 1.1% slower (165.4 M -> 167.2 M
// instructions replaying); -fno-ipa-modref would take 19 M more, but GCC 10
// lacks it. GCC 10 has every one of these flags.
const GCC_HOT: [&str; 27] = [
    "-O1",
    "-fno-tree-pta",
    "-fno-tree-ccp",
    "-fno-dse",
    "-fno-tree-dse",
    "-fno-lifetime-dse",
    "-fno-if-conversion",
    "-fno-if-conversion2",
    "-fno-move-loop-invariants",
    "-fno-tree-loop-im",
    "-fno-tree-loop-ivcanon",
    "-fno-tree-scev-cprop",
    "-fno-tree-slsr",
    "-fno-tree-copy-prop",
    "-fno-forward-propagate",
    "-fno-reorder-blocks",
    "-fno-combine-stack-adjustments",
    "-fno-compare-elim",
    "--param=max-combine-insns=2",
    "-fno-tree-fre",
    "-fira-region=one",
    "-fno-cprop-registers",
    "-fno-tree-sink",
    "-fno-ipa-pure-const",
    "-fno-tree-reassoc",
    "-fno-exceptions",
    "-funwind-tables",
];

// GCC's -Og for the other units, measured the same way on the two -Og units
// of a two-job build. GCC's -Og keeps a static function that has one caller
// out of line: inlined, the units compile in 1% fewer instructions and the
// engine runs 1.3% faster. Without the passes after it as well, the units
// compile in 12-13% fewer instructions (5374 M -> 4741 M and 2501 M -> 2201
// M) and the engine runs 1% faster still. The set was measured as a whole,
// as what one pass does to the engine's speed depends on which others are
// off. The early inliner, frame pointer omission and jump threading stay:
// without them the units cost more to compile.
const GCC_COLD: [&str; 18] = [
    "-Og",
    "-finline-functions-called-once",
    "-fno-forward-propagate",
    "-fno-guess-branch-probability",
    "-fno-cprop-registers",
    "-fno-tree-ccp",
    "-fno-dce",
    "-fno-lifetime-dse",
    "-fno-reorder-blocks",
    "-fno-ipa-pure-const",
    "-fira-region=one",
    "-fno-tree-dominator-opts",
    "-fno-compare-elim",
    "-fno-combine-stack-adjustments",
    "-fno-tree-copy-prop",
    "-fno-tree-fre",
    "-fno-exceptions",
    "-funwind-tables",
];

// The source compiled with exception handling, in a unit of its own.
const HANDLER: &str = "unwind.cpp";

fn is_hot(source: &Path) -> bool {
    match source.file_name() {
        Some(name) => match name.to_str() {
            Some(name) => listed(&HOT, name),
            None => false,
        },
        None => false,
    }
}

// What starting a unit costs, its headers, in bytes of source at -Og: the
// engine's headers take 139 M compiler instructions, about what 4 KB of its
// sources do.
const UNIT_START: u64 = 4_000;

// In compiler instructions, a hot source at GCC_HOT's level costs about what
// other code of its size does at GCC_COLD's (0.97 times; 1.4 times at plain
// -O1 against plain -Og), though GCC spends 1.08 times as long on each of
// its instructions, so it weighs 1.06. Another source at -O1 costs about 1.85 times, so hot and
// other sources never share a unit. Each of cargo's jobs is a lane: the
// hot units take the first lanes, then each other source, largest first,
// joins the -Og unit of the lane with the least work so far. A lane with a
// hot unit and a -Og unit runs them one after the other, so those -Og units
// are started last, the larger first. The handler source has a unit of its
// own, after the others. Returns the units, how many of them at the front are
// hot, and which one is the handler's.
fn unity_units(out_dir: &Path, sources: &[(u64, PathBuf)]) -> (Vec<PathBuf>, usize, usize) {
    let lanes = unit_count().min(sources.len()).max(1);
    let hot = hot_units(lanes).min(lanes);
    // At most eight lanes (see unit_count).
    let mut load = [0u64; 8];
    let mut cold = [0u64; 8];
    let mut hot_texts = Vec::new();
    let mut texts = Vec::new();
    for lane in 0..lanes {
        if lane < hot {
            hot_texts.push(String::new());
        }
        texts.push(String::new());
    }
    let mut handler = String::new();
    for (size, source) in sources {
        let line = cat(&["#include \"", &source.to_string_lossy(), "\"\n"]);
        if matches!(source.file_name(), Some(name) if name == HANDLER) {
            handler = line;
        } else if is_hot(source) {
            let mut lane = 0;
            for i in 1..hot {
                if load[i] < load[lane] {
                    lane = i;
                }
            }
            if hot_texts[lane].is_empty() {
                load[lane] += UNIT_START;
            }
            load[lane] += size + size / 16;
            hot_texts[lane] += &line;
        } else {
            let mut lane = 0;
            for i in 1..lanes {
                if cost(&load, &cold, i) < cost(&load, &cold, lane) {
                    lane = i;
                }
            }
            load[lane] = cost(&load, &cold, lane) + size;
            cold[lane] += size;
            texts[lane] += &line;
        }
    }
    // Hot units, then the -Og units of lanes without one, then the rest.
    let mut order: Vec<String> = Vec::new();
    for text in &mut hot_texts {
        if !text.is_empty() {
            order.push(std::mem::take(text));
        }
    }
    let fast = order.len();
    for lane in 0..lanes {
        if lane >= hot && cold[lane] > 0 {
            order.push(std::mem::take(&mut texts[lane]));
        }
    }
    for _ in 0..hot {
        let mut next = None;
        for lane in 0..hot {
            let larger = match next {
                Some(n) => cold[lane] > cold[n],
                None => true,
            };
            if cold[lane] > 0 && larger {
                next = Some(lane);
            }
        }
        if let Some(lane) = next {
            cold[lane] = 0;
            order.push(std::mem::take(&mut texts[lane]));
        }
    }
    let handler_unit = order.len();
    if !handler.is_empty() {
        order.push(handler);
    }
    let mut units = Vec::new();
    for text in &order {
        let text = text.as_str();
        let unit = out_dir.join(cat(&["engine_unit_", &units.len().to_string(), ".cpp"]));
        // Rewritten only when it changes, so an unchanged unit keeps its
        // timestamp.
        let same = match fs::read_to_string(&unit) {
            Ok(old) => old == text,
            Err(_) => false,
        };
        if !same && fs::write(&unit, text).is_err() {
            fail(&["writing ", &unit.to_string_lossy(), " failed"]);
        }
        units.push(unit);
    }
    (units, fast, handler_unit)
}

// What lane `i` would cost with one more -Og source: a lane's first one
// also starts its unit.
fn cost(load: &[u64], cold: &[u64], i: usize) -> u64 {
    load[i] + if cold[i] == 0 { UNIT_START } else { 0 }
}

// Each C++ source under `dir` with its size.
fn cpp_sources(dir: &Path, sources: &mut Vec<(u64, PathBuf)>) {
    let Ok(entries) = fs::read_dir(dir) else {
        fail(&["reading ", &dir.to_string_lossy(), " failed"]);
    };
    for entry in entries {
        let Ok(entry) = entry else { continue };
        let path = entry.path();
        if matches!(path.extension(), Some(ext) if ext == "cpp") {
            let size = match fs::metadata(&path) {
                Ok(meta) => meta.len(),
                Err(_) => 0,
            };
            sources.push((size, path));
        }
    }
}
// Largest first, then by path, so the units and the archive, and so the
// build, are the same on every machine. An insertion sort: the list is a
// few dozen files, and the standard sorts would be most of this script's
// own compile time.
fn sort_sources(sources: &mut [(u64, PathBuf)]) {
    for i in 1..sources.len() {
        let mut j = i;
        while j > 0
            && (sources[j].0 > sources[j - 1].0
                || (sources[j].0 == sources[j - 1].0 && sources[j].1 < sources[j - 1].1))
        {
            sources.swap(j, j - 1);
            j -= 1;
        }
    }
}

const SPAN_JOIN_PROBE: &str = r#"
extern crate proc_macro;
pub fn probe(a: proc_macro::Span, b: proc_macro::Span) -> Option<proc_macro::Span> {
    a.join(b)
}
"#;

// Whether the compiler in use accepts `source` as it is, started now and
// collected once the C++ is compiled. Asking the compiler rather than reading
// its version or channel keeps this right for every toolchain, including
// ones where the API moves behind or out of a gate.
fn spawn_probe(out_dir: &Path, name: &str, source: &str) -> Option<Child> {
    let dir = out_dir.join(cat(&["probe-", name]));
    let file = dir.join(cat(&[name, ".rs"]));
    fs::create_dir_all(&dir).ok()?;
    fs::write(&file, source).ok()?;
    let mut cmd = Command::new(match env::var_os("RUSTC") {
        Some(rustc) => rustc,
        None => "rustc".into(),
    });
    cmd.arg("--edition=2021")
        .arg("--crate-type=lib")
        .arg("--emit=metadata")
        .arg("--cap-lints=allow")
        .arg("--out-dir")
        .arg(&dir)
        .arg(&file)
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::null());
    if let Ok(target) = env::var("TARGET") {
        cmd.arg("--target").arg(target);
    }
    // The crate is compiled with these flags too (say, a list of allowed
    // features), so the probe must see them to answer for the crate.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        let mut rest = Some(flags.as_str());
        while let Some(text) = rest {
            let (flag, after) = cut(text, 0x1f);
            rest = after;
            if !flag.is_empty() {
                cmd.arg(flag);
            }
        }
    }
    cmd.spawn().ok()
}

fn succeeded(child: Option<Child>) -> bool {
    match child {
        Some(mut child) => matches!(child.wait(), Ok(status) if status.success()),
        None => false,
    }
}
