// exit: 0
// outputs: 1
// Edition 2021 (the default): raw lifetimes exist, and runs of `#` and a `#`
// before a string are plain punctuation.

macro_rules! m { ($($t:tt)*) => {} }
m! { x ## y #"s"# }

#[derive(Error)]
#[error("borrowed {0}")]
pub struct Borrowed<'r#a>(&'r#a str);
