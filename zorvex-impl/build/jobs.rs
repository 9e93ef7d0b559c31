// Compiling the engine's units in parallel within cargo's job budget, and
// the jobserver that budget comes from.

use std::env;
use std::fs::{self, File};
use std::io::{Read, Write};
use std::path::Path;
use std::process::{Child, Command};
use std::time::Duration;

use crate::cargo::{num_jobs, Cargo};
use crate::compiler::{compile_command, supports_cxx20, unusable, Cxx};
use crate::text::split_words;
use crate::units::Units;

// Compiles every unit, as many at once as cargo's job budget allows. Each
// compiler writes to a log beside its object, so no pipe can fill up while
// another compile is being waited on. What a compiler printed for a unit
// that compiled is passed on as warnings.
pub fn compile(
    cargo: &mut Cargo,
    cxx: &Cxx,
    flags: &[String],
    units: &Units,
    out_dir: &Path,
) -> Result<(), String> {
    let command =
        |unit: usize| compile_command(cxx, flags, &units.files[unit], units.flags(cxx, unit));
    let log = |unit: usize| units.files[unit].with_extension("log");
    let mut jobs = Jobs::from_env();
    let mut next = 0;
    let mut running: Vec<(usize, Child)> = Vec::new();
    let mut failed: Option<usize> = None;
    loop {
        // The script's own job slot runs the first compile; each further one
        // needs a token.
        while failed.is_none()
            && next < units.files.len()
            && (running.len() <= jobs.held.len() || jobs.take())
        {
            match spawn_logged(command(next), &log(next)) {
                Ok(child) => running.push((next, child)),
                Err(e) => {
                    let why = format!("could not be run: {e}. ");
                    return Err(unusable(&cxx.name, &cxx.origin, &why));
                }
            }
            next += 1;
        }
        let mut i = 0;
        while i < running.len() {
            match running[i].1.try_wait() {
                Ok(None) => i += 1,
                done => {
                    if failed.is_none() && !matches!(done, Ok(Some(status)) if status.success()) {
                        failed = Some(running[i].0);
                    }
                    running.swap_remove(i);
                }
            }
        }
        while jobs.held.len() > running.len().saturating_sub(1) {
            jobs.release();
        }
        if running.is_empty() && (next == units.files.len() || failed.is_some()) {
            break;
        }
        // A lane waits for this poll between its units: 1 ms of latency at
        // most, for a thousand wake-ups a second that cost nothing measurable.
        std::thread::sleep(Duration::from_millis(1));
    }

    if let Some(unit) = failed {
        let output = fs::read_to_string(log(unit)).unwrap_or_default();
        eprintln!("{:?}\n{output}", command(unit));
        if !supports_cxx20(cxx, out_dir) {
            let why = "cannot compile C++20 (its output is below). ";
            return Err(unusable(&cxx.name, &cxx.origin, why));
        }
        return Err(format!(
            "compiling zorvex's C++ engine with `{}` failed (its output is below)",
            cxx.name
        ));
    }
    for unit in 0..units.files.len() {
        let output = fs::read_to_string(log(unit)).unwrap_or_default();
        for line in output.lines() {
            cargo.emit(&format!("warning={line}"));
        }
    }
    Ok(())
}

pub fn spawn_logged(mut cmd: Command, log: &Path) -> std::io::Result<Child> {
    let file = File::create(log)?;
    cmd.stdout(file.try_clone()?).stderr(file).spawn()
}

// Whether a program was started and exited successfully.
pub fn succeeded(child: Option<Child>) -> bool {
    match child {
        Some(mut child) => matches!(child.wait(), Ok(status) if status.success()),
        None => false,
    }
}

// Job tokens taken beyond the one cargo gave the script, given back when
// dropped, also when the build stops early. On Linux they come from cargo's
// jobserver (a pipe or a fifo named in CARGO_MAKEFLAGS), read without
// blocking through a descriptor of our own so the wait loop can also watch
// the compilers; elsewhere NUM_JOBS bounds them.
struct Jobs {
    pipe: Option<File>,
    spare: usize,
    held: Vec<u8>,
}

impl Jobs {
    fn from_env() -> Jobs {
        let pipe = jobserver_pipe();
        let spare = if pipe.is_some() {
            0
        } else {
            num_jobs().saturating_sub(1)
        };
        Jobs {
            pipe,
            spare,
            held: Vec::new(),
        }
    }

    fn take(&mut self) -> bool {
        let mut byte = [b'+'];
        let got = match &mut self.pipe {
            Some(pipe) => matches!(pipe.read(&mut byte), Ok(1)),
            None if self.spare > 0 => {
                self.spare -= 1;
                true
            }
            None => false,
        };
        if got {
            self.held.push(byte[0]);
        }
        got
    }

    fn release(&mut self) {
        if let Some(byte) = self.held.pop() {
            match &mut self.pipe {
                Some(pipe) => drop(pipe.write_all(&[byte])),
                None => self.spare += 1,
            }
        }
    }
}

impl Drop for Jobs {
    fn drop(&mut self) {
        while !self.held.is_empty() {
            self.release();
        }
    }
}

#[cfg(target_os = "linux")]
fn jobserver_pipe() -> Option<File> {
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    // O_NONBLOCK has this value on these architectures only; elsewhere the
    // job count falls back to NUM_JOBS.
    let o_nonblock = cfg!(any(
        target_arch = "x86",
        target_arch = "x86_64",
        target_arch = "arm",
        target_arch = "aarch64",
        target_arch = "riscv64",
        target_arch = "powerpc64",
        target_arch = "s390x",
        target_arch = "loongarch64"
    ));
    if !o_nonblock {
        return None;
    }
    let makeflags = env::var("CARGO_MAKEFLAGS").ok()?;
    // The last one counts.
    let mut auth = None;
    let mut flags = Vec::new();
    split_words(&makeflags, false, &mut flags);
    for flag in &flags {
        auth = flag
            .strip_prefix("--jobserver-auth=")
            .or(flag.strip_prefix("--jobserver-fds="))
            .or(auth);
    }
    let auth = auth?;
    let path = match auth.strip_prefix("fifo:") {
        Some(path) => path.to_string(),
        // The pair of descriptors, read and write: the first is reopened.
        None => match auth.split_once(',') {
            Some((read, _)) => format!("/proc/self/fd/{read}"),
            None => format!("/proc/self/fd/{auth}"),
        },
    };
    // A descriptor that was not passed down may have been reused for
    // something else: only a pipe or fifo is the jobserver.
    if !fs::metadata(&path).ok()?.file_type().is_fifo() {
        return None;
    }
    fs::OpenOptions::new()
        .read(true)
        .write(true)
        .custom_flags(0o4000)
        .open(path)
        .ok()
}

#[cfg(not(target_os = "linux"))]
fn jobserver_pipe() -> Option<File> {
    None
}
