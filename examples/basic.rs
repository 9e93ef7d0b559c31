// A small input for zorvex-expand: run `build/zorvex-expand examples/basic.rs`
// to see what #[derive(Error)] writes for these types.

use std::io;
use std::path::PathBuf;

use zorvex::Error;

#[derive(Debug, Error)]
#[error("failed to read {path}")]
pub struct ReadError {
    path: PathBuf,
    source: io::Error,
}

#[derive(Debug, Error)]
pub enum ConfigError {
    #[error("cannot load the configuration")]
    Read(#[from] ReadError),
    #[error("unknown key {key:?} on line {line}")]
    UnknownKey { key: String, line: usize },
    #[error("value {0} is out of range ({min}..={max})", min = 1, max = 10)]
    OutOfRange(i64),
    #[error(transparent)]
    Other(#[from] io::Error),
}
