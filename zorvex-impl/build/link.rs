// The engine's archive and the C++ runtime linked with it.

use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

use crate::compiler::{object, Cxx};
use crate::ctx::Ctx;
use crate::jobs::{spawn_logged, succeeded};
use crate::out::fail;
use crate::text::cat;

pub fn archive(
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
pub fn cxx_stdlib(ctx: &Ctx, out: &mut String) -> (Option<String>, bool) {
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
pub fn spawn_file_query(cxx: &Cxx, flags: &[String], name: &str) -> Option<Child> {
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
pub fn queried_file(query: Option<Child>) -> Option<PathBuf> {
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
pub fn links_shared(cxx: &Cxx, dir: &Path, object: &Path, out_dir: &Path) -> bool {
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
