// Which archiver bundles the engine's objects, and in which of the two
// syntaxes: `ar crs` or MSVC's `lib /OUT:`.

#[cfg(all(windows, target_env = "msvc"))]
use std::path::Path;
use std::path::PathBuf;

use crate::cargo::Cargo;
#[cfg(all(windows, target_env = "msvc"))]
use crate::compiler::find_program;
use crate::compiler::{stem, Cxx, Env};

pub struct Archiver {
    pub program: PathBuf,
    pub env: Env,
    // Takes MSVC's options (lib.exe, llvm-lib) rather than ar's.
    pub lib_syntax: bool,
}

// AR first, as the user named it, its syntax by its name; else `ar`, or
// MSVC's.
pub fn find(cargo: &mut Cargo, cxx: &Cxx) -> Archiver {
    let program = match cargo.var("AR") {
        Some((_, ar)) => ar,
        None if cargo.is("msvc") => return msvc_default(cargo, cxx),
        None => String::from("ar"),
    };
    Archiver {
        lib_syntax: is_lib(&program),
        program: PathBuf::from(program),
        env: Vec::new(),
    }
}

// On a Windows MSVC host: the llvm-lib beside clang-cl, as cc takes it, else
// Visual Studio's lib.exe.
#[cfg(all(windows, target_env = "msvc"))]
fn msvc_default(cargo: &Cargo, cxx: &Cxx) -> Archiver {
    let clang_cl = if cxx.clang_cl {
        find_program(&cxx.name)
    } else {
        None
    };
    let llvm_lib = match clang_cl.as_deref().and_then(Path::parent) {
        Some(dir) => dir.join("llvm-lib.exe"),
        None => PathBuf::new(),
    };
    let (program, env) = if llvm_lib.is_file() {
        (llvm_lib, Vec::new())
    } else {
        crate::msvc::lib_exe(cargo)
    };
    Archiver {
        program,
        env,
        lib_syntax: true,
    }
}

// Elsewhere the target is never MSVC, as the proc macro is built for the
// host; lib.exe is the name all the same.
#[cfg(not(all(windows, target_env = "msvc")))]
fn msvc_default(_: &Cargo, _: &Cxx) -> Archiver {
    Archiver {
        program: PathBuf::from("lib.exe"),
        env: Vec::new(),
        lib_syntax: true,
    }
}

// lib.exe and llvm-lib (also as `llvm-lib-19`) take MSVC's options; ar,
// llvm-ar and the GNU-style archivers take ar's.
fn is_lib(program: &str) -> bool {
    let lower = program.to_ascii_lowercase();
    let name = stem(&lower);
    name == "lib" || name.starts_with("llvm-lib")
}

#[cfg(test)]
mod tests {
    use super::is_lib;

    #[test]
    fn archiver_syntax() {
        let cases = [
            ("lib.exe", true),
            ("LIB.EXE", true),
            (r"C:\Program Files\LLVM\bin\llvm-lib.exe", true),
            ("llvm-lib-19", true),
            ("llvm-ar", false),
            ("/usr/bin/ar", false),
            ("x86_64-w64-mingw32-ar", false),
            ("zlib", false),
        ];
        for (program, want) in cases {
            assert_eq!(is_lib(program), want, "{program}");
        }
    }
}
