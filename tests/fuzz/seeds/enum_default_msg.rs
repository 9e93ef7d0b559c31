#[derive(Error)]
#[error("{kind}: {}", .kind.describe())]
enum E {
    A { kind: Kind },
    #[error("b {0}")]
    B(u8),
    #[error(transparent)]
    C(#[from] Inner),
}
