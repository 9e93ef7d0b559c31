#[derive(Error)]
#[error("never")]
enum Never {}
