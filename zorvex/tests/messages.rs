// Messages as the generated `Display` writes them: plain text, placeholders
// with extra arguments and the `.field` / `.0` shorthand, user functions
// named by `#[error(fmt = path)]`, and messages an enum hands to its variants.

use std::fmt;

use zorvex::Error;

#[derive(Debug, Error)]
#[error("plain text, no placeholders")]
pub struct Plain;

#[derive(Debug, Error)]
#[error("{} of {} ({:.1}%)", .done, .total, 100.0 * *.done as f64 / *.total as f64)]
pub struct Progress {
    done: u32,
    total: u32,
}

#[derive(Debug, Error)]
#[error("{0}:{1} {msg}", msg = .2.to_uppercase())]
pub struct Located(&'static str, u32, String);

#[derive(Debug, Error)]
#[error("{first} then {}", .rest.join(", "))]
pub struct List {
    first: String,
    rest: Vec<String>,
}

#[test]
fn plain_and_formatted_messages() {
    assert_eq!(Plain.to_string(), "plain text, no placeholders");
    assert_eq!(Progress { done: 1, total: 8 }.to_string(), "1 of 8 (12.5%)");
    assert_eq!(
        Located("main.rs", 3, "unexpected".into()).to_string(),
        "main.rs:3 UNEXPECTED"
    );
    assert_eq!(
        List {
            first: "a".into(),
            rest: vec!["b".into(), "c".into()]
        }
        .to_string(),
        "a then b, c"
    );
}

fn describe_named(code: &u16, name: &str, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "{name} failed with {code:#x}")
}

mod render {
    use std::fmt;

    pub fn tuple(a: &u8, b: &bool, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "tuple {a} {b}")
    }

    pub fn unit(f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("unit by function")
    }

    pub fn generic<T: fmt::Debug>(value: &T, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "generic {value:?}")
    }
}

#[derive(Debug, Error)]
pub enum Custom<T: fmt::Debug> {
    #[error(fmt = describe_named)]
    Named { code: u16, name: String },
    #[error(fmt = render::tuple)]
    Tuple(u8, bool),
    #[error(fmt = crate::render::unit)]
    Unit,
    #[error(fmt = render::generic::<T>)]
    Generic(T),
    #[error("written {0}")]
    Written(u8),
}

#[test]
fn fmt_functions_on_variants() {
    let cases: [(Custom<Vec<u8>>, &str); 5] = [
        (
            Custom::Named {
                code: 255,
                name: "probe".into(),
            },
            "probe failed with 0xff",
        ),
        (Custom::Tuple(7, true), "tuple 7 true"),
        (Custom::Unit, "unit by function"),
        (Custom::Generic(vec![1, 2]), "generic [1, 2]"),
        (Custom::Written(3), "written 3"),
    ];
    for (error, expected) in &cases {
        assert_eq!(error.to_string(), *expected);
    }
}

fn shared(f: &mut fmt::Formatter) -> fmt::Result {
    f.write_str("shared")
}

fn shared_one(n: &u8, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "shared {n}")
}

// A message on the enum is the default of every variant without its own;
// it is rendered against each variant's own fields.
#[derive(Debug, Error)]
#[error("code {0}")]
pub enum InheritedMessage {
    A(u8),
    B(u8, u8),
    #[error("own {code}")]
    C {
        code: u8,
    },
    #[error(fmt = shared_one)]
    D(u8),
}

#[derive(Debug, Error)]
#[error(fmt = shared)]
pub enum InheritedFmt {
    A,
    B,
    #[error("own")]
    C,
}

#[test]
fn messages_inherited_from_the_enum() {
    assert_eq!(InheritedMessage::A(1).to_string(), "code 1");
    assert_eq!(InheritedMessage::B(2, 9).to_string(), "code 2");
    assert_eq!(InheritedMessage::C { code: 3 }.to_string(), "own 3");
    assert_eq!(InheritedMessage::D(4).to_string(), "shared 4");
    assert_eq!(InheritedFmt::A.to_string(), "shared");
    assert_eq!(InheritedFmt::B.to_string(), "shared");
    assert_eq!(InheritedFmt::C.to_string(), "own");
}
