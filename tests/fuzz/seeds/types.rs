#[derive(Error)]
struct T {
    a: *const [u8],
    b: fn(u8, ...) -> !,
    c: unsafe extern "C" fn(x: i32) -> i32,
    d: impl Fn(&str) -> Result<(), Box<dyn Error>> + Send,
    e: dyn for<'a> Tr<'a> + 'static,
    f: <Vec<T> as IntoIterator>::Item,
    g: (u8, (u16,), ()),
    h: [[u8; 4]; N + 1],
    i: macro_rules_ty!(x y z),
    j: &'static mut Option<Backtrace>,
    k: Box<dyn ?Sized + (Trait)>,
    l: impl use<'a, T> + Sized,
}
