// Compiles the C++ engine into a static library linked into the proc macro,
// and probes the compiler for `Span::join`, which the bridge uses when the
// engine asks for a span covering several tokens.
//
// This script runs on every user's clean build, on its critical path, so it
// has no build dependencies (a C++ build crate and its own dependencies would
// be compiled first) and does the few things such a crate would itself: find
// the compiler, honour CXX / CXXFLAGS / AR / CXXSTDLIB in their target-specific
// forms, spell flags for the compiler's family, run the units in parallel
// within cargo's job budget, archive, and link the C++ standard library. The
// rustc probes run while the C++ compiles.
//
// Compile-time budget (g++ 12, 15-core machine shared with other builds,
// medians of alternating runs): see `OPT` and `unit_count` for the figures
// the choices rest on.

use std::env;
use std::fs;
use std::io::{Read, Write};
use std::path::{Path, PathBuf};
use std::process::{self, Child, Command, Stdio};
use std::time::Duration;

// The engine is optimized in every profile: unoptimized, it is nearly all of
// the macro's share of `cargo check`. See the budget figures above `main`.
const OPT: &str = "1";

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap_or_default());
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").unwrap_or_default());
    let target = env::var("TARGET").unwrap_or_default();
    let host = env::var("HOST").unwrap_or_default();
    let ctx = Ctx {
        kind: if target == host { "HOST" } else { "TARGET" },
        target_u: target.replace('-', "_"),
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
    let gated = format!("#![feature(proc_macro_span)]\n{SPAN_JOIN_PROBE}");
    let probes = [
        spawn_probe(&out_dir, "span_join", SPAN_JOIN_PROBE),
        spawn_probe(&out_dir, "span_join_gated", &gated),
    ];

    let cxx = find_compiler(&ctx, &mut out);
    let mut sources = Vec::new();
    for dir in ["platform", "src"] {
        let dir = root.join(dir);
        // A directory watch also catches files being added or removed.
        out += &format!("cargo:rerun-if-changed={}\n", dir.display());
        for source in cpp_sources(&dir) {
            out += &format!("cargo:rerun-if-changed={}\n", source.display());
            sources.push(source);
        }
    }
    if sources.is_empty() {
        fail(&format!("no C++ sources found under {}", root.display()));
    }
    let units = unity_units(&out_dir, &sources);
    let flags = compile_flags(&ctx, &cxx, &root, &mut out);
    let objects = compile_units(&cxx, &flags, &units, &out_dir, &mut out);
    let lib = archive(&ctx, &out_dir, &objects, &mut out);

    out += &format!("cargo:rustc-link-search=native={}\n", out_dir.display());
    out += &format!("cargo:rustc-link-lib=static={lib}\n");
    if let Some(stdlib) = cxx_stdlib(&ctx, &mut out) {
        out += &format!("cargo:rustc-link-lib={stdlib}\n");
    }
    // A proc macro is a shared object, which ELF linkers let have undefined
    // symbols; the compiler would then only fail to load it, saying the crate
    // cannot be found. Insist on a complete engine at link time instead.
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    if os == "linux" || os == "android" {
        out += "cargo:rustc-link-arg=-Wl,--no-undefined\n";
    }

    let [join, join_gated] =
        probes.map(|p| p.is_some_and(|mut c| c.wait().is_ok_and(|s| s.success())));
    if join || join_gated {
        out += "cargo:rustc-cfg=zorvex_span_join\n";
    }
    if join_gated && !join {
        out += "cargo:rustc-cfg=zorvex_span_join_gated\n";
    }
    print!("{out}");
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
        let names = [
            format!("{name}_{}", self.target),
            format!("{name}_{}", self.target_u),
            format!("{}_{name}", self.kind),
            name.to_string(),
        ];
        for key in names {
            *out += &format!("cargo:rerun-if-env-changed={key}\n");
            if let Ok(value) = env::var(&key) {
                return Some((key, value));
            }
        }
        None
    }

    fn is(&self, part: &str) -> bool {
        self.target.contains(part)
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
}

