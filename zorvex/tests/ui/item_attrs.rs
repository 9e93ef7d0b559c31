// Attributes that belong on a field, and display attributes that exclude each
// other, written on a struct, an enum or a variant. Each type still
// implements the error trait and Display, so using it adds no error.

use std::error::Error as StdError;
use std::io;
use zorvex::Error;

#[derive(Debug, Error)]
#[error("on the struct")]
#[from]
pub struct FromOnStruct {
    source: io::Error,
}

#[derive(Debug, Error)]
#[source]
#[error("on the enum")]
pub enum SourceOnEnum {
    Only,
}

#[derive(Debug, Error)]
pub enum BacktraceOnVariant {
    #[error("first")]
    First,
    #[error("second")]
    #[backtrace]
    Second,
}

#[derive(Debug, Error)]
#[error("message")]
#[error(transparent)]
pub struct TransparentAndDisplay(io::Error);

#[derive(Debug, Error)]
pub enum TransparentAndFmt {
    #[error(transparent)]
    #[error(fmt = write_variant)]
    Io(io::Error),
}

#[derive(Debug, Error)]
#[error(fmt = write_enum)]
#[error("message")]
pub enum FmtAndDisplay {
    Only,
}

#[derive(Debug, Error)]
#[error(fmt = write_struct)]
pub struct FmtOnStruct {
    code: u8,
}

// The item's own attributes are checked before its fmt attribute and fields.
#[derive(Debug, Error)]
#[error(fmt = write_struct)]
#[from]
pub struct ItemBeforeFields(#[from] io::Error, #[from] io::Error);

// The struct's fmt attribute is checked before its fields.
#[derive(Debug, Error)]
#[error(fmt = write_struct)]
pub struct FmtBeforeFields {
    #[error("field")]
    code: u8,
}

fn show(error: &dyn StdError) -> String {
    error.to_string()
}

pub fn use_all(
    a: FromOnStruct,
    b: SourceOnEnum,
    c: BacktraceOnVariant,
    d: TransparentAndDisplay,
    e: TransparentAndFmt,
    f: FmtAndDisplay,
    g: FmtOnStruct,
    h: ItemBeforeFields,
    i: FmtBeforeFields,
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
    ]
}

fn main() {}
