//! The `#[derive(Error)]` macro of the `zorvex` crate. Use it through
//! `zorvex`, which also provides the items the generated code refers to.
//!
//! The expansion itself is done by a C++ engine; this crate only declares the
//! derive and carries tokens across to it and back (see `bridge`).

#![cfg_attr(zorvex_span_join_gated, feature(proc_macro_span))]

extern crate proc_macro;

mod bridge;

use proc_macro::TokenStream;

#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    bridge::derive_error(input)
}
