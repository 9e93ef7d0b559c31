#[derive(Error)]
#[error("a")]
#[error("b")]
enum E {
    #[error(transparent)]
    #[error(transparent)]
    A(u8),
    B { #[from] x: X, #[from] y: Y },
}
