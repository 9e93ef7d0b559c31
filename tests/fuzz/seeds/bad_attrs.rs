#[derive(Error)]
enum E {
    #[error]
    A,
    #[error = "x"]
    B,
    #[error(123)]
    C,
    #[error("ok", )]
    D,
    #[from(x)]
    #[source = 1]
    E,
}
