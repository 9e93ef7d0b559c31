#[derive(Error)]
enum I {
    #[error("{} {x}", $(.0 + 1), x = $($(.1)))]
    A(u8, u8),
    #[error($("b"))]
    B,
    #[error(fmt = $(path::to))]
    C,
    #[error("d")]
    D = $(1 + 2),
}
