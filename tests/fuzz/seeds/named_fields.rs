#[derive(Error)]
#[error("failed to read {path}")]
pub struct ReadError {
    path: PathBuf,
    source: io::Error,
}
