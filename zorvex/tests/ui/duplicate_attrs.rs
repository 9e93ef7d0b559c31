// Repeated helper attributes on one item: the later one is reported, over
// the whole attribute.

use std::backtrace::Backtrace;
use std::io;
use zorvex::Error;

#[derive(Debug, Error)]
#[error("first")]
#[error("second")]
pub struct TwoMessages;

#[derive(Debug, Error)]
#[error(transparent)]
#[error(transparent)]
pub struct TwoTransparent(io::Error);

#[derive(Debug, Error)]
#[error(fmt = fmt_one)]
#[error(fmt = fmt_two)]
pub enum TwoFmt {
    Variant,
}

#[derive(Debug, Error)]
#[error("source twice")]
pub struct TwoSources {
    #[source]
    #[source]
    cause: io::Error,
}

#[derive(Debug, Error)]
#[error("from twice")]
pub struct TwoFroms(
    #[from]
    #[from(ignored)]
    #[from]
    io::Error,
);

#[derive(Debug, Error)]
pub enum TwoBacktraces {
    #[error("backtrace twice")]
    Variant {
        #[backtrace]
        #[backtrace]
        trace: Backtrace,
    },
}

// A malformed second message reports its own error, not the repetition.
#[derive(Debug, Error)]
#[error("first")]
#[error("second", .0u8)]
pub struct SecondMalformed(u8);

fn main() {}
