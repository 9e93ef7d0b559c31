#[derive(Error)]
enum T {
    #[error(transparent)]
    A(#[from] io::Error),
    #[error(transparent)]
    B { inner: fmt::Error },
}
