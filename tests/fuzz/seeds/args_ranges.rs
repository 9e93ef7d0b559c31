#[derive(Error)]
#[error("{a:?}", a = ..=.0, b = .0.., c = &raw const .0, d = &mut *.1, e = -.0 as i64, f = [.0; 3], g = S { x: .0 }, h = for x in 0..1 {} )]
struct R(u8, u8);
