//! An error with a chain of causes, printed the way a command-line program
//! reports a failure: the error, then each source in turn, through `Report`.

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
    #[error("no command given")]
    NoCommand,
}

fn load(path: &str) -> Result<String, ReadError> {
    std::fs::read_to_string(path).map_err(|source| ReadError {
        path: path.into(),
        source,
    })
}

fn run() -> Result<(), AppError> {
    let config = load("/nonexistent/zorvex-example.toml")?;
    if config.is_empty() {
        return Err(AppError::NoCommand);
    }
    Ok(())
}

fn main() {
    let Err(error) = run() else {
        println!("no error");
        return;
    };
    println!("error: {}", Report::new(error).pretty(true));
}
