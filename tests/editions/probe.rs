// The build script of every edition package: detects whether the compiler
// offers the error trait's `provide` API, so that the backtrace forms (which
// need it) are compiled and tested exactly where they can be. The compiler
// is asked directly, by compiling a probe.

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
    println!("cargo:rerun-if-changed=../probe.rs");
    println!("cargo:rustc-check-cfg=cfg(zorvex_error_provide)");
    if provide_compiles() {
        println!("cargo:rustc-cfg=zorvex_error_provide");
    }
}

fn provide_compiles() -> bool {
    let Some(dir) = env::var_os("OUT_DIR").map(PathBuf::from) else {
        return false;
    };
    let file = dir.join("provide_probe.rs");
    if fs::write(&file, PROVIDE_PROBE).is_err() {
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
    matches!(cmd.status(), Ok(status) if status.success())
}