fn find_compiler(ctx: &Ctx, out: &mut String) -> Cxx {
    let (origin, words) =
        match ctx.var("CXX", out) {
            // An existing path is taken whole, so it may contain spaces.
            Some((key, value)) if Path::new(&value).exists() => (key, vec![value]),
            Some((key, value)) => (key, value.split_whitespace().map(String::from).collect()),
            None => {
                let names: &[&str] = if ctx.is("msvc") {
                    &["cl.exe"]
                } else {
                    &["c++", "g++", "clang++"]
                };
                match names.iter().find(|n| find_program(n).is_some()) {
                    Some(name) => ("PATH".to_string(), vec![name.to_string()]),
                    None => {
                        fail(&format!(
                    "zorvex needs a C++20 compiler to build its derive engine and found none \
                     (looked for {} on PATH). {HINT}",
                    names.iter().map(|n| format!("`{n}`")).collect::<Vec<_>>().join(", ")
                ))
                    }
                }
            }
        };
    let Some(first) = words.first() else {
        fail(&format!("{origin} is set but empty. {HINT}"));
    };
    let wrapped = words.len() > 1 && WRAPPERS.contains(&stem(first).as_str());
    let compiler = if wrapped { &words[1] } else { first };
    let Some(program) = find_program(first) else {
        fail(&format!(
            "zorvex needs a C++20 compiler to build its derive engine, and `{first}` \
             (from {origin}) was not found. {HINT}"
        ));
    };
    let family = stem(compiler);
    let msvc = family.contains("clang-cl") || family == "cl" || family.ends_with("-cl");
    let mut clang = !msvc && family.contains("clang");
    // Only a cross build needs to know what an ambiguous `c++` really is.
    if ctx.cross && !msvc && !clang {
        clang = Command::new(&program)
            .args(&words[1..])
            .arg("--version")
            .output()
            .is_ok_and(|o| String::from_utf8_lossy(&o.stdout).contains("clang"));
    }
    Cxx {
        program,
        args: words[1..].to_vec(),
        name: compiler.clone(),
        origin,
        msvc,
        clang,
    }
}

const HINT: &str = "Install g++ 10 or later or clang++ 10 or later (MSVC 2019 16.11 or later \
                    on Windows), or point CXX at one, e.g. `CXX=/usr/bin/clang++ cargo build`.";

// Compiler wrappers that CXX may name before the compiler.
const WRAPPERS: [&str; 5] = ["ccache", "distcc", "sccache", "icecc", "cachepot"];

fn stem(program: &str) -> String {
    let name = Path::new(program)
        .file_name()
        .and_then(|n| n.to_str())
        .unwrap_or(program);
    name.strip_suffix(".exe").unwrap_or(name).to_string()
}

// Where a program named without a directory would be found on PATH; a name
// with a directory only has to exist.
fn find_program(name: &str) -> Option<PathBuf> {
    let path = Path::new(name);
    if path.components().count() > 1 {
        return path.exists().then(|| path.to_path_buf());
    }
    let exe = if cfg!(windows) && path.extension().is_none() {
        format!("{name}.exe")
    } else {
        name.to_string()
    };
    env::split_paths(&env::var_os("PATH")?)
        .map(|dir| dir.join(&exe))
        .find(|p| p.is_file())
}

fn compile_flags(ctx: &Ctx, cxx: &Cxx, root: &Path, out: &mut String) -> Vec<String> {
    let werror = env::var_os("ZORVEX_CXX_WERROR").is_some_and(|v| v == "1");
    let include = |dir: &str| root.join(dir).display().to_string();
    let mut flags: Vec<String> = cxx.args.clone();
    let add =
        |flags: &mut Vec<String>, list: &[&str]| flags.extend(list.iter().map(|f| f.to_string()));
    if cxx.msvc {
        let crt_static =
            env::var("CARGO_CFG_TARGET_FEATURE").is_ok_and(|f| f.contains("crt-static"));
        add(
            &mut flags,
            &["/nologo", "/std:c++20", "/EHsc", "/Brepro", "/W4"],
        );
        add(&mut flags, &[if crt_static { "/MT" } else { "/MD" }]);
        flags.push(format!("/O{OPT}"));
        if werror {
            flags.push("/WX".into());
        }
        flags.push(format!("/I{}", include("platform")));
        flags.push(format!("/I{}", include("src")));
    } else {
        add(
            &mut flags,
            &["-std=c++20", "-ffunction-sections", "-fdata-sections"],
        );
        flags.push(format!("-O{OPT}"));
        if !ctx.is("windows") && !ctx.is("-none-") && !ctx.is("uefi") {
            flags.push("-fPIC".into());
        }
        if cxx.clang && ctx.cross {
            flags.push(format!("--target={}", clang_target(&ctx.target)));
        } else if !cxx.clang {
            if ctx.is("i686") || ctx.is("i586") {
                flags.push("-m32".into());
            } else if ctx.target == "x86_64-unknown-linux-gnux32" {
                flags.push("-mx32".into());
            } else if ctx.is("x86_64") || ctx.is("powerpc64") {
                flags.push("-m64".into());
            }
        }
        add(&mut flags, &["-Wall", "-Wextra"]);
        if werror {
            flags.push("-Werror".into());
        }
        flags.push(format!("-I{}", include("platform")));
        flags.push(format!("-I{}", include("src")));
    }
    // Last, so that the user's flags win.
    if let Some((_, value)) = ctx.var("CXXFLAGS", out) {
        flags.extend(value.split_ascii_whitespace().map(String::from));
    }
    flags
}

