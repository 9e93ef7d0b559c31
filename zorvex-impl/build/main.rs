// Compiles the C++ engine into a static library linked into the proc macro,
// and probes the compiler for `Span::join`, which the bridge uses when the
// engine asks for a span covering several tokens.
//
// It does for this one library what a C++ build crate such as cc would:
// find the compiler, honour CXX, CXXFLAGS, AR and CXXSTDLIB in their
// target-specific forms and a compiler cache in RUSTC_WRAPPER, spell flags
// for the compiler's family, compile the units in parallel within cargo's
// job budget, archive, and link the C++ runtime, keeping the compiler on the
// host (host.rs). Its one build dependency, cc on Windows MSVC hosts alone,
// finds Visual Studio (msvc.rs); elsewhere it has none, because such a crate
// and the crates under it would be compiled first in every user's clean
// build, and its own compile is on that build's critical path too: it is
// compiled unoptimized, and `for` loops stand where iterator adapters and
// closures would lengthen that build. The measurements behind its choices
// are in bench/log.md.

mod archiver;
mod cargo;
mod compiler;
mod hint;
mod host;
mod jobs;
mod jobserver;
mod link;
mod msvc;
mod probe;
mod retry;
mod text;
mod units;
mod wrapper;

use std::env;
use std::path::PathBuf;
use std::process;

use cargo::Cargo;

fn main() {
    let mut cargo = Cargo::from_env();
    match build(&mut cargo) {
        Ok(()) => print!("{}", cargo.finish()),
        // One message and no panic, shown again among the script's output.
        // From cargo 1.84 on, `cargo::error=` makes it the build's error;
        // older cargo stops at that key as one it does not know, so there
        // it is a warning above cargo's own error.
        Err(message) => {
            let key = if cargo_has_error_key() {
                "cargo::error"
            } else {
                "cargo:warning"
            };
            println!("{key}={message}");
            eprintln!("{message}");
            process::exit(1);
        }
    }
}

// Asked only once the build has failed, so a working build never runs it.
fn cargo_has_error_key() -> bool {
    let Some(cargo) = env::var_os("CARGO") else {
        return false;
    };
    match process::Command::new(cargo).arg("-V").output() {
        Ok(output) => has_error_key(&String::from_utf8_lossy(&output.stdout)),
        Err(_) => false,
    }
}

// `version` is what `cargo -V` prints: "cargo 1.84.0 (…)". A plain loop
// rather than `split` and `parse`, whose instantiations would cost this
// script's compile more than the rest of the failure path.
fn has_error_key(version: &str) -> bool {
    let Some(rest) = version.strip_prefix("cargo 1.") else {
        return false;
    };
    let mut minor = 0u32;
    for byte in rest.bytes() {
        if !byte.is_ascii_digit() {
            break;
        }
        minor = minor
            .saturating_mul(10)
            .saturating_add(u32::from(byte - b'0'));
    }
    minor >= 84
}

fn build(cargo: &mut Cargo) -> Result<(), String> {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap_or_default());
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").unwrap_or_default());
    cargo.emit("rerun-if-changed=build");
    // Read by compiler::flags.
    cargo.emit("rerun-if-env-changed=ZORVEX_CXX_WERROR");

    // The rustc probes run while the C++ compiles.
    let join = probe::SpanJoin::spawn(cargo, &out_dir);

    let mut cxx = compiler::find(cargo)?;
    let sources = units::sources(cargo, &root)?;
    let units = units::Units::write(&out_dir, &sources)?;
    let flags = compiler::flags(cargo, &cxx, &root);
    // A level of the user's is taken as it stands, without the passes that
    // the tuned levels leave out.
    for flag in &flags {
        if flag.starts_with("-O") {
            cxx.tune = false;
        }
    }
    let stdlib = link::stdlib(cargo, &flags);
    let mut queries = link::Queries::spawn(cargo, &cxx, &flags, &stdlib);
    let machine = host::spawn_target_query(&cxx, &flags);
    jobs::compile(cargo, &cxx, &flags, &units, &out_dir)?;
    host::check_target(machine, &cxx, &cargo.target)?;
    link::archive(cargo, &cxx, &out_dir, &units, queries.plugin())?;
    link::emit(cargo, &cxx, &out_dir, &units, queries.runtime(), stdlib);

    join.finish(cargo);
    Ok(())
}

#[cfg(test)]
mod tests {
    use super::has_error_key;

    #[test]
    fn error_key_from_cargo_1_84() {
        for (version, expected) in [
            ("cargo 1.84.0 (66221abde 2024-11-19)", true),
            ("cargo 1.95.0 (f2d3ce0bd 2026-03-21)", true),
            ("cargo 1.86.0-nightly (cecde95c1 2025-01-24)", true),
            ("cargo 1.83.0 (5ffbef321 2024-10-29)", false),
            ("cargo 1.81.0 (2dbb1af80 2024-08-20)", false),
            ("", false),
            ("something else", false),
        ] {
            assert_eq!(has_error_key(version), expected, "{version:?}");
        }
    }
}
