//! `main` returning a `Report`: `?` turns the error into one, and when `main`
//! fails the standard library prints `Error: ` and the report, then exits with
//! a failure status.

use std::io;
use std::path::PathBuf;

use zorvex::{Error, Report};

#[derive(Debug, Error)]
#[error("failed to read {path}")]
pub struct ReadError {
    path: PathBuf,
    source: io::Error,
}

#[derive(Debug, Error)]
pub enum AppError {
    #[error("cannot load the configuration")]
    Config(#[from] ReadError),
}

fn load(path: &str) -> Result<String, ReadError> {
    Err(ReadError {
        path: path.into(),
        source: io::Error::new(io::ErrorKind::NotFound, "no such file"),
    })
}

fn run() -> Result<(), AppError> {
    load("/etc/app.toml")?;
    Ok(())
}

fn main() -> Result<(), Report<AppError>> {
    run()?;
    Ok(())
}
