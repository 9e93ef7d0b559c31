// exit: 2
// outputs: 0
// Edition 2024 reserves runs of two or more `#` at the start of a token.

macro_rules! m { ($($t:tt)*) => {} }
m! { x ## y }
