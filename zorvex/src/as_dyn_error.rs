//! `as_dyn_error()`: a source value, sized or already a trait object, as a
//! `&dyn Error`. For a source field the caller asks for `dyn Error + 'static`
//! (what `Error::source` returns, with the field type bounded by `'static`);
//! a transparent field only needs its own lifetime, hence the parameter.
//!
//! Generated code calls it on a field (`self.source.as_dyn_error()`) or on a
//! reference to one (`self.source.as_ref()?.as_dyn_error()`). Method lookup
//! finds the sized impl for a concrete error, and dereferences a `Box<dyn
//! Error + ...>` down to one of the trait-object impls, so every mix of `Send`
//! and `Sync` works.

use core::error::Error;

pub trait AsDynError<'a>: sealed::Sealed {
    fn as_dyn_error(&self) -> &(dyn Error + 'a);
}

impl<'a, T: Error + 'a> AsDynError<'a> for T {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

macro_rules! trait_objects {
    ($($object:ty),* $(,)?) => {$(
        impl<'a> AsDynError<'a> for $object {
            #[inline]
            fn as_dyn_error(&self) -> &(dyn Error + 'a) {
                self
            }
        }
    )*};
}

trait_objects! {
    dyn Error + 'a,
    dyn Error + Send + 'a,
    dyn Error + Sync + 'a,
    dyn Error + Send + Sync + 'a,
}

mod sealed {
    use core::error::Error;

    pub trait Sealed {}
    impl<T: Error + ?Sized> Sealed for T {}
}
