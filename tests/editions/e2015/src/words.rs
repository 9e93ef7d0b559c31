//! `async`, `await`, `dyn` and `try` are keywords only since 2018: here they
//! are names of fields, variants, types, type parameters and modules, and the
//! derive takes them wherever the compiler did. `dyn` before a bound is still
//! a trait object.

#![allow(non_camel_case_types, dead_code)]

use std::error::Error as StdError;
use std::fmt;
use std::marker::PhantomData;

use forms::Leaf;

pub mod async {
    pub type Code = u8;
}

/// A type named `dyn`, braced: a tuple or unit struct of that name would
/// make `dyn` a pattern, and a field of that name could not be bound.
#[derive(Debug)]
pub struct dyn {
    pub n: u8,
}

impl fmt::Display for dyn {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "dyn{}", self.n)
    }
}

pub trait Trait {
    type Out;
}

impl Trait for dyn {
    type Out = u8;
}

/// The words as field names, in the message and as the source; types that
/// name the type `dyn` beside a trait object.
#[derive(Debug, Error)]
#[error("{dyn} {async} {await} {try:?}")]
pub struct Fields {
    pub dyn: dyn,
    pub async: async::Code,
    pub await: Box<dyn>,
    pub try: <dyn as Trait>::Out,
    #[source]
    pub source: Box<dyn StdError + Send + Sync>,
}

/// The words as variants, type parameters and `#[from]` fields.
#[derive(Debug, Error)]
pub enum Words<async, dyn> {
    #[error("dyn {0}")]
    dyn(#[from] Leaf),
    // An extra argument names the field raw: attribute arguments are held to
    // every edition's keywords, so `.try` would not be the field shorthand.
    #[error("try {try} {}", .r#try)]
    try { try: async },
    #[error("await")]
    await(PhantomData<dyn>),
}

#[cfg(test)]
mod tests {
    use std::error::Error as StdError;

    use super::{dyn, Fields, Words};
    use forms::Leaf;

    #[test]
    fn words_as_names() {
        let fields = Fields {
            dyn: dyn { n: 0 },
            async: 1,
            await: Box::new(dyn { n: 2 }),
            try: 3,
            source: Box::new(Leaf(4)),
        };
        assert_eq!(fields.to_string(), "dyn0 1 dyn2 3");
        assert_eq!(fields.source().unwrap().to_string(), "leaf 4");

        let from: Words<u8, ()> = Words::from(Leaf(5));
        assert_eq!(from.to_string(), "dyn leaf 5");
        assert_eq!(from.source().unwrap().to_string(), "leaf 5");
        let named: Words<u8, ()> = Words::try { try: 6 };
        assert_eq!(named.to_string(), "try 6 6");
    }
}
