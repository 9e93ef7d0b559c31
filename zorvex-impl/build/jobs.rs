// Compiling the engine's units in parallel within cargo's job budget.

use std::env;
use std::fs::{self, File};
use std::path::Path;
use std::process::{Child, Command};
use std::time::Duration;

use crate::cargo::{num_jobs, Cargo};
use crate::compiler::{compile_command, unusable, Cxx};
use crate::hint::explain_failure;
use crate::jobserver::Jobserver;
use crate::retry::{refused_option, refused_warning};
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
    let command = |unit: usize, tune: bool| {
        compile_command(cxx, flags, &units.files[unit], units.flags(cxx, tune, unit))
    };
    let log = |unit: usize| units.files[unit].with_extension("log");
    let mut jobs = Jobs::from_env();
    let mut next = 0;
    // A unit whose tuned level the compiler refused is compiled again at the
    // plain one, and so is every unit started after it.
    let mut tune = cxx.tune;
    let mut again: Vec<usize> = Vec::new();
    let mut running: Vec<(usize, bool, Child)> = Vec::new();
    let mut failed: Option<(usize, bool)> = None;
    loop {
        // The script's own job slot runs the first compile; each further one
        // needs a token.
        while failed.is_none()
            && (next < units.files.len() || !again.is_empty())
            && (running.len() <= jobs.held.len() || jobs.take())
        {
            let unit = match again.pop() {
                Some(unit) => unit,
                None => {
                    next += 1;
                    next - 1
                }
            };
            match spawn_logged(command(unit, tune), &log(unit)) {
                Ok(child) => running.push((unit, tune, child)),
                Err(e) => {
                    let why = format!("could not be run: {e}. ");
                    return Err(unusable(&cxx.name, &cxx.origin, &why));
                }
            }
        }
        let mut i = 0;
        while i < running.len() {
            match running[i].2.try_wait() {
                Ok(None) => i += 1,
                done => {
                    let (unit, tuned, _) = running.swap_remove(i);
                    if failed.is_some() || matches!(done, Ok(Some(status)) if status.success()) {
                        continue;
                    }
                    let refused = if tuned {
                        refused_option(&log(unit))
                    } else {
                        None
                    };
                    match refused {
                        Some(line) => {
                            if tune {
                                tune = false;
                                cargo.emit(&refused_warning(&cxx.name, &line));
                            }
                            again.push(unit);
                        }
                        None => failed = Some((unit, tuned)),
                    }
                }
            }
        }
        while jobs.held.len() > running.len().saturating_sub(1) {
            jobs.release();
        }
        let done = next == units.files.len() && again.is_empty();
        if running.is_empty() && (done || failed.is_some()) {
            break;
        }
        // A lane waits for this poll between its units: 1 ms of latency at
        // most, for a thousand wake-ups a second that cost nothing measurable.
        std::thread::sleep(Duration::from_millis(1));
    }

    if let Some((unit, tuned)) = failed {
        let output = fs::read_to_string(log(unit)).unwrap_or_default();
        eprintln!("{:?}\n{output}", command(unit, tuned));
        explain_failure(cxx, flags, out_dir, &cargo.target)?;
        return Err(format!(
            "compiling zorvex's C++ engine with `{}` failed (its output is below)",
            cxx.name
        ));
    }
    for unit in 0..units.files.len() {
        let output = fs::read_to_string(log(unit)).unwrap_or_default();
        for line in output.lines() {
            cargo.emit_value("warning=", line);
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
// dropped, also when the build stops early or panics. Without a jobserver
// at most one compile runs beside the script's own: cargo may be running
// its other jobs on the rest of NUM_JOBS.
struct Jobs {
    jobserver: Option<Jobserver>,
    spare: usize,
    held: Vec<u8>,
}

impl Jobs {
    fn from_env() -> Jobs {
        let jobserver = match jobserver_auth() {
            Some(auth) => Jobserver::open(&auth),
            None => None,
        };
        let spare = if jobserver.is_some() {
            0
        } else {
            num_jobs().saturating_sub(1).min(1)
        };
        Jobs {
            jobserver,
            spare,
            held: Vec::new(),
        }
    }

    fn take(&mut self) -> bool {
        let token = match &mut self.jobserver {
            Some(jobserver) => jobserver.try_acquire(),
            None if self.spare > 0 => {
                self.spare -= 1;
                Some(b'+')
            }
            None => None,
        };
        if let Some(token) = token {
            self.held.push(token);
        }
        token.is_some()
    }

    fn release(&mut self) {
        if let Some(token) = self.held.pop() {
            match &mut self.jobserver {
                Some(jobserver) => jobserver.release(token),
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

// How CARGO_MAKEFLAGS names the jobserver: the last one counts, as in make.
fn jobserver_auth() -> Option<String> {
    let makeflags = env::var("CARGO_MAKEFLAGS").ok()?;
    let mut flags = Vec::new();
    split_words(&makeflags, false, &mut flags);
    let mut auth = None;
    for flag in &flags {
        auth = flag
            .strip_prefix("--jobserver-auth=")
            .or(flag.strip_prefix("--jobserver-fds="))
            .or(auth);
    }
    auth.map(str::to_string)
}
