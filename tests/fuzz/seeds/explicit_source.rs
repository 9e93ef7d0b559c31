#[derive(Error)]
#[error("parse error at {line}:{col}")]
struct ParseError {
    line: usize,
    col: usize,
    #[source]
    cause: Option<Box<dyn Error + 'static>>,
    #[backtrace]
    trace: Option<Backtrace>,
}
