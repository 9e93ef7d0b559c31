use zorvex::Error;

#[derive(Error, Debug)]
#[error("trailing {")]
pub struct Trailing {
    x: u8,
}

#[derive(Error, Debug)]
#[error("{0} and {4294967296}")]
pub struct TooLarge(u8);

#[derive(Error, Debug)]
#[error("{x} without a close {x")]
pub struct Unclosed {
    x: u8,
}

fn main() {}