fn clang_target(target: &str) -> String {
    if let Some(rest) = target.strip_prefix("aarch64-apple-") {
        return format!("arm64-apple-{rest}");
    }
    target
        .replace("riscv64gc-", "riscv64-")
        .replace("riscv32gc-", "riscv32-")
}

// Compiles every unit, as many at once as cargo's job budget allows, and
// returns the object files. Each compiler's output goes to a log beside its
// object, so no pipe can fill up while another compile is being waited on.
fn compile_units(
    cxx: &Cxx,
    flags: &[String],
    units: &[PathBuf],
    out_dir: &Path,
    out: &mut String,
) -> Vec<PathBuf> {
    let object = |unit: &Path| unit.with_extension(if cxx.msvc { "obj" } else { "o" });
    let log = |unit: &Path| unit.with_extension("log");
    let command = |unit: &Path| -> Command {
        let mut cmd = Command::new(&cxx.program);
        cmd.args(flags).stdin(Stdio::null());
        if cxx.msvc {
            cmd.arg("/c")
                .arg(unit)
                .arg(format!("/Fo{}", object(unit).display()));
        } else {
            cmd.arg("-c").arg(unit).arg("-o").arg(object(unit));
        }
        cmd
    };

    let mut jobs = Jobs::from_env();
    let mut queue: Vec<&PathBuf> = units.iter().rev().collect();
    let mut running: Vec<(&PathBuf, Child)> = Vec::new();
    let mut failed: Option<&PathBuf> = None;
    loop {
        // The script's own job slot runs the first compile; each further one
        // needs a token.
        while failed.is_none()
            && !queue.is_empty()
            && (running.len() < jobs.held.len() + 1 || jobs.take())
        {
            let unit = queue.pop().expect("a queued unit");
            let spawned = fs::File::create(log(unit))
                .and_then(|f| Ok((f.try_clone()?, f)))
                .and_then(|(o, e)| command(unit).stdout(o).stderr(e).spawn());
            match spawned {
                Ok(child) => running.push((unit, child)),
                Err(e) => {
                    jobs.release_all();
                    fail(&format!(
                        "zorvex needs a C++20 compiler to build its derive engine, and `{}` (from {}) \
                         could not be run: {e}. {HINT}",
                        cxx.name, cxx.origin
                    ));
                }
            }
        }
        running.retain_mut(|(unit, child)| match child.try_wait() {
            Ok(None) => true,
            Ok(Some(status)) => {
                if !status.success() {
                    failed.get_or_insert(unit);
                }
                false
            }
            Err(_) => {
                failed.get_or_insert(unit);
                false
            }
        });
        while jobs.held.len() > running.len().saturating_sub(1) {
            jobs.release();
        }
        if running.is_empty() && (queue.is_empty() || failed.is_some()) {
            break;
        }
        std::thread::sleep(Duration::from_millis(5));
    }

    if let Some(unit) = failed {
        eprintln!(
            "{:?}\n{}",
            command(unit),
            fs::read_to_string(log(unit)).unwrap_or_default()
        );
        if !supports_cxx20(cxx, flags, out_dir) {
            fail(&format!(
                "zorvex needs a C++20 compiler to build its derive engine, and `{}` (from {}) \
                 cannot compile C++20 (its output is below). {HINT}",
                cxx.name, cxx.origin
            ));
        }
        fail(&format!(
            "compiling zorvex's C++ engine with `{}` failed (its output is below)",
            cxx.name
        ));
    }
    for unit in units {
        for line in fs::read_to_string(log(unit)).unwrap_or_default().lines() {
            *out += &format!("cargo:warning={line}\n");
        }
    }
    units.iter().map(|u| object(u)).collect()
}

