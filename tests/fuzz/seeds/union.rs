#[derive(Error)]
#[error("u")]
union U { a: u8, b: f32 }
