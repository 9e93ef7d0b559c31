#[derive(Error)]
enum D {
    #[error("a")]
    A = 1 << 2,
    #[error("b")]
    B = <T as Trait<A, B>>::X + f::<u8, u16>(1, 2),
    #[error("c")]
    C = 3 as u8 + { let x = (1, 2); x.0 },
}
