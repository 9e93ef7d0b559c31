#[derive(Error)]
#[error("{}", match .0 { Some(x) if x > 0 => x, _ => 0 })]
struct M(Option<i32>);
