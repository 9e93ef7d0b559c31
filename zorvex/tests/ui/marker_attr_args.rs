// #[source] and #[backtrace] take no arguments.

use std::backtrace::Backtrace;
use std::io;
use zorvex::Error;

#[derive(Debug, Error)]
#[error("source with arguments")]
pub struct SourceList {
    #[source(cause)]
    cause: io::Error,
}

#[derive(Debug, Error)]
#[error("source with a value")]
pub struct SourceValue {
    #[source = "cause"]
    cause: io::Error,
}

#[derive(Debug, Error)]
pub enum BacktraceList {
    #[error("backtrace with arguments")]
    Variant(#[backtrace[full]] Backtrace),
}

#[derive(Debug, Error)]
pub enum BacktraceValue {
    #[error("backtrace with a value")]
    Variant(#[backtrace = true] Backtrace),
}

fn main() {}
