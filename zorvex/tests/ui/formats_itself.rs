#![deny(warnings)]

use zorvex::Error;

#[derive(Error, Debug)]
#[error("failed: {self}")]
pub struct Recursive {
    code: u8,
}

fn main() {}
