#[derive(Error)]
#[error("{0} {}", .0)]
struct P(u8);
