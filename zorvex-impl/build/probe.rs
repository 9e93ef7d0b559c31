// The rustc probes: whether the compiler in use can join spans.

use std::env;
use std::fs;
use std::path::Path;
use std::process::{Child, Command, Stdio};

use crate::text::{cat, cut};

pub const SPAN_JOIN_PROBE: &str = r#"
extern crate proc_macro;
pub fn probe(a: proc_macro::Span, b: proc_macro::Span) -> Option<proc_macro::Span> {
    a.join(b)
}
"#;

// Whether the compiler in use accepts `source` as it is, started now and
// collected once the C++ is compiled. Asking the compiler rather than reading
// its version or channel keeps this right for every toolchain, including
// ones where the API moves behind or out of a gate.
pub fn spawn_probe(out_dir: &Path, name: &str, source: &str) -> Option<Child> {
    let dir = out_dir.join(cat(&["probe-", name]));
    let file = dir.join(cat(&[name, ".rs"]));
    fs::create_dir_all(&dir).ok()?;
    fs::write(&file, source).ok()?;
    let mut cmd = Command::new(match env::var_os("RUSTC") {
        Some(rustc) => rustc,
        None => "rustc".into(),
    });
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
    if let Ok(target) = env::var("TARGET") {
        cmd.arg("--target").arg(target);
    }
    // The crate is compiled with these flags too (say, a list of allowed
    // features), so the probe must see them to answer for the crate.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        let mut rest = Some(flags.as_str());
        while let Some(text) = rest {
            let (flag, after) = cut(text, 0x1f);
            rest = after;
            if !flag.is_empty() {
                cmd.arg(flag);
            }
        }
    }
    cmd.spawn().ok()
}
