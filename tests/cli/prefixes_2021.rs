// exit: 2
// outputs: 0
// Edition 2021 reserves the prefixes that 2018 code may glue to a token.

macro_rules! m { ($($t:tt)*) => {} }
m! { impl#generics Trait for #name {} }

#[derive(Error)]
#[error("unreached")]
pub struct Unreached;
