// A compiler that refuses an option of GCC's tuned levels: a GCC newer than
// those levels were written for may drop a pass or a parameter. The unit is
// then compiled again at the plain level, with one warning, rather than the
// build failing on a choice made for speed.

use std::fs;
use std::path::Path;

use crate::text::has;

// The line of the log where the compiler refused an option, if it did.
pub fn refused_option(log: &Path) -> Option<String> {
    let output = fs::read_to_string(log).ok()?;
    for line in output.lines() {
        if has(line, "unrecognized command-line option") || has(line, "--param") {
            return Some(line.to_string());
        }
    }
    None
}

pub fn refused_warning(compiler: &str, line: &str) -> String {
    format!(
        "warning=`{compiler}` refused an option of the levels zorvex's engine is tuned with \
         ({line}): the units it refused are compiled at plain -O1 or -Og instead"
    )
}
