// Two variants convert from the same type, so the two `From` impls conflict;
// the compiler reports the second impl at the span of its `#[from]`.
#[derive(Debug, zorvex::Error)]
pub enum Conflict {
    #[error("a")]
    A(#[from] std::fmt::Error),
    #[error("b")]
    B(#[from] std::fmt::Error),
}
