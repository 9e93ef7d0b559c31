// The C++ compiler: finding it, telling its family, the flags the engine is
// compiled with, the command for one unit, and what the user is told when
// the compiler cannot serve.

use std::env;
use std::ffi::OsString;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

use crate::cargo::{wants_debug_info, Cargo};
use crate::hint::INSTALL;
use crate::host::target_flags;
use crate::text::{has, split_words};
use crate::wrapper::rustc_wrapper_cache;

pub struct Cxx {
    // What is run: a wrapper such as ccache, or the compiler itself.
    pub program: PathBuf,
    // The compiler after a wrapper, then any flags written into CXX.
    pub args: Vec<String>,
    // The compiler cache that RUSTC_WRAPPER names, for the compiles only.
    pub cache: Option<String>,
    // How the user named the compiler, and where that name came from.
    pub name: String,
    pub origin: String,
    pub msvc: bool,
    pub clang: bool,
    // clang in cl's clothes: MSVC's flags, clang's target.
    pub clang_cl: bool,
    // What Visual Studio's tools need where the shell did not set it up.
    pub env: Env,
    // Known to be GCC, from its version text, and given no level in CXX or
    // CXXFLAGS: the tuned levels of units.rs apply.
    pub tune: bool,
}

const NEEDS: &str = "zorvex needs a C++20 compiler to build its derive engine";

// Compiler wrappers that CXX may name before the compiler.
const WRAPPERS: [&str; 7] = [
    "ccache",
    "distcc",
    "sccache",
    "icecc",
    "cachepot",
    "buildcache",
    "kache",
];

// The message for the compiler `name`, which `origin` named: `why` it
// cannot serve.
pub fn unusable(name: &str, origin: &str, why: &str) -> String {
    format!("{NEEDS}, and `{name}` (from {origin}) {why}{INSTALL}")
}

// The compiler CXX names, or else Visual Studio's on an MSVC host, or the
// first of the usual ones on PATH.
pub fn find(cargo: &mut Cargo) -> Result<Cxx, String> {
    let var = cargo.var("CXX");
    #[cfg(all(windows, target_env = "msvc"))]
    let (var, env) = match var {
        None => crate::msvc::find_cl(cargo)?,
        var => (var, Vec::new()),
    };
    #[cfg(not(all(windows, target_env = "msvc")))]
    let env = Vec::new();
    let (origin, mut words) = match var {
        // An existing path is taken whole, so it may contain spaces.
        Some((key, value)) if Path::new(&value).exists() => (key, vec![value]),
        Some((key, value)) => {
            let mut words = Vec::new();
            split_words(&value, false, &mut words);
            (key, words)
        }
        None => {
            let names: &[&str] = if cargo.is("msvc") {
                &["cl.exe"]
            } else {
                &["c++", "g++", "clang++"]
            };
            let mut found = None;
            for name in names {
                if find_program(name).is_some() {
                    found = Some(name.to_string());
                    break;
                }
            }
            let Some(name) = found else {
                let mut looked = String::new();
                for name in names {
                    if !looked.is_empty() {
                        looked += "`, `";
                    }
                    looked += name;
                }
                let vs = if cargo.is("msvc") {
                    "Visual Studio and "
                } else {
                    ""
                };
                return Err(format!(
                    "{NEEDS} and found none (looked for {vs}`{looked}` on PATH). {INSTALL}"
                ));
            };
            (String::from("PATH"), vec![name])
        }
    };
    if words.is_empty() {
        return Err(format!("{NEEDS}, and {origin} is empty. {INSTALL}"));
    }
    // Windows names a program in any case.
    let wrapped = words.len() > 1 && WRAPPERS.contains(&stem(&words[0].to_ascii_lowercase()));
    let name = words[usize::from(wrapped)].clone();
    let Some(program) = find_program(&words[0]) else {
        return Err(unusable(&words[0], &origin, "was not found. "));
    };
    let cache = if wrapped {
        None
    } else {
        rustc_wrapper_cache(cargo)
    };
    let lower = name.to_ascii_lowercase();
    let family = stem(&lower);
    let msvc = has(family, "clang-cl") || family == "cl" || family.ends_with("-cl");
    let mut clang = !msvc && has(family, "clang");
    let clang_cl = msvc && has(family, "clang");
    #[cfg(all(windows, target_env = "msvc"))]
    let env = if clang_cl && env.is_empty() {
        crate::msvc::cl_env(cargo)
    } else {
        env
    };
    let mut tune = false;
    // What an ambiguous name such as `c++` really is: clang is told the
    // host's target, and only GCC takes the tuned levels.
    if !msvc && !clang {
        let version = Command::new(&program)
            .args(&words[1..])
            .arg("--version")
            .stdin(Stdio::null())
            .output();
        if let Ok(output) = version {
            let text = String::from_utf8_lossy(&output.stdout);
            clang = has(&text, "clang");
            tune = !clang && has(&text, "Free Software Foundation");
        }
    }
    words.remove(0);
    Ok(Cxx {
        program,
        args: words,
        cache,
        name,
        origin,
        msvc,
        clang,
        clang_cl,
        env,
        tune,
    })
}

