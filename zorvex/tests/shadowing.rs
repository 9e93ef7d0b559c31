// Generated code names everything by absolute path and imports its traits
// without a name, so a scope that reuses every name it writes (the runtime
// items, the prelude's `Option`/`Some`/`From`, the formatting traits, even
// modules called `core` and `zorvex` and a `write!` macro) changes nothing.

#![allow(dead_code, unused_macros)]
#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

mod shadowed {
    use std::fmt as stdfmt;
    use std::io;

    use ::zorvex::Error;

    pub struct AsDynError;
    pub struct AsDisplay;
    pub trait ZorvexProvide {}
    pub struct Var;
    pub struct Option;
    pub struct Some;
    pub struct None;
    pub struct From;
    pub struct Display;
    pub struct Debug;
    pub struct Formatter;
    pub struct Result;
    pub struct Request;
    mod core {}
    mod zorvex {}
    macro_rules! write {
        ($($t:tt)*) => {
            compile_error!("the user's write! was used")
        };
    }

    #[derive(Error, stdfmt::Debug)]
    #[error("read {path} ({code:?}, {code:x}, at {ptr:p})")]
    pub struct Read {
        pub path: std::path::PathBuf,
        pub code: u8,
        pub ptr: &'static u8,
        #[source]
        pub cause: std::option::Option<io::Error>,
    }

    #[derive(Error, stdfmt::Debug)]
    pub enum Failure<T: stdfmt::Debug + stdfmt::Display> {
        #[error(transparent)]
        Io(#[from] io::Error),
        #[error("read failed: {0}")]
        Read(#[from] Read),
        #[error("value {0}")]
        Value(T),
    }

    #[derive(Error, stdfmt::Debug)]
    #[error("wrapped")]
    pub struct Wrapped(#[from] std::option::Option<io::Error>);

    // The generated `provide` imports the runtime's `ZorvexProvide` next to
    // the trait of that name declared above, and asks the source before
    // offering its own backtrace.
    #[cfg(zorvex_error_provide)]
    #[derive(Error, stdfmt::Debug)]
    #[error("traced")]
    pub struct Traced {
        pub source: Wrapped,
        pub backtrace: std::backtrace::Backtrace,
    }
}

static BYTE: u8 = 0;

#[test]
fn shadowed_names_change_nothing() {
    use std::error::Error as _;

    use shadowed::{Failure, Read, Wrapped};

    let read = Read {
        path: "/tmp/x".into(),
        code: 26,
        ptr: &BYTE,
        cause: Some(std::io::Error::other("gone")),
    };
    let expected = format!("read /tmp/x (26, 1a, at {:p})", &BYTE);
    assert_eq!(read.to_string(), expected);
    assert_eq!(read.source().unwrap().to_string(), "gone");

    let failure = Failure::<u8>::from(read);
    assert_eq!(failure.to_string(), format!("read failed: {expected}"));
    assert_eq!(failure.source().unwrap().to_string(), expected);

    let io = Failure::<u8>::from(std::io::Error::other("disk"));
    assert_eq!(io.to_string(), "disk");
    assert_eq!(Failure::Value(5u8).to_string(), "value 5");
    assert!(Failure::Value(5u8).source().is_none());

    let wrapped = Wrapped::from(std::io::Error::other("inner"));
    assert_eq!(wrapped.source().unwrap().to_string(), "inner");
}

#[cfg(zorvex_error_provide)]
#[test]
fn shadowed_provide_names_change_nothing() {
    let traced = shadowed::Traced {
        source: shadowed::Wrapped::from(std::io::Error::other("inner")),
        backtrace: std::backtrace::Backtrace::disabled(),
    };
    let provided = std::error::request_ref::<std::backtrace::Backtrace>(&traced);
    assert!(provided.is_some_and(|bt| std::ptr::eq(bt, &traced.backtrace)));
}
