// The C++ compiler: finding it, its family, the flags it is given, how one
// unit is compiled, and the messages when it cannot serve.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

use crate::ctx::{wants_debug_info, Ctx};
use crate::jobs::{spawn_logged, succeeded};
use crate::out::fail;
use crate::text::{cat, has, listed, push_all, replace, split_words};

pub struct Cxx {
    // What is run: a wrapper such as ccache, or the compiler itself.
    pub program: PathBuf,
    // The compiler after a wrapper, then any flags written into CXX.
    pub args: Vec<String>,
    // How the user named the compiler, and where that name came from.
    pub name: String,
    pub origin: String,
    pub msvc: bool,
    pub clang: bool,
    // Known to be GCC, from its version text, and given no level in CXX or
    // CXXFLAGS: the levels of GCC_HOT and GCC_COLD apply.
    pub tune: bool,
}

const HINT: &str = "Install g++ 10 or later or clang++ 10 or later (MSVC 2019 16.11 or later \
                    on Windows), or point CXX at one, e.g. `CXX=/usr/bin/clang++ cargo build`.";

const NEEDS: &str = "zorvex needs a C++20 compiler to build its derive engine";

// Compiler wrappers that CXX may name before the compiler.
const WRAPPERS: [&str; 5] = ["ccache", "distcc", "sccache", "icecc", "cachepot"];

pub fn find_compiler(ctx: &Ctx, out: &mut String) -> Cxx {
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

pub fn compile_flags(ctx: &Ctx, cxx: &Cxx, root: &Path, out: &mut String) -> Vec<String> {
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

pub fn object(cxx: &Cxx, source: &Path) -> PathBuf {
    source.with_extension(if cxx.msvc { "obj" } else { "o" })
}

// The unit's own flags (its level, whether it handles exceptions) go after
// the compiler's own words and before every other flag, so that an -O in
// CXXFLAGS still wins.
pub fn compile_command(cxx: &Cxx, flags: &[String], source: &Path, unit: &[&str]) -> Command {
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

// Run only after a compile failed: whether the compiler takes a small file of
// the C++20 the engine relies on. Only the standard is asked for, so that a
// bad flag of the user's is reported as what it is.
pub fn supports_cxx20(cxx: &Cxx, out_dir: &Path) -> bool {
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

// Fails on the compiler `name`, which `origin` named: `why` it cannot serve.
pub fn fail_compiler(name: &str, origin: &str, why: &str) -> ! {
    fail(&[NEEDS, ", and `", name, "` (from ", origin, ") ", why, HINT]);
}
