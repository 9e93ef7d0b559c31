//! Generated code under strict lints: a spread of the inputs the derive
//! takes, in a crate that denies rustc's warnings and clippy's, pedantic
//! ones included. `scripts/test` runs clippy over every target, this one
//! among them; a plain build checks the rustc lints.

#![deny(
    warnings,
    missing_docs,
    rust_2018_idioms,
    unused_qualifications,
    clippy::all,
    clippy::pedantic
)]
#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::path::PathBuf;

use zorvex::Error;

/// A unit struct with a plain message.
#[derive(Debug, Error)]
#[error("unit")]
pub struct Unit;

/// Tuple fields, every formatting trait that takes a number.
#[derive(Debug, Error)]
#[error("{0} {0:?} {0:x} {0:X} {0:o} {0:b} {1:e} {1:E} {2:p}")]
pub struct Numbers(pub u32, pub f64, pub &'static u8);

/// Named fields, a path through the display adapter, extra arguments.
#[derive(Debug, Error)]
#[error("{path} at {line}: {}", .reason.to_uppercase(), line = .line + 1)]
pub struct Located {
    /// Where.
    pub path: PathBuf,
    /// Which line, from 0.
    pub line: usize,
    /// Why.
    pub reason: String,
    /// What caused it.
    pub source: io::Error,
}

/// Lifetimes, type and const parameters and a where clause.
#[derive(Debug, Error)]
#[error("{name} [{values:?}; {n}]", n = N)]
pub struct Generic<'a, T, const N: usize>
where
    T: fmt::Debug + 'a,
{
    /// A borrowed name.
    pub name: &'a str,
    /// Values of any debuggable type.
    pub values: [T; N],
}

/// A generic source, optional.
#[derive(Debug, Error)]
#[error("maybe")]
pub struct Maybe<E>(#[source] pub Option<E>);

/// Transparent over a generic error.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct Forward<E>(pub E);

/// `From` of a boxed error, and of an optional one.
#[derive(Debug, Error)]
#[error("boxed")]
pub struct Boxed {
    /// The cause.
    #[from]
    pub source: Box<dyn StdError + Send + Sync>,
}

/// `From` into an option.
#[derive(Debug, Error)]
#[error("optional from")]
pub struct OptionalFrom(#[from] pub Option<io::Error>);

/// Raw field names.
#[derive(Debug, Error)]
#[error("{type} {match:?}")]
pub struct Raw {
    /// A keyword as a name.
    pub r#type: u8,
    /// Another.
    pub r#match: bool,
}

fn show_code<T: fmt::Display>(code: &T, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
    write!(formatter, "code {code}")
}

/// An enum with every kind of variant.
#[derive(Debug, Error)]
pub enum Kinds<'a, T: fmt::Debug> {
    /// A unit variant.
    #[error("unit")]
    Unit,
    /// A tuple variant.
    #[error("tuple {0} {1:?}")]
    Tuple(u8, T),
    /// A struct variant.
    #[error("named {text}")]
    Named {
        /// Borrowed text.
        text: &'a str,
    },
    /// Formatted by a function.
    #[error(fmt = show_code)]
    Function(u16),
    /// Transparent.
    #[error(transparent)]
    Io(#[from] io::Error),
    /// With a source.
    #[error("parse")]
    Parse {
        /// The cause.
        #[source]
        cause: std::num::ParseIntError,
    },
    /// With an optional source.
    #[error("maybe")]
    Maybe(#[source] Option<io::Error>),
}

/// An enum-level message for variants without their own.
#[derive(Debug, Error)]
#[error("inherited {0}")]
pub enum Inherited {
    /// One.
    A(u8),
    /// Two.
    B(u8),
}

/// An enum without variants.
#[derive(Debug, Error)]
pub enum Never {}

/// Backtraces, where the toolchain can provide them.
#[cfg(zorvex_error_provide)]
pub mod provide {
    use std::backtrace::Backtrace;
    use std::io;

    use zorvex::Error;

    /// Source and backtrace, the backtrace found by its type.
    #[derive(Debug, Error)]
    #[error("both")]
    pub struct Both {
        /// The cause.
        #[from]
        pub source: io::Error,
        /// Captured by `From`.
        pub backtrace: Backtrace,
    }

    /// Every way a variant holds a backtrace.
    #[derive(Debug, Error)]
    pub enum Variants<E: std::error::Error + 'static> {
        /// By type, beside a source.
        #[error("a")]
        A {
            /// The cause.
            source: E,
            /// Its own.
            backtrace: Backtrace,
        },
        /// Through the source.
        #[error("b")]
        B(
            #[source]
            #[backtrace]
            E,
        ),
        /// Marked, optional, beside a source.
        #[error("c")]
        C {
            /// The cause.
            #[source]
            cause: io::Error,
            /// Its own.
            #[backtrace]
            trace: Option<Backtrace>,
        },
        /// Captured by `From`.
        #[error("d")]
        D(#[from] io::Error, #[backtrace] Option<Backtrace>),
        /// None.
        #[error("e")]
        E,
    }
}

#[test]
fn strict_lints_allow_the_generated_code() {
    assert_eq!(Unit.to_string(), "unit");
    assert_eq!(Inherited::B(2).to_string(), "inherited 2");
    let name = String::from("n");
    let generic = Generic::<'_, u8, 2> {
        name: &name,
        values: [1, 2],
    };
    assert_eq!(generic.to_string(), "n [[1, 2]; 2]");
    assert!(Maybe::<io::Error>(None).source().is_none());
    assert_eq!(Forward(Unit).to_string(), "unit");
    assert!(OptionalFrom::from(io::Error::other("x")).source().is_some());
    assert_eq!(
        Raw {
            r#type: 1,
            r#match: true
        }
        .to_string(),
        "1 true"
    );
    assert_eq!(Kinds::<'_, u8>::Function(7).to_string(), "code 7");
}
