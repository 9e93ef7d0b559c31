// A shorthand tuple index in the extra format arguments must be a plain
// index.

use zorvex::Error;

#[derive(Debug, Error)]
#[error("{}", .0u8)]
pub struct Suffixed(u8);

#[derive(Debug, Error)]
#[error("{}", .4294967296)]
pub struct TooLarge(u8);

#[derive(Debug, Error)]
pub enum Nested {
    #[error("{}", core::convert::identity([.1, .0i32]))]
    Variant(u8, u8),
}

fn main() {}
