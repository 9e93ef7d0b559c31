// Keeping the compiler on the host: a proc macro, and so the engine linked
// into it, is always built for the machine the build runs on, whatever
// target the rest of the build is for. Clang is told that machine, macOS
// builds get its deployment target and SDK, and every compiler but cl.exe is
// asked once, beside the compiles, which machine it builds for.

use std::process::{Child, Command, Stdio};

use crate::cargo::Cargo;
use crate::compiler::{with_env, Cxx};
use crate::text::{has, split_words};

// Adds the flags that name the host to the compiler: clang's `--target` (as
// cc passes it), and on macOS the oldest system to run on and the SDK.
pub fn target_flags(cargo: &mut Cargo, cxx: &Cxx, flags: &mut Vec<String>) {
    if cxx.clang || cxx.clang_cl {
        flags.push(format!("--target={}", clang_target(&cargo.target)));
    }
    // Only a macOS host builds a proc macro for macOS; elsewhere this code is
    // left out of the script's compile.
    #[cfg(target_os = "macos")]
    apple::flags(cargo, cxx, flags);
}

// Clang's name for a Rust target triple.
fn clang_target(target: &str) -> String {
    if let Some(rest) = target.strip_prefix("aarch64-apple-") {
        format!("arm64-apple-{rest}")
    } else if let Some(rest) = target.strip_prefix("riscv64gc-") {
        format!("riscv64-{rest}")
    } else if let Some(rest) = target.strip_prefix("riscv32gc-") {
        format!("riscv32-{rest}")
    } else {
        target.to_string()
    }
}

#[cfg(target_os = "macos")]
mod apple {
    use std::env;
    use std::process::{Command, Stdio};

    use crate::cargo::Cargo;
    use crate::compiler::{find_program, Cxx};

    // rustc's own defaults where MACOSX_DEPLOYMENT_TARGET is unset, so that
    // the engine's objects ask for no newer system than the rest of the proc
    // macro. The SDK: SDKROOT, else the one xcrun names, which /usr/bin's
    // compilers find themselves but another clang or a GCC does not.
    pub fn flags(cargo: &mut Cargo, cxx: &Cxx, flags: &mut Vec<String>) {
        cargo.emit("rerun-if-env-changed=MACOSX_DEPLOYMENT_TARGET");
        cargo.emit("rerun-if-env-changed=SDKROOT");
        let version = match env::var("MACOSX_DEPLOYMENT_TARGET") {
            Ok(version) if !version.is_empty() => version,
            _ if cargo.is("aarch64") => "11.0".to_string(),
            _ => "10.12".to_string(),
        };
        flags.push(format!("-mmacosx-version-min={version}"));
        let shim = match find_program(&cxx.name) {
            Some(path) => path.starts_with("/usr/bin"),
            None => false,
        };
        let sdk = match env::var("SDKROOT") {
            Ok(sdk) if !sdk.is_empty() => Some(sdk),
            _ if shim => None,
            _ => xcrun_sdk(),
        };
        if let Some(sdk) = sdk {
            flags.push("-isysroot".to_string());
            flags.push(sdk);
        }
    }

    fn xcrun_sdk() -> Option<String> {
        let output = Command::new("xcrun")
            .args(["--sdk", "macosx", "--show-sdk-path"])
            .stdin(Stdio::null())
            .stderr(Stdio::null())
            .output()
            .ok()?;
        let path = String::from_utf8(output.stdout)
            .ok()?
            .trim_ascii()
            .to_string();
        if output.status.success() && !path.is_empty() {
            Some(path)
        } else {
            None
        }
    }
}

// Asks the compiler which machine it builds for: GCC's configured triple,
// clang's effective one under the flags it is given. Visual Studio's cl.exe
// is not asked: where the build finds it, it is the host's by the lookup or
// by the Developer Prompt's check.
pub fn spawn_target_query(cxx: &Cxx, flags: &[String]) -> Option<Child> {
    let mut cmd = Command::new(&cxx.program);
    if cxx.clang {
        cmd.args(flags).arg("--print-target-triple");
    } else if cxx.clang_cl {
        cmd.args(flags).arg("/clang:--print-target-triple");
    } else if cxx.msvc {
        return None;
    } else {
        cmd.args(&cxx.args[..]).arg("-dumpmachine");
    }
    with_env(&mut cmd, &cxx.env);
    cmd.stdin(Stdio::null())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn()
        .ok()
}

// The message where the compiler builds for another machine than the host.
// A compiler that cannot say is let through: its objects then meet the
// linker, which says more than a guess here would.
pub fn check_target(query: Option<Child>, cxx: &Cxx, host: &str) -> Result<(), String> {
    let output = match query {
        Some(child) => child.wait_with_output(),
        None => return Ok(()),
    };
    let mut words = Vec::new();
    if let Ok(output) = output {
        if output.status.success() {
            split_words(&String::from_utf8_lossy(&output.stdout), true, &mut words);
        }
    }
    match words.first() {
        Some(machine) if !same_machine(machine, host, !cxx.clang && !cxx.msvc) => Err(format!(
            "zorvex needs a C++20 compiler for the host to build its derive engine, and `{}` \
             (from {}) builds for {machine}. A proc macro is built for the host, {host}, \
             whatever the target: name a compiler for it in HOST_CXX or CXX_{host} (and its \
             flags in HOST_CXXFLAGS, its archiver in HOST_AR).",
            cxx.name, cxx.origin
        )),
        _ => Ok(()),
    }
}

