//! The derive in an edition-2024 crate: imported by `use zorvex::Error` in
//! the shared forms and named by its path here.

#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

#[path = "../../forms.rs"]
pub mod forms;

/// Named by its path, without an import.
#[derive(Debug, zorvex::Error)]
#[error("by path {0}")]
pub struct ByPath(#[from] pub forms::Leaf);

#[cfg(test)]
mod tests {
    use std::error::Error as StdError;

    use super::forms::Leaf;
    use super::*;

    #[test]
    fn named_by_path() {
        let error = ByPath::from(Leaf(1));
        assert_eq!(error.to_string(), "by path leaf 1");
        assert_eq!(error.source().unwrap().to_string(), "leaf 1");
    }
}
