// Every attribute form of the derive, on structs and on enums, and tests that
// run what it generated. Each edition package compiles this one file as a
// module of its own crate, so the same user code goes through the derive in
// 2015, 2018, 2021 and 2024: whatever the derive writes at the user's spans
// must resolve alike in all of them. In 2015 `use zorvex::Error` is a path
// from the crate root, where the package's `extern crate zorvex` puts it.

use std::fmt;
use std::io;
use std::path::PathBuf;

use zorvex::Error;

/// A leaf error for the others to wrap.
#[derive(Debug, Error)]
#[error("leaf {0}")]
pub struct Leaf(pub u8);

/// `#[from]` on the only field.
#[derive(Debug, Error)]
#[error("i/o failed")]
pub struct FromIo(#[from] pub io::Error);

/// A field named `source`, and a path shown by `{path}`.
#[derive(Debug, Error)]
#[error("cannot open {path}")]
pub struct Open {
    pub path: PathBuf,
    pub source: Leaf,
}

/// `#[source]` on a field of another name, and `.field` arguments.
#[derive(Debug, Error)]
#[error("step {} of {total} failed", .step + 1, total = .steps)]
pub struct Step {
    pub step: u32,
    pub steps: u32,
    #[source]
    pub cause: Leaf,
}

/// An optional source.
#[derive(Debug, Error)]
#[error("maybe {0:?}")]
pub struct MaybeSource(#[source] pub Option<Leaf>);

/// `#[from]` on an optional field converts from what it holds.
#[derive(Debug, Error)]
#[error("converted")]
pub struct OptionFrom {
    #[from]
    pub source: Option<Leaf>,
}

/// `transparent` together with `#[from]`.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct Transparent(#[from] Open);

/// Generic: the bounds `E: Display` (for the message) and
/// `E: Error + 'static` (for the source) are inferred.
#[derive(Debug, Error)]
#[error("wrapped {0}")]
pub struct Wrapped<E>(#[source] pub E);

/// Generic and transparent: `E: Error` and `E: Display` are inferred.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct Forward<E>(pub E);

/// Every form on variants of one generic enum.
#[derive(Debug, Error)]
pub enum Failure<E> {
    #[error("i/o")]
    Io(#[from] io::Error),
    #[error("cannot open {path}")]
    Open { path: PathBuf, source: Leaf },
    #[error("step {} failed", .step + 1)]
    Step {
        step: u32,
        #[source]
        cause: Leaf,
    },
    #[error("maybe")]
    Maybe(#[source] Option<Leaf>),
    #[error("converted")]
    Converted(#[from] Option<fmt::Error>),
    #[error("inner {0}")]
    Inner(#[source] E),
    #[error(transparent)]
    Other(Open),
    #[error(fmt = describe_code)]
    Code { code: u16, name: &'static str },
}

fn describe_code(code: &u16, name: &&'static str, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "code {} ({})", code, name)
}

/// A message on the enum serves every variant that has none.
#[derive(Debug, Error)]
#[error("plain {0}")]
pub enum Plain {
    First(u8),
    #[error(transparent)]
    Second(#[from] Leaf),
}

/// Backtraces need the error trait's `provide`, which only some toolchains
/// have; there these forms are compiled and run as well.
#[cfg(zorvex_error_provide)]
pub mod backtraces {
    use std::backtrace::Backtrace;
    use std::io;

    use zorvex::Error;

    use super::Leaf;

    /// `#[from]` beside a backtrace field, which the conversion captures.
    #[derive(Debug, Error)]
    #[error("captured")]
    pub struct Captured {
        #[from]
        pub source: io::Error,
        pub backtrace: Backtrace,
    }

    /// An optional source asked to provide before the error's own backtrace.
    #[derive(Debug, Error)]
    #[error("optional")]
    pub struct Optional {
        pub source: Option<Leaf>,
        pub backtrace: Backtrace,
    }

    /// A source whose `#[backtrace]` is its own.
    #[derive(Debug, Error)]
    #[error("carried")]
    pub struct Carried {
        #[backtrace]
        pub source: Captured,
    }

    #[derive(Debug, Error)]
    pub enum Traced {
        #[error("from")]
        From {
            #[from]
            source: io::Error,
            #[backtrace]
            backtrace: Option<Backtrace>,
        },
        #[error("optional")]
        Optional {
            source: Option<Leaf>,
            backtrace: Backtrace,
        },
        #[error("carried")]
        Carried(
            #[from]
            #[backtrace]
            Captured,
        ),
    }
}

#[cfg(test)]
mod tests {
    use std::error::Error as StdError;

    use super::*;

    fn open() -> Open {
        Open {
            path: PathBuf::from("/etc/app"),
            source: Leaf(1),
        }
    }

    // The message and the source's message of an error.
    fn described(error: &dyn StdError) -> (String, Option<String>) {
        (error.to_string(), error.source().map(|s| s.to_string()))
    }

    fn check(cases: Vec<(Box<dyn StdError>, &str, Option<&str>)>) {
        for (error, message, source) in cases {
            let expected = (message.to_string(), source.map(|s| s.to_string()));
            assert_eq!(described(&*error), expected, "{:?}", error);
        }
    }

    #[test]
    fn structs() {
        check(vec![
            (Box::new(Leaf(7)), "leaf 7", None),
            (
                Box::new(FromIo::from(io::Error::other("disk"))),
                "i/o failed",
                Some("disk"),
            ),
            (Box::new(open()), "cannot open /etc/app", Some("leaf 1")),
            (
                Box::new(Step {
                    step: 1,
                    steps: 3,
                    cause: Leaf(2),
                }),
                "step 2 of 3 failed",
                Some("leaf 2"),
            ),
            (Box::new(MaybeSource(None)), "maybe None", None),
            (
                Box::new(MaybeSource(Some(Leaf(3)))),
                "maybe Some(Leaf(3))",
                Some("leaf 3"),
            ),
            (
                Box::new(OptionFrom::from(Leaf(4))),
                "converted",
                Some("leaf 4"),
            ),
            (
                Box::new(Transparent::from(open())),
                "cannot open /etc/app",
                Some("leaf 1"),
            ),
            (Box::new(Wrapped(Leaf(5))), "wrapped leaf 5", Some("leaf 5")),
            (
                Box::new(Forward(open())),
                "cannot open /etc/app",
                Some("leaf 1"),
            ),
        ]);
    }

    #[test]
    fn enums() {
        fn boxed(error: Failure<Leaf>) -> Box<dyn StdError> {
            Box::new(error)
        }
        let disk = io::Error::other("disk");
        check(vec![
            (boxed(Failure::from(disk)), "i/o", Some("disk")),
            (
                boxed(Failure::Open {
                    path: PathBuf::from("/tmp/x"),
                    source: Leaf(1),
                }),
                "cannot open /tmp/x",
                Some("leaf 1"),
            ),
            (
                boxed(Failure::Step {
                    step: 4,
                    cause: Leaf(2),
                }),
                "step 5 failed",
                Some("leaf 2"),
            ),
            (boxed(Failure::Maybe(None)), "maybe", None),
            (
                boxed(Failure::Maybe(Some(Leaf(3)))),
                "maybe",
                Some("leaf 3"),
            ),
            (
                boxed(Failure::from(fmt::Error)),
                "converted",
                Some("an error occurred when formatting an argument"),
            ),
            (
                boxed(Failure::Inner(Leaf(6))),
                "inner leaf 6",
                Some("leaf 6"),
            ),
            (
                boxed(Failure::Other(open())),
                "cannot open /etc/app",
                Some("leaf 1"),
            ),
            (
                boxed(Failure::Code {
                    code: 404,
                    name: "missing",
                }),
                "code 404 (missing)",
                None,
            ),
            (Box::new(Plain::First(8)), "plain 8", None),
            (Box::new(Plain::from(Leaf(9))), "leaf 9", None),
        ]);
    }

    #[cfg(zorvex_error_provide)]
    #[test]
    fn backtraces() {
        use std::backtrace::Backtrace;
        use std::error::request_ref;
        use std::ptr;

        use super::backtraces::{Captured, Carried, Optional, Traced};

        fn provided(error: &dyn StdError) -> Option<&Backtrace> {
            request_ref::<Backtrace>(error)
        }

        let captured = Captured::from(io::Error::other("disk"));
        assert!(ptr::eq(provided(&captured).unwrap(), &captured.backtrace));
        let optional = Optional {
            source: Some(Leaf(1)),
            backtrace: Backtrace::disabled(),
        };
        assert!(ptr::eq(provided(&optional).unwrap(), &optional.backtrace));
        let carried = Carried { source: captured };
        assert!(ptr::eq(
            provided(&carried).unwrap(),
            &carried.source.backtrace
        ));

        let from = Traced::from(io::Error::other("disk"));
        match from {
            Traced::From { ref backtrace, .. } => {
                assert!(ptr::eq(
                    provided(&from).unwrap(),
                    backtrace.as_ref().unwrap()
                ))
            }
            _ => panic!("{:?}", from),
        }
        let optional = Traced::Optional {
            source: None,
            backtrace: Backtrace::disabled(),
        };
        assert!(provided(&optional).is_some());
        let inner = Captured::from(io::Error::other("disk"));
        let carried = Traced::from(inner);
        match carried {
            Traced::Carried(ref inner) => {
                assert!(ptr::eq(provided(&carried).unwrap(), &inner.backtrace))
            }
            _ => panic!("{:?}", carried),
        }
    }
}
