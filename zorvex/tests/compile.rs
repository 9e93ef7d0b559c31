// Structs and enums with every kind of field list and generics go through
// the derive and compile; a few values are shown to check the result is live.

use std::error::Error as _;
use std::fmt::Debug;
use std::io;

use zorvex::Error;

#[derive(Debug, Error)]
#[error("unit")]
pub struct Unit;

#[derive(Debug, Error)]
#[error("tuple {0} and {1:?}")]
pub struct Tuple(u8, String);

#[derive(Debug, Error)]
#[error("braced {name} at line {line}")]
pub struct Braced {
    name: String,
    line: u32,
    #[source]
    cause: io::Error,
}

#[derive(Debug, Error)]
#[error("no fields")]
pub struct EmptyBraces {}

#[derive(Debug, Error)]
#[error("value {value} of {len}", len = N)]
pub struct Generic<T, const N: usize>
where
    T: Clone,
{
    value: T,
    data: [u8; N],
}

#[derive(Debug, Error)]
#[error("borrowed {text}")]
pub struct Borrowed<'a> {
    text: &'a str,
}

#[derive(Debug, Error)]
#[error("wrapped")]
pub struct Wrapper<E>(#[from] E);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Transparent<T>(T);

#[derive(Debug, Error)]
pub enum Mixed<'a, T: Debug, const N: usize> {
    #[error("unit variant")]
    Unit,
    #[error("tuple variant {0}")]
    Tuple(T),
    #[error("braced variant {line}: {text}")]
    Braced { line: usize, text: &'a str },
    #[error("io")]
    Io(#[from] io::Error),
    #[error(transparent)]
    Other(Box<dyn std::error::Error + Send + Sync>),
    #[error("array {0:?}")]
    Array([u8; N]),
}

#[derive(Debug, Error)]
#[error("default message")]
pub enum Inherited {
    First,
    Second(u8),
    #[error("own message {field}")]
    Third {
        field: bool,
    },
}

#[derive(Debug, Error)]
pub enum Empty {}

#[test]
fn generated_impls_work() {
    assert_eq!(Unit.to_string(), "unit");
    assert_eq!(Tuple(1, "x".into()).to_string(), r#"tuple 1 and "x""#);
    assert_eq!(EmptyBraces {}.to_string(), "no fields");

    let braced = Braced {
        name: "n".into(),
        line: 2,
        cause: io::Error::other("cause"),
    };
    assert_eq!(braced.to_string(), "braced n at line 2");
    assert_eq!(braced.source().unwrap().to_string(), "cause");

    let generic = Generic::<_, 2> {
        value: 1.5,
        data: [0; 2],
    };
    assert_eq!(generic.to_string(), "value 1.5 of 2");
    assert!(generic.source().is_none());

    assert_eq!(Borrowed { text: "t" }.to_string(), "borrowed t");

    let wrapper = Wrapper::from(Unit);
    assert_eq!(wrapper.source().unwrap().to_string(), "unit");

    assert_eq!(Transparent(Unit).to_string(), "unit");

    type M<'a> = Mixed<'a, u8, 3>;
    assert_eq!(M::Unit.to_string(), "unit variant");
    assert_eq!(M::Tuple(4).to_string(), "tuple variant 4");
    assert_eq!(
        M::Braced { line: 1, text: "t" }.to_string(),
        "braced variant 1: t"
    );
    let from_io = M::from(io::Error::other("disk"));
    assert_eq!(from_io.to_string(), "io");
    assert_eq!(from_io.source().unwrap().to_string(), "disk");
    let other = M::Other(Box::new(Unit));
    assert_eq!(other.to_string(), "unit");
    assert_eq!(M::Array([1, 2, 3]).to_string(), "array [1, 2, 3]");

    assert_eq!(Inherited::First.to_string(), "default message");
    assert_eq!(Inherited::Second(0).to_string(), "default message");
    assert_eq!(
        Inherited::Third { field: true }.to_string(),
        "own message true"
    );
}