// Whether a compiler's triple and the host's Rust target name the same
// machine. Their spellings differ (`aarch64-linux-gnu`, `arm64-apple-darwin23`,
// `x86_64-w64-mingw32`), so the architecture is compared and, where both
// name one, the system. GCC is given -m32 or -m64 for the host, so its
// 64-bit compilers serve 32-bit hosts of the same family and the other way
// round.
pub fn same_machine(compiler: &str, host: &str, gcc: bool) -> bool {
    let (ours, theirs) = (arch(compiler), arch(host));
    let arch_ok = ours == theirs || (gcc && family(ours) == family(theirs));
    let system_ok = match (system(compiler), system(host)) {
        (Some(a), Some(b)) => a == b,
        _ => true,
    };
    arch_ok && system_ok
}

fn family(arch: &str) -> &str {
    match arch {
        "x86_64" => "x86",
        "powerpc64" => "powerpc",
        other => other,
    }
}

// The architecture of a triple, by the name Rust's targets give it.
fn arch(triple: &str) -> &str {
    const ALIASES: [(&str, &str); 12] = [
        ("amd64", "x86_64"),
        ("x86_64h", "x86_64"),
        ("arm64", "aarch64"),
        ("arm64e", "aarch64"),
        ("arm64ec", "aarch64"),
        ("i386", "x86"),
        ("i486", "x86"),
        ("i586", "x86"),
        ("i686", "x86"),
        ("ppc64", "powerpc64"),
        ("ppc64le", "powerpc64le"),
        ("riscv64gc", "riscv64"),
    ];
    let first = triple.split('-').next().unwrap_or(triple);
    for (alias, arch) in &ALIASES {
        if first == *alias {
            return arch;
        }
    }
    if first.starts_with("armv") || first.starts_with("thumbv") {
        return "arm";
    }
    first
}

fn system(triple: &str) -> Option<&'static str> {
    const SYSTEMS: [(&str, &str); 12] = [
        ("windows", "windows"),
        ("mingw", "windows"),
        ("cygwin", "windows"),
        ("darwin", "apple"),
        ("macos", "apple"),
        ("android", "android"),
        ("linux", "linux"),
        ("freebsd", "freebsd"),
        ("netbsd", "netbsd"),
        ("openbsd", "openbsd"),
        ("solaris", "solaris"),
        ("illumos", "illumos"),
    ];
    for (part, system) in &SYSTEMS {
        if has(triple, part) {
            return Some(system);
        }
    }
    None
}

#[cfg(test)]
mod tests {
    use super::{clang_target, same_machine};

    #[test]
    fn machines() {
        let host = "x86_64-unknown-linux-gnu";
        let cases = [
            ("x86_64-linux-gnu", host, true, true),
            ("x86_64-pc-linux-gnu", host, true, true),
            ("x86_64-redhat-linux", host, true, true),
            ("x86_64-unknown-linux-gnu", host, false, true),
            ("aarch64-linux-gnu", host, true, false),
            ("x86_64-w64-mingw32", host, true, false),
            ("i686-linux-gnu", host, true, true),
            ("i686-linux-gnu", host, false, false),
            ("x86_64-linux-gnu", "i686-unknown-linux-gnu", true, true),
            (
                "arm-linux-gnueabihf",
                "armv7-unknown-linux-gnueabihf",
                true,
                true,
            ),
            (
                "arm64-apple-darwin23.4.0",
                "aarch64-apple-darwin",
                false,
                true,
            ),
            (
                "arm64-apple-macosx14.0.0",
                "aarch64-apple-darwin",
                false,
                true,
            ),
            (
                "x86_64-apple-macosx10.12.0",
                "aarch64-apple-darwin",
                false,
                false,
            ),
            ("x86_64-w64-mingw32", "x86_64-pc-windows-gnu", true, true),
            (
                "x86_64-pc-windows-msvc",
                "x86_64-pc-windows-msvc",
                false,
                true,
            ),
            (
                "i686-pc-windows-msvc",
                "x86_64-pc-windows-msvc",
                false,
                false,
            ),
            (
                "aarch64-unknown-linux-android24",
                "aarch64-linux-android",
                false,
                true,
            ),
            (
                "x86_64-unknown-freebsd14.0",
                "x86_64-unknown-freebsd",
                false,
                true,
            ),
            (
                "riscv64-linux-gnu",
                "riscv64gc-unknown-linux-gnu",
                true,
                true,
            ),
            (
                "powerpc64le-linux-gnu",
                "powerpc64-unknown-linux-gnu",
                true,
                false,
            ),
            ("s390x-linux-gnu", "s390x-unknown-linux-gnu", true, true),
        ];
        for (compiler, host, gcc, want) in cases {
            assert_eq!(
                same_machine(compiler, host, gcc),
                want,
                "{compiler} for {host}"
            );
        }
    }

    #[test]
    fn clang_targets() {
        let cases = [
            ("x86_64-unknown-linux-gnu", "x86_64-unknown-linux-gnu"),
            ("aarch64-apple-darwin", "arm64-apple-darwin"),
            ("riscv64gc-unknown-linux-gnu", "riscv64-unknown-linux-gnu"),
            ("x86_64-pc-windows-msvc", "x86_64-pc-windows-msvc"),
        ];
        for (target, want) in cases {
            assert_eq!(clang_target(target), want);
        }
    }
}
