// Detects whether the compiler offers the error trait's `provide` API
// (`core::error::Request`). Where it does, `ZorvexProvide` forwards requests
// to source errors; elsewhere it is an inert stand-in. The compiler is asked
// directly, by compiling a probe, so this follows the toolchain in use and
// not what its version or channel name suggests.

use std::env;
use std::fs;
use std::path::PathBuf;
use std::process::{Command, Stdio};

const PROVIDE_PROBE: &str = r#"
#![no_std]
#![feature(error_generic_member_access)]
use core::error::{Error, Request};
pub fn probe<'a>(error: &'a dyn Error, request: &mut Request<'a>) {
    error.provide(request);
    request.provide_ref::<u8>(&0);
}
"#;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rustc-check-cfg=cfg(zorvex_error_provide)");
    if probe("provide", PROVIDE_PROBE) {
        println!("cargo:rustc-cfg=zorvex_error_provide");
    }
}

fn probe(name: &str, source: &str) -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR").map(PathBuf::from) else {
        return false;
    };
    let dir = out_dir.join(format!("probe-{name}"));
    let file = dir.join(format!("{name}.rs"));
    if fs::create_dir_all(&dir).is_err() || fs::write(&file, source).is_err() {
        return false;
    }
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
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
    // The crate is compiled with these flags too (a list of allowed
    // features, say), so the probe must see them to answer for the crate.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        cmd.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
    }
    matches!(cmd.status(), Ok(status) if status.success())
}
