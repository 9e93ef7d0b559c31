// Why the compiler could not build the engine, told apart after a compile
// failed: a compiler for another machine, one too old for C++20, one that
// cannot find its own headers, or a fault in the compile itself. Each
// message ends with what to install or set on the machine the build runs on,
// which is the one the proc macro is built for; the other machines' hints
// are left out of the script's compile.

use std::fs;
use std::path::Path;

use crate::compiler::{compile_command, unusable, Cxx};
use crate::host::{check_target, spawn_target_query};
use crate::jobs::{spawn_logged, succeeded};

// What to install where no C++20 compiler was found, or the one found is
// too old.
#[cfg(all(windows, target_env = "msvc"))]
pub const INSTALL: &str = "Install Visual Studio 2019 16.11 or later, or its Build Tools, \
                           with the \"Desktop development with C++\" workload, or point CXX \
                           at a compiler, e.g. `CXX=clang-cl` with `AR=llvm-lib`.";
#[cfg(all(windows, not(target_env = "msvc")))]
pub const INSTALL: &str = "Install MinGW-w64's g++ 10 or later (in MSYS2, e.g. \
                           `pacman -S mingw-w64-ucrt-x86_64-gcc`), or point CXX at one.";
#[cfg(target_vendor = "apple")]
pub const INSTALL: &str = "Install Apple's Command Line Tools with `xcode-select --install`, \
                           or point CXX at a C++20 compiler.";
#[cfg(not(any(windows, target_vendor = "apple")))]
pub const INSTALL: &str = "Install g++ 10 or later or clang++ 10 or later (MSVC 2019 16.11 or \
                           later on Windows), or point CXX at one, e.g. \
                           `CXX=/usr/bin/clang++ cargo build`.";

// What to install where the compiler works but its C++ headers are missing.
#[cfg(all(windows, target_env = "msvc"))]
fn headers_hint(_: &Cxx) -> String {
    "Install the \"Desktop development with C++\" workload of Visual Studio 2019 16.11 or \
     later, or its Build Tools, which hold the headers and the Windows SDK; with CXX unset, \
     the build finds them from any terminal."
        .to_string()
}

#[cfg(all(windows, not(target_env = "msvc")))]
fn headers_hint(_: &Cxx) -> String {
    "Install MinGW-w64's g++ in full (in MSYS2, the gcc package of the environment, e.g. \
     `mingw-w64-ucrt-x86_64-gcc`)."
        .to_string()
}

#[cfg(target_vendor = "apple")]
fn headers_hint(_: &Cxx) -> String {
    "Install Apple's Command Line Tools with `xcode-select --install`, or point SDKROOT at a \
     macOS SDK."
        .to_string()
}

// Clang on Linux takes the headers from a GCC installation.
#[cfg(target_os = "linux")]
fn headers_hint(cxx: &Cxx) -> String {
    let name = &cxx.name;
    if cxx.clang {
        format!(
            "Install the C++ headers of the GCC that `{name}` uses (on Debian and Ubuntu \
             `libstdc++-N-dev`, N the version of the GCC installation `{name} -v` says it \
             selected; where it selects none, `g++`), or point CXX at another compiler."
        )
    } else {
        "Install your distribution's g++ package in full (on Debian and Ubuntu `g++`), or \
         point CXX at another compiler."
            .to_string()
    }
}

#[cfg(not(any(windows, target_vendor = "apple", target_os = "linux")))]
fn headers_hint(cxx: &Cxx) -> String {
    format!(
        "Install the C++ standard library headers for `{}`, or point CXX at another compiler.",
        cxx.name
    )
}

// C++20 that needs no header: a compiler that fails it is too old, or not
// asked for C++20 in a way it knows.
const LANGUAGE_PROBE: &str = "template <typename T> concept Number = requires(T x) { x + 1; };\n\
     struct P { int a; bool operator==(const P&) const = default; };\n\
     constexpr int next(Number auto x) { return x + 1; }\n\
     static_assert(next(1) == 2 && P{1} == P{1});\n";

// The standard headers of C++20 the engine's kind of code relies on.
const HEADER_PROBE: &str = "#include <compare>\n#include <string_view>\n\
     struct P { int a; auto operator<=>(const P&) const = default; };\n\
     static_assert(std::string_view(\"ab\").starts_with('a'));\n\
     static_assert(P{1} < P{2});\n";

// Run only after a compile failed, whose command and output are already on
// stderr: the message for what is wrong with the compiler, or none where it
// is fit and the fault is in the compile itself. The probes ask only for the
// standard, so that a bad flag of the user's is reported as what it is.
pub fn explain_failure(
    cxx: &Cxx,
    flags: &[String],
    out_dir: &Path,
    host: &str,
) -> Result<(), String> {
    check_target(spawn_target_query(cxx, flags), cxx, host)?;
    let mut probe_flags = cxx.args.clone();
    probe_flags.push(if cxx.msvc { "/std:c++20" } else { "-std=c++20" }.to_string());
    if !probe(cxx, &probe_flags, out_dir, "cxx20_language", LANGUAGE_PROBE) {
        let why = "cannot compile C++20 (its output is below). ";
        return Err(unusable(&cxx.name, &cxx.origin, why));
    }
    if !probe(cxx, &probe_flags, out_dir, "cxx20_headers", HEADER_PROBE) {
        let log = fs::read_to_string(out_dir.join("cxx20_headers.log")).unwrap_or_default();
        eprintln!("{log}");
        return Err(format!(
            "zorvex needs a C++20 compiler to build its derive engine, and `{}` (from {}) \
             compiles C++20 but cannot find its C++20 standard headers (its output is below). \
             {}",
            cxx.name,
            cxx.origin,
            headers_hint(cxx)
        ));
    }
    Ok(())
}

// Whether the compiler takes `text` as a unit of its own; a probe that could
// not be written passes.
fn probe(cxx: &Cxx, flags: &[String], out_dir: &Path, name: &str, text: &str) -> bool {
    let file = out_dir.join(format!("{name}.cpp"));
    if fs::write(&file, text).is_err() {
        return true;
    }
    let log = out_dir.join(format!("{name}.log"));
    succeeded(spawn_logged(compile_command(cxx, flags, &file, &[]), &log).ok())
}
