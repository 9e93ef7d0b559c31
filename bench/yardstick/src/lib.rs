//! `#[derive(Error)]` in the usual syn style, as a compile-time yardstick for
//! zorvex. The expansion itself lives in `expand.rs`, which the
//! `yardstick-expand` binary shares.

extern crate proc_macro;

mod expand;

#[proc_macro_derive(Error, attributes(error, source, from))]
pub fn derive_error(input: proc_macro::TokenStream) -> proc_macro::TokenStream {
    let input = syn::parse_macro_input!(input as syn::DeriveInput);
    expand::derive(&input)
        .unwrap_or_else(syn::Error::into_compile_error)
        .into()
}
