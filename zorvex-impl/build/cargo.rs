// What cargo tells the script (the target, the job budget, the variables a
// user sets to configure the build) and what the script tells cargo back.

use std::env;
use std::path::Path;

use crate::text::has;

pub struct Cargo {
    pub target: String,
    target_u: String,
    kind: &'static str,
    // The directives, printed only when the build succeeds: a failed script
    // is run again in any case, and its output is then just the message.
    out: String,
}

impl Cargo {
    pub fn from_env() -> Cargo {
        let target = env::var("TARGET").unwrap_or_default();
        let host = env::var("HOST").unwrap_or_default();
        let mut target_u = String::new();
        for c in target.chars() {
            target_u.push(if c == '-' { '_' } else { c });
        }
        Cargo {
            kind: if target == host { "HOST" } else { "TARGET" },
            target_u,
            target,
            out: String::new(),
        }
    }

    // Whether the target triple contains `part`.
    pub fn is(&self, part: &str) -> bool {
        has(&self.target, part)
    }

    // The variable in the forms cc-based builds taught users to set, most
    // specific first: NAME_<target>, NAME_<target_with_underscores>,
    // HOST_NAME or TARGET_NAME, NAME. Each is watched for changes.
    pub fn var(&mut self, name: &str) -> Option<(String, String)> {
        for form in 0..4 {
            let key = match form {
                0 => format!("{name}_{}", self.target),
                1 => format!("{name}_{}", self.target_u),
                2 => format!("{}_{name}", self.kind),
                _ => name.to_string(),
            };
            self.emit_value("rerun-if-env-changed=", &key);
            if let Ok(value) = env::var(&key) {
                return Some((key, value));
            }
        }
        None
    }

    // Adds the directive `cargo:<directive>`.
    pub fn emit(&mut self, directive: &str) {
        self.emit_value(directive, "");
    }

    // Adds the directive `cargo:<key><value>`.
    pub fn emit_value(&mut self, key: &str, value: &str) {
        self.out += "cargo:";
        self.out += key;
        self.out += value;
        self.out.push('\n');
    }

    // Adds `cargo:<key><path>`, the path as `Path::display` shows it.
    pub fn emit_path(&mut self, key: &str, path: &Path) {
        self.emit_value(key, &path.to_string_lossy());
    }

    // The directives, once the build has succeeded.
    pub fn finish(self) -> String {
        self.out
    }
}

// Whether the profile asks for debug info. For a dependency's proc macro and
// its build script it usually does not.
pub fn wants_debug_info() -> bool {
    matches!(env::var("DEBUG").as_deref(), Ok(v) if v != "false" && v != "0")
}

// The jobs cargo grants this build, the script's own included.
pub fn num_jobs() -> usize {
    match env::var("NUM_JOBS") {
        Ok(jobs) => jobs.parse().unwrap_or(1),
        Err(_) => 1,
    }
}
