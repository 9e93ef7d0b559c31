//! The derive named by its path, without an import (editions 2018 on, where
//! a path in a submodule may start with an extern crate's name).

use super::forms::Leaf;

#[derive(Debug, zorvex::Error)]
#[error("by path {0}")]
pub struct ByPath(#[from] pub Leaf);

#[cfg(test)]
mod tests {
    use std::error::Error as StdError;

    use super::{ByPath, Leaf};

    #[test]
    fn named_by_path() {
        let error = ByPath::from(Leaf(1));
        assert_eq!(error.to_string(), "by path leaf 1");
        assert_eq!(error.source().unwrap().to_string(), "leaf 1");
    }
}
