// What the script tells cargo: its directives, and the one error that
// stops the build.

use std::path::Path;
use std::process;

use crate::text::cat;

// Appends the directive `cargo:<key><value>`.
pub fn emit(out: &mut String, key: &str, value: &str) {
    *out += "cargo:";
    *out += key;
    *out += value;
    out.push('\n');
}

// The path as `Path::display` shows it.
pub fn emit_path(out: &mut String, key: &str, path: &Path) {
    emit(out, key, &path.to_string_lossy());
}

// Stops the build with one message, the concatenated `parts`, and no panic:
// cargo shows it as the error.
pub fn fail(parts: &[&str]) -> ! {
    println!("cargo::error={}", cat(parts));
    process::exit(1);
}
