// `source()` through every road to a source field (its name, `#[source]`,
// `#[from]`, optional and boxed sources), transparent forwarding of both
// `Display` and `source`, and `From` conversions used through `?`.

use std::error::Error as StdError;
use std::io;
use std::num::ParseIntError;

use zorvex::Error;

#[derive(Debug, Error)]
#[error("leaf {0}")]
pub struct Leaf(u8);

// A middle layer whose own source is a leaf, so transparent forwarding can
// be told apart from returning the wrapped error itself.
#[derive(Debug, Error)]
#[error("middle")]
pub struct Middle {
    source: Leaf,
}

fn middle(n: u8) -> Middle {
    Middle { source: Leaf(n) }
}

fn source_text(error: &dyn StdError) -> Option<String> {
    error.source().map(ToString::to_string)
}

// The whole chain below `error`, outermost first.
fn chain(error: &dyn StdError) -> Vec<String> {
    let mut out = Vec::new();
    let mut next = error.source();
    while let Some(cause) = next {
        out.push(cause.to_string());
        next = cause.source();
    }
    out
}

#[derive(Debug, Error)]
#[error("by name")]
pub struct ByName {
    code: u8,
    source: Leaf,
}

// An attribute anywhere beats a field that is merely named `source`, which
// here is not even an error type.
#[derive(Debug, Error)]
#[error("marked")]
pub struct Marked {
    source: u8,
    #[source]
    cause: Leaf,
}

