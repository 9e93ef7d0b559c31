//! The derive in an edition-2018 crate: imported by `use zorvex::Error` in
//! the shared forms, named by its path in `by_path`, and `#[macro_use]` still
//! works.

#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

#[macro_use]
extern crate zorvex;

#[path = "../../forms.rs"]
pub mod forms;

#[path = "../../by_path.rs"]
pub mod by_path;

/// Named through `#[macro_use]`.
#[derive(Debug, Error)]
#[error("macro_use {0}")]
pub struct MacroUse(#[from] pub forms::Leaf);

#[cfg(test)]
mod tests {
    use std::error::Error as StdError;

    use super::forms::Leaf;
    use super::*;

    #[test]
    fn macro_use() {
        let error = MacroUse::from(Leaf(2));
        assert_eq!(error.to_string(), "macro_use leaf 2");
        assert_eq!(error.source().unwrap().to_string(), "leaf 2");
    }
}
