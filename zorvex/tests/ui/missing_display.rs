// Once any variant (or the enum) has a message, every variant needs one, or
// `#[error(transparent)]`, or `#[error(fmt = ...)]`. The error covers the
// whole variant, its attributes included. Each type still implements the
// error trait and Display.

use std::error::Error as StdError;
use std::io;
use zorvex::Error;

#[derive(Debug, Error)]
pub enum Missing {
    #[error("first")]
    First,
    #[allow(dead_code)]
    Second { code: u8 },
}

// A message on a later variant makes an earlier one without it an error.
#[derive(Debug, Error)]
pub enum MissingBeforeMessage {
    First(u8),
    #[error("second")]
    Second,
}

// Variants are checked in order, each one's fields before the next one's
// message: the first variant's field error is the one reported.
#[derive(Debug, Error)]
pub enum FieldsBeforeLaterVariant {
    #[error("with a code")]
    WithCode(#[from] io::Error, u8),
    Unlabelled,
}

fn show(error: &dyn StdError) -> String {
    error.to_string()
}

pub fn use_all(a: Missing, b: MissingBeforeMessage, c: FieldsBeforeLaterVariant) -> Vec<String> {
    vec![show(&a), show(&b), show(&c)]
}

fn main() {}