#[derive(Debug, Error)]
#[error("tuple")]
pub struct TupleMarked(u8, #[source] Leaf);

#[derive(Debug, Error)]
#[error("from")]
pub struct FromField(#[from] Leaf);

#[derive(Debug, Error)]
#[error("optional")]
pub struct Optional {
    #[source]
    cause: Option<Leaf>,
}

#[derive(Debug, Error)]
#[error("optional from")]
pub struct OptionalFrom {
    #[from]
    cause: Option<Leaf>,
}

#[derive(Debug, Error)]
#[error("boxed")]
pub struct Boxed {
    source: Box<dyn StdError + Send + Sync>,
}

#[derive(Debug, Error)]
#[error("boxed plain")]
pub struct BoxedPlain(#[source] Box<dyn StdError>);

#[derive(Debug, Error)]
#[error("optional boxed")]
pub struct OptionalBoxed {
    #[source]
    cause: Option<Box<dyn StdError + Send + 'static>>,
}

// Tuple fields without attributes are never a source, whatever their type.
#[derive(Debug, Error)]
#[error("none")]
pub struct NoSource(Leaf);

#[derive(Debug, Error)]
#[error("raw")]
pub struct RawName {
    r#source: Leaf,
}

#[test]
fn struct_sources() {
    assert_eq!(
        source_text(&ByName {
            code: 0,
            source: Leaf(1)
        }),
        Some("leaf 1".into())
    );
    assert_eq!(
        source_text(&Marked {
            source: 9,
            cause: Leaf(2)
        }),
        Some("leaf 2".into())
    );
    assert_eq!(source_text(&TupleMarked(9, Leaf(3))), Some("leaf 3".into()));
    assert_eq!(source_text(&FromField(Leaf(4))), Some("leaf 4".into()));
    assert_eq!(
        source_text(&Optional {
            cause: Some(Leaf(5))
        }),
        Some("leaf 5".into())
    );
    assert_eq!(source_text(&Optional { cause: None }), None);
    assert_eq!(
        source_text(&Boxed {
            source: Box::new(middle(6))
        }),
        Some("middle".into())
    );
    assert_eq!(
        source_text(&BoxedPlain(Box::new(Leaf(7)))),
        Some("leaf 7".into())
    );
    assert_eq!(
        source_text(&OptionalBoxed {
            cause: Some(Box::new(Leaf(8)))
        }),
        Some("leaf 8".into())
    );
    assert_eq!(source_text(&OptionalBoxed { cause: None }), None);
    assert_eq!(source_text(&NoSource(Leaf(0))), None);
    // `r#source` is not the name `source` as written.
    assert_eq!(source_text(&RawName { r#source: Leaf(0) }), None);
    // A boxed source keeps its own chain.
    assert_eq!(
        chain(&Boxed {
            source: Box::new(middle(6))
        }),
        ["middle", "leaf 6"]
    );
}

#[derive(Debug, Error)]
pub enum Variants {
    #[error("by name")]
    ByName { source: Leaf },
    #[error("marked")]
    Marked {
        source: u8,
        #[source]
        cause: Leaf,
    },
    #[error("from")]
    From(#[from] Leaf),
    #[error("optional")]
    Optional(#[source] Option<Middle>),
    #[error("boxed")]
    Boxed(#[source] Box<dyn StdError + Send + Sync>),
    #[error("none")]
    Nothing(Leaf),
    #[error("unit")]
    Unit,
}

#[test]
fn variant_sources() {
    let cases: [(Variants, &[&str]); 8] = [
        (Variants::ByName { source: Leaf(1) }, &["leaf 1"]),
        (
            Variants::Marked {
                source: 0,
                cause: Leaf(2),
            },
            &["leaf 2"],
        ),
        (Variants::From(Leaf(3)), &["leaf 3"]),
        (Variants::Optional(Some(middle(4))), &["middle", "leaf 4"]),
        (Variants::Optional(None), &[]),
        (Variants::Boxed(Box::new(middle(5))), &["middle", "leaf 5"]),
        (Variants::Nothing(Leaf(6)), &[]),
        (Variants::Unit, &[]),
    ];
    for (error, expected) in &cases {
        assert_eq!(chain(error), *expected, "{error:?}");
    }
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Opaque(Middle);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct OpaqueNamed {
    inner: Middle,
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct OpaqueBoxed(Box<dyn StdError + Send + Sync>);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct OpaqueGeneric<E>(E);

#[derive(Debug, Error)]
pub enum Forwarding {
    #[error(transparent)]
    Tuple(Middle),
    #[error(transparent)]
    Named { inner: Middle },
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("own message")]
    Own(#[source] Middle),
}

// An enum-level `transparent` reaches every variant.
#[derive(Debug, Error)]
#[error(transparent)]
pub enum AllTransparent {
    Leaf(Leaf),
    Middle(Middle),
}

#[test]
fn transparent_forwards_display_and_source() {
    // `source()` is the inner error's source, not the inner error itself.
    let cases: [(Box<dyn StdError>, &str, &[&str]); 10] = [
        (Box::new(Opaque(middle(1))), "middle", &["leaf 1"]),
        (
            Box::new(OpaqueNamed { inner: middle(2) }),
            "middle",
            &["leaf 2"],
        ),
        (
            Box::new(OpaqueBoxed(Box::new(middle(3)))),
            "middle",
            &["leaf 3"],
        ),
        (Box::new(OpaqueGeneric(Leaf(4))), "leaf 4", &[]),
        (
            Box::new(Forwarding::Tuple(middle(5))),
            "middle",
            &["leaf 5"],
        ),
        (
            Box::new(Forwarding::Named { inner: middle(6) }),
            "middle",
            &["leaf 6"],
        ),
        (
            Box::new(Forwarding::Io(io::Error::other("disk"))),
            "disk",
            &[],
        ),
        (
            Box::new(Forwarding::Own(middle(7))),
            "own message",
            &["middle", "leaf 7"],
        ),
        (Box::new(AllTransparent::Leaf(Leaf(8))), "leaf 8", &[]),
        (
            Box::new(AllTransparent::Middle(middle(9))),
            "middle",
            &["leaf 9"],
        ),
    ];
    for (error, display, expected) in &cases {
        assert_eq!(error.to_string(), *display);
        assert_eq!(chain(error.as_ref()), *expected, "{display}");
    }
    // Formatting flags reach the inner Display unchanged.
    assert_eq!(format!("{:>8}", OpaqueGeneric(Padded)), "  padded");
}

#[derive(Debug)]
pub struct Padded;

impl std::fmt::Display for Padded {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        f.pad("padded")
    }
}

impl StdError for Padded {}

#[derive(Debug, Error)]
pub enum AppError {
    #[error("io failed")]
    Io(#[from] io::Error),
    #[error("bad number")]
    Parse {
        #[from]
        source: ParseIntError,
    },
    #[error("maybe a leaf")]
    MaybeLeaf(#[from] Option<Leaf>),
    #[error(transparent)]
    Middle(#[from] Middle),
}

fn read(fail: bool) -> Result<u8, io::Error> {
    if fail {
        Err(io::Error::other("disk"))
    } else {
        Ok(1)
    }
}

fn leaf(n: u8) -> Result<(), Leaf> {
    Err(Leaf(n))
}

fn run(step: u8) -> Result<u8, AppError> {
    match step {
        0 => Ok(read(true)?),
        1 => Ok("x".parse::<u8>()?),
        2 => {
            leaf(2)?;
            Ok(0)
        }
        3 => Err(middle(3))?,
        _ => Ok(read(false)? + "41".parse::<u8>()?),
    }
}

#[test]
fn from_through_the_question_mark() {
    let err = run(0).unwrap_err();
    assert!(matches!(err, AppError::Io(_)));
    assert_eq!(err.to_string(), "io failed");
    assert_eq!(chain(&err), ["disk"]);

    let err = run(1).unwrap_err();
    assert!(matches!(err, AppError::Parse { .. }));
    assert_eq!(chain(&err), ["invalid digit found in string"]);

    // An `Option<E>` from-field converts from `E` and stores `Some`.
    let err = run(2).unwrap_err();
    assert!(matches!(err, AppError::MaybeLeaf(Some(Leaf(2)))));
    assert_eq!(chain(&err), ["leaf 2"]);

    let err = run(3).unwrap_err();
    assert_eq!(err.to_string(), "middle");
    assert_eq!(chain(&err), ["leaf 3"]);

    assert_eq!(run(4).unwrap(), 42);

    // Struct From impls, plain and optional.
    fn wrap(n: u8) -> Result<(), FromField> {
        Ok(leaf(n)?)
    }
    assert_eq!(chain(&wrap(5).unwrap_err()), ["leaf 5"]);
    let optional = OptionalFrom::from(Leaf(6));
    assert!(matches!(optional.cause, Some(Leaf(6))));
}
