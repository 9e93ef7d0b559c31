// A backtrace needs the error trait's `provide`, which stable Rust does not
// have: the compiler's own feature error is all the user sees.

use std::backtrace::Backtrace;
use std::io;
use zorvex::Error;

#[derive(Debug, Error)]
#[error("with a backtrace")]
pub struct WithBacktrace {
    source: io::Error,
    backtrace: Backtrace,
}

fn main() {}
