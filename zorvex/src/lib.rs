//! `#[derive(Error)]` for your error types.
//!
//! The derive writes the implementations of [`core::error::Error`] and
//! [`core::fmt::Display`] for a struct or enum, and `From` conversions for
//! fields marked `#[from]`. The message of each type or variant comes from an
//! `#[error("...")]` attribute whose placeholders may name fields directly.
//!
//! ```
//! use std::io;
//! use std::path::PathBuf;
//! use zorvex::Error;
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
//!     #[error(transparent)]
//!     Other(#[from] io::Error),
//! }
//!
//! let error = ConfigError::UnknownKey { key: "colour".into(), line: 3 };
//! assert_eq!(error.to_string(), r#"unknown key "colour" on line 3"#);
//!
//! let read = ReadError {
//!     path: PathBuf::from("/etc/app.toml"),
//!     source: io::Error::new(io::ErrorKind::NotFound, "no such file"),
//! };
//! assert_eq!(read.to_string(), "failed to read /etc/app.toml");
//! let error = ConfigError::from(read);
//! let source = std::error::Error::source(&error).unwrap();
//! assert_eq!(source.to_string(), "failed to read /etc/app.toml");
//! ```
//!
//! # Attributes
//!
//! - `#[error("...", args...)]` on a struct, an enum or a variant: the
//!   message. `{name}`, `{0}`, `{name:?}` and other placeholders refer to
//!   fields; extra arguments may use `.field` to mean a field.
//! - `#[error(transparent)]`: forward `Display` and `source` to the one field.
//! - `#[error(fmt = path::to::function)]` on an enum or a variant: format with
//!   a function taking the fields and a formatter.
//! - `#[source]` on a field, or a field named `source`: the error's cause.
//! - `#[from]` on a field: also implements `From` of that field's type; it
//!   implies `#[source]`.
//! - `#[backtrace]`, or a field of type `Backtrace`: provided through
//!   `Error::provide` on toolchains that have it.
//!
//! # Features
//!
//! `std` (default): backtrace support and `Display` of path fields. Without
//! it the crate is `no_std` and implements `core::error::Error`.

#![no_std]
#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

#[cfg(feature = "std")]
extern crate std;

mod as_dyn_error;
mod display;
mod provide;
mod report;

pub use report::Report;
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
