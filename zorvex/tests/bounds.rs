// Generic error types get exactly the bounds their generated code needs:
// each impl asks only what its own body uses of a type parameter, so a
// type argument that lacks an unrelated trait still gets the other impls.
// (tests/ui/unmet_bound.rs shows the arguments that must be refused.)

use std::error::Error as StdError;
use std::fmt::{self, Debug, Display};
use std::io;

use zorvex::Error;

fn is_error<E: StdError>(_: &E) {}

// Debug but neither Display nor Error.
#[derive(Debug, PartialEq)]
pub struct Opaque(u8);

// Neither Debug nor anything else.
pub struct Bare;

// Display and Debug, but not an error.
#[derive(Debug)]
pub struct Text(&'static str);

impl Display for Text {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.0)
    }
}

#[derive(Debug, Error)]
#[error("shown {0}")]
pub struct Shown<T>(T);

#[derive(Debug, Error)]
#[error("hex {0:x}, debug {1:?}")]
pub struct Traits<A, B>(A, B);

#[derive(Error)]
#[error("constant")]
pub struct Unused<T>(T);

impl<T> Debug for Unused<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("Unused")
    }
}

#[derive(Debug, Error)]
#[error("wrapping")]
pub struct Wrapping<E> {
    source: E,
}

#[derive(Debug, Error)]
#[error("maybe")]
pub struct Maybe<E>(#[source] Option<E>);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Forward<E>(E);

#[test]
fn struct_bounds_per_impl() {
    let shown = Shown(3);
    assert_eq!(shown.to_string(), "shown 3");
    is_error(&shown);

    // LowerHex of the first argument, Debug of the second and nothing else.
    let traits = Traits(255u32, Opaque(1));
    assert_eq!(traits.to_string(), "hex ff, debug Opaque(1)");
    is_error(&traits);

    // The message names no field: Display holds for any argument, and the
    // error trait asks only for Debug of the whole type.
    let unused = Unused(Bare);
    assert_eq!(unused.to_string(), "constant");
    is_error(&unused);

    // A source bound sits on the error impl only: Display works for a
    // source type that is not an error at all.
    assert_eq!(Wrapping { source: Opaque(0) }.to_string(), "wrapping");
    let wrapping = Wrapping {
        source: io::Error::other("disk"),
    };
    is_error(&wrapping);
    assert_eq!(wrapping.source().unwrap().to_string(), "disk");

    // An `Option<E>` source is bounded through `E`.
    let maybe = Maybe(Some(io::Error::other("inner")));
    is_error(&maybe);
    assert_eq!(maybe.source().unwrap().to_string(), "inner");
    assert_eq!(Maybe::<Opaque>(None).to_string(), "maybe");
}

// A transparent field needs the error trait but not `'static`, so a
// borrowing error can be forwarded.
#[derive(Debug, Error)]
#[error("borrowed {0}")]
pub struct Borrowed<'a>(&'a str);

#[test]
fn transparent_bound_needs_no_static() {
    let text = String::from("text");
    let forward = Forward(Borrowed(&text));
    is_error(&forward);
    assert_eq!(forward.to_string(), "borrowed text");
    assert!(forward.source().is_none());
}

#[derive(Debug, Error)]
pub enum Either<L, R, S> {
    #[error("left {0}")]
    Left(L),
    #[error("right {0:?}")]
    Right(R),
    #[error("failed")]
    Failed(#[source] S),
    #[error(transparent)]
    Other(S),
}

#[test]
fn enum_bounds_collect_over_variants() {
    // Display needs L: Display, R: Debug and, for the transparent variant,
    // S: Display; only the error impl needs S to be an error.
    type E = Either<&'static str, Opaque, Text>;
    assert_eq!(E::Left("l").to_string(), "left l");
    assert_eq!(E::Right(Opaque(2)).to_string(), "right Opaque(2)");
    assert_eq!(E::Failed(Text("t")).to_string(), "failed");
    assert_eq!(E::Other(Text("forwarded")).to_string(), "forwarded");

    type Full = Either<u8, Opaque, io::Error>;
    let failed = Full::Failed(io::Error::other("cause"));
    is_error(&failed);
    assert_eq!(failed.source().unwrap().to_string(), "cause");
    let other = Full::Other(io::Error::other("forwarded"));
    assert_eq!(other.to_string(), "forwarded");
    assert!(other.source().is_none());
}

// The user's own bounds and where clause stay as written beside the
// inferred ones.
#[derive(Debug, Error)]
#[error("{value} ({})", .extra.as_ref().len())]
pub struct Constrained<T: Clone, U>
where
    U: AsRef<[u8]>,
{
    value: T,
    extra: U,
}

#[derive(Debug, Error)]
pub enum Lifetimes<'a, T: Display + 'a, const N: usize> {
    #[error("{0} of {n}", n = N)]
    Counted(&'a T),
    #[error("none")]
    Nothing,
}

#[test]
fn written_bounds_are_kept() {
    let c = Constrained {
        value: 1.5,
        extra: vec![0u8; 3],
    };
    assert_eq!(c.to_string(), "1.5 (3)");
    is_error(&c);

    let value = 7;
    let counted = Lifetimes::<'_, i32, 4>::Counted(&value);
    assert_eq!(counted.to_string(), "7 of 4");
    is_error(&counted);
    assert_eq!(Lifetimes::<'_, i32, 0>::Nothing.to_string(), "none");
}

// Bounds follow the field type as written, through paths: a parameter inside
// `Vec<T>` is bounded through `Vec<T>`.
#[derive(Debug, Error)]
#[error("{items:?} / {boxed}")]
pub struct Nested<T, U> {
    items: Vec<T>,
    boxed: Box<U>,
}

#[test]
fn bounds_on_nested_types() {
    let nested = Nested {
        items: vec![Opaque(1)],
        boxed: Box::new("b"),
    };
    assert_eq!(nested.to_string(), "[Opaque(1)] / b");
    is_error(&nested);
}
