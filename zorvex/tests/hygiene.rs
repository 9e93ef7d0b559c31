//! Types written by `macro_rules!` macros: generated locals must resolve
//! against the bindings the derive makes, whatever context the message, the
//! field names and the derive attribute each come from.

use zorvex::Error;

macro_rules! tuple_error {
    ($name:ident, $msg:literal) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name(pub u8, pub &'static str);
    };
}

tuple_error!(Positional, "made {0} of {1:?}");

macro_rules! named_error {
    ($name:ident, $field:ident, $msg:literal) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name {
            pub $field: u8,
        }
    };
}

named_error!(Named, code, "code {code:>3}");

macro_rules! enum_error {
    ($msg:literal) => {
        #[derive(Error, Debug)]
        pub enum Generated {
            #[error($msg)]
            A(u8),
            #[error("b {}", .0)]
            B(u8),
        }
    };
}

enum_error!("a {0}");

#[test]
fn messages_of_macro_generated_types() {
    assert_eq!(Positional(3, "x").to_string(), "made 3 of \"x\"");
    assert_eq!(Named { code: 7 }.to_string(), "code   7");
    assert_eq!(Generated::A(1).to_string(), "a 1");
    assert_eq!(Generated::B(2).to_string(), "b 2");
}
