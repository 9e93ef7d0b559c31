//! The derive in an edition-2015 crate. Here `#[macro_use]` brings it in for
//! the whole crate; the shared forms import it with `use zorvex::Error`.

#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

#[macro_use]
extern crate zorvex;

#[path = "../../forms.rs"]
pub mod forms;

pub mod words;

/// Named through `#[macro_use]` alone, with an absolute path for the type.
#[derive(Debug, Error)]
pub enum MacroUse {
    #[error("i/o: {0}")]
    Io(#[from] ::std::io::Error),
}

#[cfg(test)]
mod tests {
    use std::error::Error as StdError;
    use std::io;

    use super::MacroUse;

    #[test]
    fn macro_use() {
        let error = MacroUse::from(io::Error::other("disk"));
        assert_eq!(error.to_string(), "i/o: disk");
        assert_eq!(error.source().unwrap().to_string(), "disk");
    }
}
