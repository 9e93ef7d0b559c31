// The engine's archive, and the C++ runtime and linker flags the proc macro
// is linked with.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

use crate::archiver;
use crate::cargo::{wants_debug_info, Cargo};
use crate::compiler::{object, with_env, Cxx};
use crate::jobs::{spawn_logged, succeeded};
use crate::units::Units;

// The C++ standard library to link, and whether it was chosen here rather
// than named by the user's CXXSTDLIB.
pub struct Stdlib {
    name: Option<String>,
    chosen: bool,
}

// A `-stdlib=` in the flags names it, as it does for cc; else the
// platform's own.
pub fn stdlib(cargo: &mut Cargo, flags: &[String]) -> Stdlib {
    if let Some((_, lib)) = cargo.var("CXXSTDLIB") {
        return Stdlib {
            name: if lib.is_empty() { None } else { Some(lib) },
            chosen: false,
        };
    }
    let mut named = None;
    for flag in flags {
        match flag.as_str() {
            "-stdlib=libc++" => named = Some("c++"),
            "-stdlib=libstdc++" => named = Some("stdc++"),
            _ => {}
        }
    }
    let name = if cargo.is("msvc") {
        None
    } else if named.is_some() {
        named
    } else if cargo.is("apple") || cargo.is("freebsd") || cargo.is("openbsd") {
        Some("c++")
    } else if cargo.is("android") {
        Some("c++_shared")
    } else {
        Some("stdc++")
    };
    Stdlib {
        name: name.map(String::from),
        chosen: true,
    }
}

// Files of the compiler's own asked for while the engine compiles.
pub struct Queries {
    runtime: Option<Child>,
    plugin: Option<Child>,
}

impl Queries {
    pub fn spawn(cargo: &Cargo, cxx: &Cxx, flags: &[String], stdlib: &Stdlib) -> Queries {
        let runtime = match &stdlib.name {
            Some(lib) if stdlib.chosen && lib == "stdc++" => {
                spawn_file_query(cxx, flags, "libsupc++.a")
            }
            _ => None,
        };
        // GNU ar loads every linker plugin it finds to index an archive,
        // which where LLVM's is installed takes longer than the archiving.
        // Naming GCC's own plugin stops the search.
        let plugin = if cxx.clang || cargo.is("apple") {
            None
        } else {
            spawn_file_query(cxx, flags, "liblto_plugin.so")
        };
        Queries { runtime, plugin }
    }

    // GCC's linker plugin, if it has one.
    pub fn plugin(&mut self) -> Option<PathBuf> {
        queried_file(self.plugin.take())
    }

    // The static libsupc++, if the runtime is libstdc++ and it has one.
    pub fn runtime(&mut self) -> Option<PathBuf> {
        queried_file(self.runtime.take())
    }
}

// Asks the compiler where a file of its own is.
fn spawn_file_query(cxx: &Cxx, flags: &[String], name: &str) -> Option<Child> {
    if cxx.msvc {
        return None;
    }
    Command::new(&cxx.program)
        .args(flags)
        .arg(format!("-print-file-name={name}"))
        .stdin(Stdio::null())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn()
        .ok()
}

// The file asked for, if the compiler has it: without it, the compiler
// prints the bare name back.
fn queried_file(query: Option<Child>) -> Option<PathBuf> {
    let output = query?.wait_with_output().ok()?;
    if !output.status.success() {
        return None;
    }
    // Only ASCII whitespace is trimmed here and from the archiver's output:
    // `trim`'s Unicode searcher would be compiled into this script for them
    // alone.
    let path = PathBuf::from(String::from_utf8(output.stdout).ok()?.trim_ascii());
    if path.is_absolute() && path.is_file() {
        Some(path)
    } else {
        None
    }
}

