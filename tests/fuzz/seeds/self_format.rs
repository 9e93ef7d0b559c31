#[derive(Error)]
#[error("{self}")]
struct S;