// The variables a compiler of Visual Studio's needs, where it was found
// rather than set up by the shell.
pub type Env = Vec<(OsString, OsString)>;

// The program's file name without a directory or `.exe`.
pub fn stem(program: &str) -> &str {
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
pub fn find_program(name: &str) -> Option<PathBuf> {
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
        format!("{name}.exe")
    } else {
        name.to_string()
    };
    for dir in env::split_paths(&env::var_os("PATH")?) {
        let candidate = dir.join(&exe);
        if candidate.is_file() {
            return Some(candidate);
        }
    }
    None
}

// The flags of every unit: the words CXX gave after the compiler, the
// standard and the target's flags, the include folders, then CXXFLAGS.
pub fn flags(cargo: &mut Cargo, cxx: &Cxx, root: &Path) -> Vec<String> {
    // Warnings only where they are errors too: the engine's own tests build
    // that way. Cargo shows a dependency from a registry none of its
    // warnings, and asking for them costs compile time.
    let werror = matches!(env::var("ZORVEX_CXX_WERROR").as_deref(), Ok("1"));
    let mut all = cxx.args.clone();
    let include = if cxx.msvc {
        let crt = match env::var("CARGO_CFG_TARGET_FEATURE") {
            Ok(features) if has(&features, "crt-static") => "/MT",
            _ => "/MD",
        };
        add(
            &mut all,
            &["/nologo", "/std:c++20", "/EHsc", "/utf-8", "/Brepro", crt],
        );
        if werror {
            add(&mut all, &["/W4", "/WX"]);
        }
        "/I"
    } else {
        add(
            &mut all,
            &["-std=c++20", "-ffunction-sections", "-fdata-sections"],
        );
        // Line tables only, and only when the profile asks for debug info:
        // full `-g` costs a third more compile time.
        if wants_debug_info() {
            add(&mut all, &["-g1"]);
        }
        if !cargo.is("windows") && !cargo.is("-none-") && !cargo.is("uefi") {
            add(&mut all, &["-fPIC"]);
        }
        // GCC is told the word size; clang the target (target_flags).
        let word_size = if cxx.clang {
            None
        } else if cargo.is("i686") || cargo.is("i586") {
            Some("-m32")
        } else if cargo.target == "x86_64-unknown-linux-gnux32" {
            Some("-mx32")
        } else if cargo.is("x86_64") || cargo.is("powerpc64") {
            Some("-m64")
        } else {
            None
        };
        if let Some(flag) = word_size {
            add(&mut all, &[flag]);
        }
        if werror {
            add(&mut all, &["-Wall", "-Wextra", "-Werror"]);
        }
        "-I"
    };
    target_flags(cargo, cxx, &mut all);
    for dir in &["platform", "src"] {
        all.push(format!("{include}{}", root.join(dir).display()));
    }
    // Last, so that the user's flags win.
    if let Some((_, value)) = cargo.var("CXXFLAGS") {
        split_words(&value, true, &mut all);
    }
    all
}

fn add(flags: &mut Vec<String>, more: &[&str]) {
    for flag in more {
        flags.push(flag.to_string());
    }
}

// The variables a tool of Visual Studio's needs, where it was found.
pub fn with_env(cmd: &mut Command, env: &[(OsString, OsString)]) {
    for (key, value) in env {
        cmd.env(key, value);
    }
}

pub fn object(cxx: &Cxx, source: &Path) -> PathBuf {
    source.with_extension(if cxx.msvc { "obj" } else { "o" })
}

// The unit's own flags (its level, whether it handles exceptions) go after
// the compiler's own words and before every other flag, so that an -O in
// CXXFLAGS still wins.
pub fn compile_command(cxx: &Cxx, flags: &[String], source: &Path, unit: &[&str]) -> Command {
    let mut cmd = match &cxx.cache {
        Some(cache) => {
            let mut cmd = Command::new(cache);
            cmd.arg(&cxx.program);
            cmd
        }
        None => Command::new(&cxx.program),
    };
    let own = cxx.args.len().min(flags.len());
    cmd.args(&flags[..own])
        .args(unit)
        .args(&flags[own..])
        .stdin(Stdio::null());
    with_env(&mut cmd, &cxx.env);
    let obj = object(cxx, source);
    if cxx.msvc {
        cmd.arg("/c")
            .arg(source)
            .arg(format!("/Fo{}", obj.display()));
    } else {
        cmd.arg("-c").arg(source).arg("-o").arg(obj);
    }
    cmd
}
