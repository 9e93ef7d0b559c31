#[derive(Error)]
#[from]
#[source]
#[error("x")]
struct Misplaced {
    #[error("field")]
    a: u8,
    #[backtrace]
    #[backtrace]
    b: Backtrace,
}
