#[derive(Error)]
/// The error.
/** Block doc */
#[error("doc")]
pub(crate) struct Doc {
    /// field docs
    pub(in crate::a) x: u8,
    pub(super) y: u8,
}
