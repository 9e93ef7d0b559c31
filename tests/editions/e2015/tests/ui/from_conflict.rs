// Two conversions from one type: the second `From` impl conflicts with the
// first, and the compiler reports it at the `#[from]` that wrote it.

#[macro_use]
extern crate zorvex;

use std::fmt;
use std::io;

#[derive(Debug, Error)]
pub enum Twice {
    #[error("a")]
    A(#[from] fmt::Error),
    #[error("b")]
    B(#[from] fmt::Error),
}

#[derive(Debug, Error)]
#[error("written by hand too")]
pub struct ByHand(#[from] io::Error);

impl From<io::Error> for ByHand {
    fn from(error: io::Error) -> Self {
        ByHand(error)
    }
}

fn main() {}
