#[derive(Error)]
#[error("{}", (|x: u8| -> u8 { x + 1 })(.0), v = async move { 1 }, w = loop { break 5; }, z = if .0 { 1 } else if false { 2 } else { 3 })]
struct C(bool);
