#[derive(Error)]
#[error("{value} and {other:?}")]
pub struct G<'a, T: Display + 'a, U = u8, const N: usize = 3>
where
    U: Debug,
{
    value: &'a T,
    other: [U; N],
    #[source]
    src: E<T>,
}
