// The bounds a generic error type's impls carry are checked where the type
// is used: an argument without the trait a message needs has no Display, and
// a source that is not an error makes no error type.

use std::error::Error as StdError;
use std::fmt::Display;
use zorvex::Error;

#[derive(Debug, Error)]
#[error("shown {0}")]
pub struct Shown<T>(T);

#[derive(Debug, Error)]
#[error("wrapping")]
pub struct Wrapping<E> {
    source: E,
}

#[derive(Debug)]
pub struct NotDisplay;

fn is_display<T: Display>(_: &T) {}
fn is_error<E: StdError>(_: &E) {}

fn main() {
    is_display(&Shown(NotDisplay));
    is_error(&Wrapping { source: 0u8 });
}
