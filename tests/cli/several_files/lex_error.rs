#[derive(Error)]
#[error("unterminated)]
struct S;
