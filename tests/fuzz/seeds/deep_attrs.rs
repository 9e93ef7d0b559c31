#[derive(Error)]
#[error("x")]
#[cfg_attr(a, cfg_attr(b, cfg_attr(c, cfg_attr(d, doc = "x"))))]
struct A {
    #[allow(unused(nested(deeply(nested))))]
    f: u8,
}
