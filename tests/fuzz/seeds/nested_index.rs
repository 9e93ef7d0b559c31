#[derive(Error)]
#[error("{}", .0.1.2)]
struct N((u8, (u8, u8, u8)),);