pub fn archive(
    cargo: &mut Cargo,
    cxx: &Cxx,
    out_dir: &Path,
    units: &Units,
    mut plugin: Option<PathBuf>,
) -> Result<(), String> {
    let ar = archiver::find(cargo, cxx);
    let lib = out_dir.join(if cargo.is("msvc") {
        "zorvex_engine.lib"
    } else {
        "libzorvex_engine.a"
    });
    loop {
        let mut cmd = Command::new(&ar.program);
        with_env(&mut cmd, &ar.env);
        if ar.lib_syntax {
            cmd.arg("/NOLOGO").arg(format!("/OUT:{}", lib.display()));
        } else {
            if let Some(plugin) = &plugin {
                cmd.arg("--plugin").arg(plugin);
            }
            cmd.arg("crs").arg(&lib);
        }
        for unit in &units.files {
            cmd.arg(object(cxx, unit));
        }
        // A stale archive would keep the objects of units that no longer
        // exist.
        let _ = fs::remove_file(&lib);
        let detail = match cmd.stdin(Stdio::null()).output() {
            Ok(o) if o.status.success() => return Ok(()),
            // An archiver that does not know --plugin gets a second try.
            Ok(_) if plugin.is_some() => {
                plugin = None;
                continue;
            }
            Ok(o) => String::from_utf8_lossy(&o.stderr).trim_ascii().to_string(),
            Err(e) => format!(
                "{:?} could not be run: {e} (set AR to the archiver)",
                cmd.get_program()
            ),
        };
        return Err(format!("archiving zorvex's C++ engine failed: {detail}"));
    }
}

// Links the engine and its runtime into the proc macro.
pub fn emit(
    cargo: &mut Cargo,
    cxx: &Cxx,
    out_dir: &Path,
    units: &Units,
    runtime: Option<PathBuf>,
    stdlib: Stdlib,
) {
    cargo.emit_path("rustc-link-search=native=", out_dir);
    cargo.emit("rustc-link-lib=static=zorvex_engine");
    // The engine needs only the language runtime (operator new, exceptions),
    // which libsupc++ holds. Linked statically, it keeps the compiler from
    // loading all of libstdc++ in every compilation that uses the derive.
    // The shared library stays on the line after it, so anything the engine
    // ever needs beyond libsupc++ is still found there; the linker records it
    // only if something is.
    let runtime_dir = match &runtime {
        Some(lib) => lib.parent(),
        None => None,
    };
    if let (Some(dir), Some(unit)) = (runtime_dir, units.files.get(units.handler)) {
        if links_shared(cxx, dir, &object(cxx, unit), out_dir) {
            cargo.emit_path("rustc-link-search=native=", dir);
            cargo.emit("rustc-link-lib=static=supc++");
        }
    }
    if let Some(stdlib) = stdlib.name {
        cargo.emit_value("rustc-link-lib=", &stdlib);
    }
    // A proc macro is a shared object, which ELF linkers let have undefined
    // symbols; the compiler would then only fail to load it, saying the crate
    // cannot be found. Insist on a complete engine at link time instead.
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    if os == "linux" || os == "android" {
        cargo.emit("rustc-link-arg=-Wl,--no-undefined");
        // Where the profile asks for no debug info, the proc macro would
        // still carry the standard library's, which the linker spends time
        // writing. Cargo strips a binary built without debug info the same
        // way.
        if !wants_debug_info() {
            cargo.emit("rustc-link-arg=-Wl,--strip-debug");
        }
    }
}

// Whether the static libsupc++ in `dir` can go into a shared object, as the
// proc macro is: where it was built without -fPIC, the link would fail.
// Checked by linking the handler's object, which needs that runtime, into
// a shared object of its own.
fn links_shared(cxx: &Cxx, dir: &Path, object: &Path, out_dir: &Path) -> bool {
    let mut cmd = Command::new(&cxx.program);
    cmd.args(&cxx.args[..])
        .arg("-shared")
        .arg("-nostdlib")
        .arg("-o")
        .arg(out_dir.join("runtime_check.so"))
        .arg(object)
        .arg(format!("-L{}", dir.display()))
        .arg("-Wl,-Bstatic")
        .arg("-lsupc++")
        .arg("-Wl,-Bdynamic");
    succeeded(spawn_logged(cmd, &out_dir.join("runtime_check.log")).ok())
}
