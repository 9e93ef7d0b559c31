#[derive(Error)]
#[error("something failed")]
pub struct Failed;
