#[derive(Error)]
#[error(fmt = crate::fmt::render)]
enum E {
    A(u8, u16),
    B { x: i32 },
    #[error(fmt = other::<T>)]
    C,
}