// Run only after a compile failed: whether the compiler takes a small file of
// the C++20 the engine relies on, with the engine's flags.
fn supports_cxx20(cxx: &Cxx, flags: &[String], out_dir: &Path) -> bool {
    let file = out_dir.join("cxx20_check.cpp");
    let text = "#include <compare>\n#include <string_view>\n\
                struct P { int a; auto operator<=>(const P&) const = default; };\n\
                static_assert(std::string_view(\"ab\").starts_with('a'));\n\
                static_assert(P{1} < P{2});\n";
    if fs::write(&file, text).is_err() {
        return true;
    }
    let obj = file.with_extension(if cxx.msvc { "obj" } else { "o" });
    let mut cmd = Command::new(&cxx.program);
    cmd.args(flags);
    if cxx.msvc {
        cmd.arg("/c")
            .arg(&file)
            .arg(format!("/Fo{}", obj.display()));
    } else {
        cmd.arg("-c").arg(&file).arg("-o").arg(&obj);
    }
    let output = cmd.stdin(Stdio::null()).output();
    output.is_ok_and(|o| o.status.success())
}

// Job tokens taken beyond the one cargo gave the script. On Linux they come
// from cargo's jobserver (a pipe or a fifo named in CARGO_MAKEFLAGS), read
// without blocking through a descriptor of our own so the wait loop can also
// watch the compilers; elsewhere NUM_JOBS bounds them.
struct Jobs {
    pipe: Option<fs::File>,
    spare: usize,
    held: Vec<u8>,
}

impl Jobs {
    fn from_env() -> Jobs {
        let num_jobs = env::var("NUM_JOBS")
            .ok()
            .and_then(|j| j.parse().ok())
            .unwrap_or(1usize);
        let pipe = jobserver_pipe();
        Jobs {
            spare: if pipe.is_some() {
                0
            } else {
                num_jobs.saturating_sub(1)
            },
            pipe,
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

#[cfg(all(
    target_os = "linux",
    any(
        target_arch = "x86",
        target_arch = "x86_64",
        target_arch = "arm",
        target_arch = "aarch64",
        target_arch = "riscv64",
        target_arch = "powerpc64",
        target_arch = "s390x",
        target_arch = "loongarch64"
    )
))]
fn jobserver_pipe() -> Option<fs::File> {
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    const O_NONBLOCK: i32 = 0o4000;
    let flags = env::var("CARGO_MAKEFLAGS").ok()?;
    let auth = flags
        .split_whitespace()
        .filter_map(|f| {
            f.strip_prefix("--jobserver-auth=")
                .or_else(|| f.strip_prefix("--jobserver-fds="))
        })
        .next_back()?;
    let path = match auth.strip_prefix("fifo:") {
        Some(path) => PathBuf::from(path),
        None => PathBuf::from(format!("/proc/self/fd/{}", auth.split(',').next()?)),
    };
    // A descriptor that was not passed down may have been reused for
    // something else: only a pipe or fifo is the jobserver.
    if !fs::metadata(&path).ok()?.file_type().is_fifo() {
        return None;
    }
    fs::OpenOptions::new()
        .read(true)
        .write(true)
        .custom_flags(O_NONBLOCK)
        .open(path)
        .ok()
}

#[cfg(not(all(
    target_os = "linux",
    any(
        target_arch = "x86",
        target_arch = "x86_64",
        target_arch = "arm",
        target_arch = "aarch64",
        target_arch = "riscv64",
        target_arch = "powerpc64",
        target_arch = "s390x",
        target_arch = "loongarch64"
    )
)))]
fn jobserver_pipe() -> Option<fs::File> {
    None
}

