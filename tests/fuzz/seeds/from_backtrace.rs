#[derive(Error)]
#[error("io")]
pub struct Io {
    #[from]
    source: std::io::Error,
    backtrace: std::backtrace::Backtrace,
}
