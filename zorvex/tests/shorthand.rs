// The `.field` / `.0` / `.0.1` shorthand in extra format arguments, as the
// compiler hands the tokens over: a dot at the start of an expression names a
// field of the error; any other dot is an ordinary field access or method
// call on whatever precedes it.

use zorvex::Error;

#[derive(Error, Debug)]
#[error("{} {} {}", .0.1, .0.0, (.0).1)]
struct NestedIndex((u8, u8));

#[derive(Error, Debug)]
#[error("{} {} {}", .inner.len, .inner.label.len(), .label.to_uppercase())]
struct FieldAccess {
    inner: Inner,
    label: &'static str,
}

#[derive(Debug)]
struct Inner {
    len: u8,
    label: &'static str,
}

#[derive(Error, Debug)]
#[error(
    "{} {} {} {}",
    core::cmp::max(.a, .b),
    [.a, .b][1],
    { let sum = .a + .b; sum * 2 },
    if !.flag { -(*.a as i16) } else { 0 },
)]
struct InsideGroups {
    a: u8,
    b: u8,
    flag: bool,
}

// A macro's expression argument arrives as one invisible group; the dot after
// it is a field access on its value, not a shorthand.
macro_rules! from_macro {
    ($value:expr) => {
        #[derive(Error, Debug)]
        #[error("{} {}", $value.1, .0)]
        struct FromMacro(u8);
    };
}
from_macro!((7, 8));

#[test]
fn shorthand_names_fields_only_at_an_expression_start() {
    assert_eq!(NestedIndex((1, 2)).to_string(), "2 1 2");
    let access = FieldAccess {
        inner: Inner {
            len: 3,
            label: "four",
        },
        label: "five",
    };
    assert_eq!(access.to_string(), "3 4 FIVE");
    let groups = InsideGroups {
        a: 2,
        b: 5,
        flag: false,
    };
    assert_eq!(groups.to_string(), "5 5 14 -2");
    assert_eq!(FromMacro(9).to_string(), "8 9");
}