fn archive(ctx: &Ctx, out_dir: &Path, objects: &[PathBuf], out: &mut String) -> &'static str {
    let name = "zorvex_engine";
    let mut cmd;
    let lib;
    let ar = ctx.var("AR", out).map(|(_, v)| v);
    if ctx.is("msvc") {
        lib = out_dir.join(format!("{name}.lib"));
        cmd = Command::new(ar.as_deref().unwrap_or("lib.exe"));
        cmd.arg("/NOLOGO").arg(format!("/OUT:{}", lib.display()));
    } else {
        lib = out_dir.join(format!("lib{name}.a"));
        cmd = Command::new(ar.as_deref().unwrap_or("ar"));
        cmd.arg("crs").arg(&lib);
    }
    // A stale archive would keep the objects of units that no longer exist.
    let _ = fs::remove_file(&lib);
    match cmd.args(objects).stdin(Stdio::null()).output() {
        Ok(o) if o.status.success() => name,
        Ok(o) => fail(&format!(
            "archiving zorvex's C++ engine failed: {}",
            String::from_utf8_lossy(&o.stderr).trim()
        )),
        Err(e) => fail(&format!(
            "archiving zorvex's C++ engine failed: {:?} could not be run: {e} (set AR to the archiver)",
            cmd.get_program()
        )),
    }
}

fn cxx_stdlib(ctx: &Ctx, out: &mut String) -> Option<String> {
    if let Some((_, lib)) = ctx.var("CXXSTDLIB", out) {
        return (!lib.is_empty()).then_some(lib);
    }
    if ctx.is("msvc") {
        None
    } else if ctx.is("apple") || ctx.is("freebsd") || ctx.is("openbsd") {
        Some("c++".into())
    } else if ctx.is("android") {
        Some("c++_shared".into())
    } else {
        Some("stdc++".into())
    }
}

// Stops the build with one message and no panic: cargo shows it as the error.
fn fail(message: &str) -> ! {
    println!("cargo::error={message}");
    process::exit(1);
}

// The engine is compiled in every user's clean build, and most of the time
// of a small translation unit goes to the standard headers it shares with
// all the others. So the sources are compiled as a few units that each
// include several of them: one per job cargo grants (at least two, at most
// four), so headers are read a handful of times and the cores stay busy.
// Sources are dealt out by size so the units take about as long as each
// other.
fn unit_count() -> usize {
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|j| j.parse().ok())
        .unwrap_or(2);
    jobs.clamp(2, 4)
}

fn unity_units(out_dir: &Path, sources: &[PathBuf]) -> Vec<PathBuf> {
    let mut sized: Vec<(u64, &PathBuf)> = sources
        .iter()
        .map(|s| (fs::metadata(s).map(|m| m.len()).unwrap_or(0), s))
        .collect();
    sized.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let count = unit_count().min(sized.len());
    let mut units: Vec<(u64, Vec<&PathBuf>)> = vec![(0, Vec::new()); count];
    for (size, source) in sized {
        let lightest = units
            .iter_mut()
            .min_by_key(|u| u.0)
            .expect("at least one unit");
        lightest.0 += size;
        lightest.1.push(source);
    }
    units
        .into_iter()
        .enumerate()
        .map(|(i, (_, mut members))| {
            members.sort();
            let text: String = members
                .iter()
                .map(|m| format!("#include \"{}\"\n", m.display()))
                .collect();
            let unit = out_dir.join(format!("engine_unit_{i}.cpp"));
            // Rewritten only when it changes, so an unchanged unit keeps its
            // timestamp.
            if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str())
                && fs::write(&unit, &text).is_err()
            {
                fail(&format!("writing {} failed", unit.display()));
            }
            unit
        })
        .collect()
}

fn cpp_sources(dir: &Path) -> Vec<PathBuf> {
    let Ok(entries) = fs::read_dir(dir) else {
        fail(&format!("reading {} failed", dir.display()));
    };
    let mut files: Vec<PathBuf> = entries
        .filter_map(|entry| entry.ok().map(|e| e.path()))
        .filter(|path| path.extension().is_some_and(|ext| ext == "cpp"))
        .collect();
    // A stable order keeps the archive, and so the build, reproducible.
    files.sort();
    files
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
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let dir = out_dir.join(format!("probe-{name}"));
    let file = dir.join(format!("{name}.rs"));
    fs::create_dir_all(&dir).ok()?;
    fs::write(&file, source).ok()?;
    let mut cmd = Command::new(rustc);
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
    if let Some(target) = env::var_os("TARGET") {
        cmd.arg("--target").arg(target);
    }
    // The crate is compiled with these flags too (say, a list of allowed
    // features), so the probe must see them to answer for the crate.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        cmd.args(flags.split('\x1f').filter(|f| !f.is_empty()));
    }
    cmd.spawn().ok()
}
