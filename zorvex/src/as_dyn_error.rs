//! `as_dyn_error()`: a source value, sized or already a trait object, as the
//! `&(dyn Error + 'static)` that `Error::source` returns.
//!
//! Generated code calls it on a field (`self.source.as_dyn_error()`) or on a
//! reference to one (`self.source.as_ref()?.as_dyn_error()`). Method lookup
//! finds the sized impl for a concrete error, and dereferences a `Box<dyn
//! Error + ...>` down to one of the trait-object impls, so every mix of `Send`
//! and `Sync` works.

use core::error::Error;

pub trait AsDynError: sealed::Sealed {
    fn as_dyn_error(&self) -> &(dyn Error + 'static);
}

impl<T: Error + 'static> AsDynError for T {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'static) {
        self
    }
}

macro_rules! trait_objects {
    ($($object:ty),* $(,)?) => {$(
        impl AsDynError for $object {
            #[inline]
            fn as_dyn_error(&self) -> &(dyn Error + 'static) {
                self
            }
        }
        impl sealed::Sealed for $object {}
    )*};
}

trait_objects! {
    dyn Error + 'static,
    dyn Error + Send + 'static,
    dyn Error + Sync + 'static,
    dyn Error + Send + Sync + 'static,
}

mod sealed {
    use core::error::Error;

    pub trait Sealed {}
    impl<T: Error + 'static> Sealed for T {}
}
