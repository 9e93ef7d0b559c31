use std::io;

fn before() {}

#[derive(Debug, Error)]
#[error("x {0}")]
pub struct S(#[from] io::Error);

impl S {}
