// exit: 1
// outputs: 3
// Diagnostics of the derive, placed in this file, and of a misplaced derive.

#[derive(Debug, zorvex::Error)]
#[error("ok")]
pub struct Fine;

mod nested {
    /// Docs stay with the definition.
    #[derive(Error)]
    pub union U { a: u8 }
}

#[derive(Error)]
#[from]
#[error("x")]
struct Misplaced;

#[derive(Error)]
fn not_a_type() {}
