// Compiles the C++ engine into a static library linked into the proc macro,
// and probes the compiler for `Span::join`, which the bridge uses when the
// engine asks for a span covering several tokens.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));

    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rustc-check-cfg=cfg(zorvex_span_join)");
    println!("cargo:rustc-check-cfg=cfg(zorvex_span_join_gated)");
    println!("cargo:rerun-if-env-changed=CARGO_ENCODED_RUSTFLAGS");
    // Where joining is still behind its feature gate, the crate opts into it.
    if probe(&out_dir, "span_join", SPAN_JOIN_PROBE) {
        println!("cargo:rustc-cfg=zorvex_span_join");
    } else if probe(
        &out_dir,
        "span_join_gated",
        &format!("#![feature(proc_macro_span)]\n{SPAN_JOIN_PROBE}"),
    ) {
        println!("cargo:rustc-cfg=zorvex_span_join");
        println!("cargo:rustc-cfg=zorvex_span_join_gated");
    }

    build_engine(&root, &out_dir);
}

fn build_engine(root: &Path, out_dir: &Path) {
    let mut build = cc::Build::new();
    build
        .cpp(true)
        .flag("-std=c++20")
        .include(root.join("platform"))
        .include(root.join("src"))
        .warnings(true)
        .extra_warnings(true);

    // CI turns engine warnings into errors; a user's build never fails on a
    // warning that only a newer C++ compiler emits.
    println!("cargo:rerun-if-env-changed=ZORVEX_CXX_WERROR");
    if env::var_os("ZORVEX_CXX_WERROR").is_some_and(|v| v == "1") {
        build.warnings_into_errors(true);
    }

    let mut sources = Vec::new();
    for dir in ["platform", "src"] {
        let dir = root.join(dir);
        // A directory watch also catches files being added or removed.
        println!("cargo:rerun-if-changed={}", dir.display());
        for source in cpp_sources(&dir) {
            println!("cargo:rerun-if-changed={}", source.display());
            sources.push(source);
        }
    }
    assert!(
        !sources.is_empty(),
        "no C++ sources found under {}",
        root.display()
    );
    for unit in unity_units(out_dir, &sources) {
        build.file(unit);
    }
    build.compile("zorvex_engine");

    // A proc macro is a shared object, which ELF linkers let have undefined
    // symbols; the compiler would then only fail to load it, saying the crate
    // cannot be found. Insist on a complete engine at link time instead.
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    if os == "linux" || os == "android" {
        println!("cargo:rustc-link-arg=-Wl,--no-undefined");
    }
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
            if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
                fs::write(&unit, text).expect("writing a unity source");
            }
            unit
        })
        .collect()
}

fn cpp_sources(dir: &Path) -> Vec<PathBuf> {
    let entries = fs::read_dir(dir).unwrap_or_else(|e| panic!("reading {}: {e}", dir.display()));
    let mut files: Vec<PathBuf> = entries
        .map(|entry| entry.expect("directory entry").path())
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

// Whether the compiler in use accepts `source` as it is. Asking the compiler
// rather than reading its version or channel keeps this right for every
// toolchain, including ones where the API moves behind or out of a gate.
fn probe(out_dir: &Path, name: &str, source: &str) -> bool {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let dir = out_dir.join(format!("probe-{name}"));
    if fs::create_dir_all(&dir).is_err() {
        return false;
    }
    let file = dir.join(format!("{name}.rs"));
    if fs::write(&file, source).is_err() {
        return false;
    }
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
    matches!(cmd.status(), Ok(status) if status.success())
}
