// exit: 2
// outputs: 0

#[derive(Error)]
#[error("unterminated)]
struct S;
