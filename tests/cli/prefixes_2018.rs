// exit: 1
// outputs: 2
// Edition 2018 text: an identifier glued to `#`, `"` or `'` is two tokens, as
// are `cr#x` and `'r#a`; raw identifiers are the same as in every edition.

macro_rules! m { ($($t:tt)*) => {} }
m! { impl#generics Trait for #name {} }
m! { foo"bar" br'x' c"x" cr#x }

#[derive(Error)]
#[error("bad {r#type:?}")]
pub struct Raw<'a> {
    r#type: &'a str,
}

#[derive(Error)]
#[error("borrowed {0}")]
pub struct Borrowed<'r#a>(&'r#a str);
