#[derive(Error)]
#[error(transparent)]
pub struct Wrapper(#[from] Box<dyn std::error::Error + Send + Sync>);
