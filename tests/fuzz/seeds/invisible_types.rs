#[derive(Error)]
#[error("{0} {1:?}")]
pub struct I($(Vec<u8>), $($(T))::Assoc, $(Option)<$(Backtrace)>, #[source] $($(io::Error)));
