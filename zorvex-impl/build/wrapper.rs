// A compiler cache named in RUSTC_WRAPPER, which also runs the C++ compiles
// when CXX names no wrapper of its own, as in cc-based builds: a set-up that
// caches its Rust that way then caches the engine too, most of a clean
// build. Only the compiles go through it; the queries about the compiler
// itself gain nothing from a cache.

use std::env;

use crate::cargo::Cargo;
use crate::compiler::stem;

// The caches that also know C++ compilers.
const CACHES: [&str; 4] = ["sccache", "cachepot", "buildcache", "kache"];

pub fn rustc_wrapper_cache(cargo: &mut Cargo) -> Option<String> {
    cargo.emit("rerun-if-env-changed=RUSTC_WRAPPER");
    let wrapper = env::var("RUSTC_WRAPPER").ok()?;
    // Windows names a program in any case.
    #[cfg(windows)]
    let name = &wrapper.to_ascii_lowercase();
    #[cfg(not(windows))]
    let name = &wrapper;
    if CACHES.contains(&stem(name)) {
        Some(wrapper)
    } else {
        None
    }
}
