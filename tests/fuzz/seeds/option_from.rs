#[derive(Error)]
#[error("opt")]
struct O {
    #[from]
    source: Option<io::Error>,
    #[backtrace]
    backtrace: Option<Backtrace>,
}
