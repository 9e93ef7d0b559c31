// A variant whose message formats the error itself still compiles, and the
// recursion warning points at that variant's message.

#![deny(warnings)]

use zorvex::Error;

#[derive(Error, Debug)]
pub enum Recursive {
    #[error("fine")]
    Fine,
    #[error("failed: {self}")]
    Loop { code: u8 },
}

fn main() {}
