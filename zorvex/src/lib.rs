//! `#[derive(Error)]` for your error types.
//!
//! The [`Error`](derive@Error) derive writes the implementations of
//! [`core::error::Error`] and [`core::fmt::Display`] for a struct or enum, and
//! `From` conversions for fields marked `#[from]`. The message of each type or
//! variant comes from an `#[error("...")]` attribute whose placeholders name
//! fields directly. Its page is the reference for every attribute.
//!
//! ```
//! use std::io;
//! use std::path::PathBuf;
//! use zorvex::{Error, Report};
//!
//! #[derive(Debug, Error)]
//! #[error("failed to read {path}")]
//! pub struct ReadError {
//!     path: PathBuf,
//!     source: io::Error,
//! }
//!
//! #[derive(Debug, Error)]
//! pub enum ConfigError {
//!     #[error("cannot load the configuration")]
//!     Read(#[from] ReadError),
//!     #[error("unknown key {key:?} on line {line}")]
//!     UnknownKey { key: String, line: usize },
//! }
//!
//! let read = ReadError {
//!     path: PathBuf::from("/etc/app.toml"),
//!     source: io::Error::new(io::ErrorKind::NotFound, "no such file"),
//! };
//! let error = ConfigError::from(read);
//! assert_eq!(error.to_string(), "cannot load the configuration");
//! assert_eq!(
//!     Report::new(error).to_string(),
//!     "cannot load the configuration: failed to read /etc/app.toml: no such file",
//! );
//! ```
//!
//! [`Report`] prints an error together with its chain of sources, on one
//! line or as a list, and is what `main` can return so that a failure prints
//! readably.
//!
//! # Features
//!
//! `std` (default): `Display` of `Path` and `PathBuf` fields, backtrace
//! fields, and the backtrace section of [`Report`]. Without it the crate is
//! `no_std`: the derive and [`Report`] use only [`core::error::Error`].
//!
//! Backtraces are provided through the error trait's `provide` API, which
//! only nightly toolchains have; the build script detects it. On stable Rust
//! everything else works the same.

#![no_std]
#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

#[cfg(feature = "std")]
extern crate std;

mod as_dyn_error;
mod display;
mod provide;
mod report;

pub use report::Report;
#[doc = include_str!("doc/derive.md")]
#[cfg_attr(zorvex_error_provide, doc = "```")]
// On toolchains without `provide`, the example cannot compile at all.
#[cfg_attr(not(zorvex_error_provide), doc = "```ignore")]
#[doc = include_str!("doc/derive-backtrace.md")]
#[doc(inline)]
pub use zorvex_impl::Error;

/// What generated code names; not a public interface.
#[doc(hidden)]
pub mod __private {
    #[doc(hidden)]
    pub use crate::as_dyn_error::AsDynError;
    #[doc(hidden)]
    pub use crate::display::{AsDisplay, Var};
    #[doc(hidden)]
    pub use crate::provide::ZorvexProvide;
    #[doc(hidden)]
    pub use core::error::Error;
    #[doc(hidden)]
    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace;
}
