// The rustc probes: whether the compiler in use can join spans, with or
// without the feature gate. Asking the compiler rather than reading its
// version or channel keeps this right for every toolchain, including ones
// where the API moves behind or out of a gate.

use std::env;
use std::fs;
use std::path::Path;
use std::process::{Child, Command, Stdio};

use crate::cargo::Cargo;
use crate::jobs::succeeded;

const SPAN_JOIN_PROBE: &str = r#"
extern crate proc_macro;
pub fn probe(a: proc_macro::Span, b: proc_macro::Span) -> Option<proc_macro::Span> {
    a.join(b)
}
"#;

// The two probes, started at once and collected once the C++ is compiled.
pub struct SpanJoin {
    plain: Option<Child>,
    gated: Option<Child>,
}

impl SpanJoin {
    pub fn spawn(cargo: &mut Cargo, out_dir: &Path) -> SpanJoin {
        cargo.emit("rerun-if-env-changed=CARGO_ENCODED_RUSTFLAGS");
        cargo.emit("rustc-check-cfg=cfg(zorvex_span_join)");
        cargo.emit("rustc-check-cfg=cfg(zorvex_span_join_gated)");
        // Where joining is still behind its feature gate, the crate opts
        // into it.
        let gated = format!("#![feature(proc_macro_span)]\n{SPAN_JOIN_PROBE}");
        SpanJoin {
            plain: spawn_probe(out_dir, "span_join", SPAN_JOIN_PROBE),
            gated: spawn_probe(out_dir, "span_join_gated", &gated),
        }
    }

    pub fn finish(self, cargo: &mut Cargo) {
        let plain = succeeded(self.plain);
        let gated = succeeded(self.gated);
        if plain || gated {
            cargo.emit("rustc-cfg=zorvex_span_join");
        }
        if gated && !plain {
            cargo.emit("rustc-cfg=zorvex_span_join_gated");
        }
    }
}

// Starts the compiler on `source`, to see whether it accepts it as it is.
fn spawn_probe(out_dir: &Path, name: &str, source: &str) -> Option<Child> {
    let dir = out_dir.join(format!("probe-{name}"));
    let file = dir.join(format!("{name}.rs"));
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
        for flag in flags.split('\x1f') {
            if !flag.is_empty() {
                cmd.arg(flag);
            }
        }
    }
    cmd.spawn().ok()
}
