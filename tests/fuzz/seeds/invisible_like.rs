#[derive(Error)]
enum E {
    #[error("{a}", a = ::core::stringify!(x))]
    A,
    #[error("{}", <Self as Trait>::NAME)]
    B,
    #[error("{}", #[allow(x)] 5)]
    C,
}
