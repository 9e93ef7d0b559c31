// What the build is for: the target, and the variables that configure it in
// the forms cc-based builds use.

use std::env;

use crate::out::emit;
use crate::text::{cat, has};

pub struct Ctx {
    pub target: String,
    pub target_u: String,
    pub kind: &'static str,
    pub cross: bool,
}

impl Ctx {
    // The variable in the forms cc-based builds taught users to set, most
    // specific first: NAME_<target>, NAME_<target_with_underscores>,
    // HOST_NAME or TARGET_NAME, NAME. Each is watched for changes.
    pub fn var(&self, name: &str, out: &mut String) -> Option<(String, String)> {
        for form in 0..4 {
            let key = match form {
                0 => cat(&[name, "_", &self.target]),
                1 => cat(&[name, "_", &self.target_u]),
                2 => cat(&[self.kind, "_", name]),
                _ => String::from(name),
            };
            emit(out, "rerun-if-env-changed=", &key);
            if let Ok(value) = env::var(key.as_str()) {
                return Some((key, value));
            }
        }
        None
    }

    pub fn is(&self, part: &str) -> bool {
        has(&self.target, part)
    }
}

pub fn wants_debug_info() -> bool {
    match env::var("DEBUG") {
        Ok(v) => v != "false" && v != "0",
        Err(_) => false,
    }
}
