// exit: 0
// outputs: 4
// Derives at several depths, in file order; other derives are left alone.
use std::io;

#[derive(Debug)]
struct NotAnError;

/// A read failed.
#[derive(Debug, Error)]
#[error("failed to read {path}")]
pub struct ReadError {
    path: String,
    source: io::Error,
}

pub mod outer {
    pub mod inner {
        #[derive(Debug, zorvex::Error)]
        pub enum Kind {
            #[error("not found")]
            NotFound,
            #[error(transparent)]
            Io(#[from] std::io::Error),
        }
    }

    pub fn f() {
        #[derive(Debug, my_macros::Error)]
        #[error("local {0}")]
        struct Local(u8);
    }
}

#[derive(Error, Debug)]
#[error("{code}: {message:?}")]
pub struct Generic<T: std::fmt::Debug> {
    code: u32,
    message: T,
}
