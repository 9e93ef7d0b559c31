// Field attributes that contradict each other within one field list, and
// sources the error trait cannot return. Each type still implements the
// error trait and Display.

use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::io;
use zorvex::Error;

#[derive(Debug, Error)]
#[error("two conversions")]
pub struct DuplicateFrom {
    #[from]
    first: io::Error,
    #[from]
    second: io::Error,
}

#[derive(Debug, Error)]
pub enum DuplicateSource {
    #[error("two sources")]
    Both(#[source] io::Error, #[source] io::Error),
}

#[derive(Debug, Error)]
#[error("two backtraces")]
pub struct DuplicateBacktrace {
    #[backtrace]
    first: Backtrace,
    #[backtrace]
    second: Backtrace,
}

#[derive(Debug, Error)]
#[error("conversion from another field")]
pub struct FromNotSource {
    #[from]
    converted: io::Error,
    #[source]
    source: io::Error,
}

#[derive(Debug, Error)]
#[error("code {code}")]
pub struct FromWithOtherField {
    #[from]
    inner: io::Error,
    code: u8,
}

// A field marked #[backtrace] is counted before any field of type Backtrace.
#[derive(Debug, Error)]
#[error("own backtrace")]
pub struct FromIsBacktrace {
    #[from]
    #[backtrace]
    inner: io::Error,
    trace: Backtrace,
}

#[derive(Debug, Error)]
#[error("outer")]
pub struct DisplayOnField {
    #[error("inner")]
    code: u8,
}

#[derive(Debug, Error)]
pub enum FmtOnField {
    #[error("outer")]
    Only(#[error(fmt = write_field)] u8),
}

#[derive(Debug, Error)]
#[error("borrowed")]
pub struct Borrowed<'a> {
    #[source]
    inner: &'a io::Error,
}

#[derive(Debug, Error)]
pub enum BorrowedVariant<'a> {
    #[error("boxed")]
    Boxed(#[from] Box<&'a io::Error>),
}

fn show(error: &dyn StdError) -> String {
    error.to_string()
}

pub fn use_all(
    a: DuplicateFrom,
    b: DuplicateSource,
    c: DuplicateBacktrace,
    d: FromNotSource,
    e: FromWithOtherField,
    f: FromIsBacktrace,
    g: DisplayOnField,
    h: FmtOnField,
    i: Borrowed<'_>,
    j: BorrowedVariant<'_>,
) -> Vec<String> {
    vec![
        show(&a),
        show(&b),
        show(&c),
        show(&d),
        show(&e),
        show(&f),
        show(&g),
        show(&h),
        show(&i),
        show(&j),
    ]
}

fn main() {}
