#[derive(Error)]
#[error("{a} {b} {} {:?} {x:>8.3} {y:#?}", a.len(), .b, x = self.x, y = 1 + 2 * .0)]
struct Args(u8);
