// Forwarding of `provide` requests to a source error, on toolchains that have
// the error trait's `provide` API (elsewhere this file compiles to nothing).

#![cfg(zorvex_error_provide)]
#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error, Request};
use std::fmt;

use zorvex::__private::ZorvexProvide as _;

#[derive(Debug)]
struct Inner {
    backtrace: Backtrace,
}

impl fmt::Display for Inner {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("inner")
    }
}

impl Error for Inner {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        request.provide_ref::<Backtrace>(&self.backtrace);
    }
}

// One outer error per way generated code reaches a source.
#[derive(Debug)]
enum Outer {
    Concrete(Inner),
    Boxed(Box<dyn Error + Send + Sync>),
    Optional(Option<Inner>),
}

impl fmt::Display for Outer {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("outer")
    }
}

impl Error for Outer {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        match self {
            Outer::Concrete(source) => source.zorvex_provide(request),
            Outer::Boxed(source) => source.zorvex_provide(request),
            Outer::Optional(source) => {
                if let Some(source) = source {
                    source.zorvex_provide(request);
                }
            }
        }
    }
}

#[test]
fn requests_reach_the_source() {
    let cases = [
        Outer::Concrete(Inner {
            backtrace: Backtrace::disabled(),
        }),
        Outer::Boxed(Box::new(Inner {
            backtrace: Backtrace::disabled(),
        })),
        Outer::Optional(Some(Inner {
            backtrace: Backtrace::disabled(),
        })),
    ];
    for outer in &cases {
        let inner_backtrace = match outer {
            Outer::Concrete(inner) | Outer::Optional(Some(inner)) => &inner.backtrace,
            Outer::Boxed(inner) => &inner.downcast_ref::<Inner>().unwrap().backtrace,
            Outer::Optional(None) => unreachable!(),
        };
        let provided = request_ref::<Backtrace>(outer).expect("backtrace provided");
        assert!(std::ptr::eq(provided, inner_backtrace), "{outer:?}");
    }
    assert!(request_ref::<Backtrace>(&Outer::Optional(None)).is_none());
}

// The same through the derive: a backtrace field is offered, a source that is
// also the backtrace field gets the request, and `From` captures one.
#[derive(Debug, zorvex::Error)]
#[error("own")]
struct Own {
    backtrace: Backtrace,
}

#[derive(Debug, zorvex::Error)]
#[error("forwarding")]
struct Forwarding {
    #[backtrace]
    source: Inner,
}

#[derive(Debug, zorvex::Error)]
#[error("converted")]
struct Converted {
    #[from]
    source: std::io::Error,
    backtrace: Backtrace,
}

#[test]
fn derived_provide() {
    let own = Own {
        backtrace: Backtrace::disabled(),
    };
    assert!(std::ptr::eq(
        request_ref::<Backtrace>(&own).unwrap(),
        &own.backtrace
    ));

    let forwarding = Forwarding {
        source: Inner {
            backtrace: Backtrace::disabled(),
        },
    };
    let provided = request_ref::<Backtrace>(&forwarding).unwrap();
    assert!(std::ptr::eq(provided, &forwarding.source.backtrace));

    let converted = Converted::from(std::io::Error::other("io"));
    assert!(std::ptr::eq(
        request_ref::<Backtrace>(&converted).unwrap(),
        &converted.backtrace
    ));
}
