// Visual Studio's tools on a Windows MSVC host: found the way every cc-based
// build finds them, so that an ordinary terminal builds as a Developer Prompt
// does, and a prompt set up for another machine than the host is refused
// before its objects reach the link.
//
// Only `cc::windows_registry::find_tool` and the environment of the tool it
// returns are used: that much is the same from cc 1.0.73 (the version
// distributions package) to the current one. On every other host the lookup
// is left out of the script's compile, which is on each clean build's
// critical path.

#[cfg(all(windows, target_env = "msvc"))]
pub use visual_studio::{cl_env, find_cl, lib_exe};

#[cfg(all(windows, target_env = "msvc"))]
mod visual_studio {
    use std::env;
    use std::path::PathBuf;

    use super::prompt_mismatch;
    use crate::cargo::Cargo;
    use crate::compiler::Env;

    // A program of Visual Studio's, with the INCLUDE, LIB and PATH it needs
    // where the shell did not set them up.
    pub struct Tool {
        pub path: PathBuf,
        pub env: Env,
    }

    // What the lookup reads besides PATH: the Developer Prompt's variables
    // and the include and library paths it extends.
    const WATCHED: [&str; 9] = [
        "VCINSTALLDIR",
        "VSINSTALLDIR",
        "VSCMD_ARG_TGT_ARCH",
        "VCToolsInstallDir",
        "VCToolsVersion",
        "WindowsSdkDir",
        "WindowsSDKVersion",
        "INCLUDE",
        "LIB",
    ];

    fn watch(cargo: &mut Cargo) {
        for key in WATCHED {
            cargo.emit(&format!("rerun-if-env-changed={key}"));
        }
    }

    // Visual Studio's compiler for the host, as compiler::find takes CXX:
    // where it came from and the path, with the variables it needs; none
    // where Visual Studio has none, so that cl.exe is looked for on PATH. A
    // Developer Prompt set up for another machine is refused: its cl.exe
    // would build objects that the proc macro cannot link.
    pub fn find_cl(cargo: &mut Cargo) -> Result<(Option<(String, String)>, Env), String> {
        watch(cargo);
        if let Ok(prompt) = env::var("VSCMD_ARG_TGT_ARCH") {
            if let Some(message) = prompt_mismatch(&prompt, &cargo.target) {
                return Err(message);
            }
        }
        match find_tool(&cargo.target, "cl.exe") {
            Some(tool) => {
                let path = tool.path.to_string_lossy().into_owned();
                Ok((Some((String::from("Visual Studio"), path)), tool.env))
            }
            None => Ok((None, Vec::new())),
        }
    }

    // The environment Visual Studio's compiler needs, lent to a clang-cl that
    // CXX names, as cc does: clang-cl finds the headers and the SDK by the
    // same variables.
    pub fn cl_env(cargo: &mut Cargo) -> Env {
        watch(cargo);
        match find_tool(&cargo.target, "cl.exe") {
            Some(tool) => tool.env,
            None => Vec::new(),
        }
    }

    // Visual Studio's archiver, else lib.exe on PATH.
    pub fn lib_exe(cargo: &Cargo) -> (PathBuf, Env) {
        match find_tool(&cargo.target, "lib.exe") {
            Some(tool) => (tool.path, tool.env),
            None => (PathBuf::from("lib.exe"), Vec::new()),
        }
    }

    fn find_tool(target: &str, name: &str) -> Option<Tool> {
        let tool = cc::windows_registry::find_tool(target, name)?;
        Some(Tool {
            path: tool.path().to_path_buf(),
            env: tool.env().to_vec(),
        })
    }
}

// The one-line refusal of a Developer Prompt that targets `prompt`
// (VSCMD_ARG_TGT_ARCH), where the host is `target`; none where they agree or
// the host is not one Visual Studio names.
#[cfg(any(test, all(windows, target_env = "msvc")))]
fn prompt_mismatch(prompt: &str, target: &str) -> Option<String> {
    let host = match target.split('-').next()? {
        "x86_64" => "x64",
        "i686" | "i586" => "x86",
        "aarch64" | "arm64ec" => "ARM64",
        _ => return None,
    };
    if prompt.eq_ignore_ascii_case(host) {
        return None;
    }
    Some(format!(
        "zorvex's C++ engine is linked into a proc macro, which is built for the host \
         ({target}), but this Developer Prompt is set up for {prompt} \
         (VSCMD_ARG_TGT_ARCH={prompt}). Build from the {host} Native Tools Command Prompt, \
         or from an ordinary terminal, where the build finds Visual Studio itself."
    ))
}

#[cfg(test)]
mod tests {
    use super::prompt_mismatch;

    #[test]
    fn prompts() {
        let refused = "x64 Native Tools Command Prompt";
        let cases = [
            ("x64", "x86_64-pc-windows-msvc", None),
            ("X64", "x86_64-pc-windows-msvc", None),
            ("x86", "x86_64-pc-windows-msvc", Some(refused)),
            ("arm64", "x86_64-pc-windows-msvc", Some(refused)),
            ("x64", "i686-pc-windows-msvc", Some("x86 Native Tools")),
            ("x64", "aarch64-pc-windows-msvc", Some("ARM64 Native Tools")),
            ("arm64", "aarch64-pc-windows-msvc", None),
            ("x86", "thumbv7a-pc-windows-msvc", None),
        ];
        for (prompt, target, want) in cases {
            let got = prompt_mismatch(prompt, target);
            match want {
                None => assert_eq!(got, None, "{prompt} on {target}"),
                Some(part) => {
                    let got = got.unwrap_or_default();
                    assert!(got.contains(part), "{prompt} on {target}: {got}");
                    assert!(got.contains(&format!("VSCMD_ARG_TGT_ARCH={prompt})")));
                }
            }
        }
    }
}
