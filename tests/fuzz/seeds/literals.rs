#[derive(Error)]
#[error("{0}", x = 1_000u32, y = 0x1F, z = 1e10, w = b'a', v = c"cstr", u = br#"raw"#, t = '\u{41}')]
struct Lit(u8);
