#[derive(Error)]
#[error("code {0:?} at {1:#x}")]
pub struct Code(i32, u64);
