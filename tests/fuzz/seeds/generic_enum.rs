#[derive(Error)]
pub enum GE<T, E: std::error::Error>
where
    T: Clone + Send,
    for<'x> &'x T: IntoIterator,
{
    #[error("v {0}")]
    Value(T),
    #[error(transparent)]
    Other(E),
    #[error("{source}")]
    Src { source: Box<E> },
}
