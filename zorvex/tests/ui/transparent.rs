// `#[error(transparent)]` forwards to exactly one field, which is the source
// by position: it takes no `#[source]` and belongs on the type or variant,
// never on a field. Each type still implements the error trait and Display.

use std::error::Error as StdError;
use std::io;
use zorvex::Error;

#[derive(Debug, Error)]
#[error(transparent)]
pub struct TwoFields(io::Error, u8);

// On a variant the error covers the whole variant, its attributes included.
#[derive(Debug, Error)]
pub enum VariantTwoFields {
    #[error("fine")]
    Fine,
    #[error(transparent)]
    Two { inner: io::Error, code: u8 },
}

// An inherited transparent attribute is checked on each variant.
#[derive(Debug, Error)]
#[error(transparent)]
pub enum Inherited {
    One(io::Error),
    Unit,
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct StructSource(#[source] io::Error);

#[derive(Debug, Error)]
pub enum VariantSource {
    #[error(transparent)]
    Io {
        #[source]
        inner: io::Error,
    },
}

#[derive(Debug, Error)]
pub enum OnField {
    #[error("wrapper")]
    Wrapper(#[error(transparent)] io::Error),
}

// The field count is checked before the fields' own attributes.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct CountBeforeFields(#[source] io::Error, #[source] io::Error);

fn show(error: &dyn StdError) -> String {
    error.to_string()
}

pub fn use_all(
    a: TwoFields,
    b: VariantTwoFields,
    c: Inherited,
    d: StructSource,
    e: VariantSource,
    f: OnField,
    g: CountBeforeFields,
) -> Vec<String> {
    vec![
        show(&a),
        show(&b),
        show(&c),
        show(&d),
        show(&e),
        show(&f),
        show(&g),
    ]
}

fn main() {}
