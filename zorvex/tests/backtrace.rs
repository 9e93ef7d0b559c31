// Backtraces through the generated `provide`, on toolchains with the error
// trait's `provide` API (elsewhere this file compiles to nothing): a field of
// type `Backtrace` or `Option<Backtrace>`, one captured by `From`, and a
// source's own backtrace reached through `#[backtrace]` or asked before the
// error's own.

#![cfg(zorvex_error_provide)]
#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error as StdError};
use std::io;
use std::ptr;

use zorvex::Error;

#[derive(Debug, Error)]
#[error("inner")]
pub struct Inner {
    backtrace: Backtrace,
}

fn inner() -> Inner {
    Inner {
        backtrace: Backtrace::disabled(),
    }
}

fn provided(error: &dyn StdError) -> Option<&Backtrace> {
    request_ref::<Backtrace>(error)
}

fn provides(error: &dyn StdError, expected: &Backtrace) -> bool {
    provided(error).is_some_and(|bt| ptr::eq(bt, expected))
}

#[derive(Debug, Error)]
#[error("optional")]
pub struct Optional {
    #[backtrace]
    trace: Option<Backtrace>,
}

// The source is asked first, so a backtrace it carries wins over this one.
#[derive(Debug, Error)]
#[error("both")]
pub struct Both<E> {
    source: E,
    backtrace: Backtrace,
}

#[derive(Debug, Error)]
#[error("through the source")]
pub struct Through {
    #[backtrace]
    #[source]
    cause: Inner,
}

#[derive(Debug, Error)]
#[error("boxed source")]
pub struct ThroughBox {
    #[backtrace]
    source: Box<dyn StdError + Send + Sync>,
}

#[derive(Debug, Error)]
#[error("captured")]
pub struct Captured {
    #[from]
    source: io::Error,
    trace: Backtrace,
}

#[derive(Debug, Error)]
#[error("captured optional")]
pub struct CapturedOptional(#[from] io::Error, #[backtrace] Option<Backtrace>);

// Transparent forwards Display and source, not provide.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct Opaque(Inner);

#[test]
fn struct_backtraces() {
    let with = Optional {
        trace: Some(Backtrace::disabled()),
    };
    assert!(provides(&with, with.trace.as_ref().unwrap()));
    assert!(provided(&Optional { trace: None }).is_none());

    let both = Both {
        source: inner(),
        backtrace: Backtrace::disabled(),
    };
    assert!(provides(&both, &both.source.backtrace));
    let own = Both {
        source: io::Error::other("io"),
        backtrace: Backtrace::disabled(),
    };
    assert!(provides(&own, &own.backtrace));

    let through = Through { cause: inner() };
    assert!(provides(&through, &through.cause.backtrace));

    let boxed = ThroughBox {
        source: Box::new(inner()),
    };
    let expected = &boxed.source.downcast_ref::<Inner>().unwrap().backtrace;
    assert!(provides(&boxed, expected));
    let silent = ThroughBox {
        source: Box::new(io::Error::other("io")),
    };
    assert!(provided(&silent).is_none());

    let captured = Captured::from(io::Error::other("io"));
    assert!(provides(&captured, &captured.trace));
    let captured = CapturedOptional::from(io::Error::other("io"));
    assert!(provides(&captured, captured.1.as_ref().expect("captured")));

    assert!(provided(&Opaque(inner())).is_none());
}

#[derive(Debug, Error)]
pub enum Variants {
    // Found by its type beside a source: the source first.
    #[error("by type")]
    ByType { source: Inner, backtrace: Backtrace },
    #[error("by type, quiet source")]
    ByTypeQuiet {
        source: io::Error,
        backtrace: Backtrace,
    },
    // The source is the backtrace field: only the source is asked.
    #[error("through")]
    Through(
        #[from]
        #[backtrace]
        Inner,
    ),
    // A marked backtrace beside a source: only the variant's own.
    #[error("own")]
    Own {
        #[source]
        cause: Inner,
        #[backtrace]
        trace: Backtrace,
    },
    #[error("optional")]
    Optional(#[backtrace] Option<Backtrace>),
    #[error("captured")]
    Captured(#[from] io::Error, Backtrace),
    #[error("none")]
    Nothing,
}

#[test]
fn variant_backtraces() {
    let v = Variants::ByType {
        source: inner(),
        backtrace: Backtrace::disabled(),
    };
    let Variants::ByType { source, .. } = &v else {
        unreachable!()
    };
    assert!(provides(&v, &source.backtrace));

    let v = Variants::ByTypeQuiet {
        source: io::Error::other("io"),
        backtrace: Backtrace::disabled(),
    };
    let Variants::ByTypeQuiet { backtrace, .. } = &v else {
        unreachable!()
    };
    assert!(provides(&v, backtrace));

    let v = Variants::from(inner());
    let Variants::Through(source) = &v else {
        unreachable!()
    };
    assert!(provides(&v, &source.backtrace));

    let v = Variants::Own {
        cause: inner(),
        trace: Backtrace::disabled(),
    };
    let Variants::Own { trace, .. } = &v else {
        unreachable!()
    };
    assert!(provides(&v, trace));

    let v = Variants::Optional(Some(Backtrace::disabled()));
    let Variants::Optional(Some(trace)) = &v else {
        unreachable!()
    };
    assert!(provides(&v, trace));
    assert!(provided(&Variants::Optional(None)).is_none());

    let v = Variants::from(io::Error::other("io"));
    let Variants::Captured(_, trace) = &v else {
        unreachable!()
    };
    assert!(provides(&v, trace));

    assert!(provided(&Variants::Nothing).is_none());
}
