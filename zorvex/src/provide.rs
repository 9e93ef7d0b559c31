//! `zorvex_provide()`: passes a `provide` request on to a source error, for
//! types whose generated `provide` forwards to their source.
//!
//! Only toolchains with the error trait's `provide` API can compile such a
//! `provide` at all. Elsewhere the trait still exists, with a method that
//! accepts anything, so that the user sees the compiler's own "unstable
//! feature" error for `provide` and nothing else.

#[cfg(zorvex_error_provide)]
mod imp {
    use core::error::{Error, Request};

    pub trait ZorvexProvide: Sealed {
        fn zorvex_provide<'a>(&'a self, request: &mut Request<'a>);
    }

    // `?Sized` covers `dyn Error + ...`, reached by dereferencing a boxed
    // source, as well as concrete errors.
    impl<T: Error + ?Sized> ZorvexProvide for T {
        #[inline]
        fn zorvex_provide<'a>(&'a self, request: &mut Request<'a>) {
            self.provide(request);
        }
    }

    pub trait Sealed {}
    impl<T: Error + ?Sized> Sealed for T {}
}

#[cfg(not(zorvex_error_provide))]
mod imp {
    // `&mut R` rather than `R`: the caller's `&mut Request` is reborrowed,
    // not moved, so the `provide_ref` after it raises no error of its own.
    pub trait ZorvexProvide: Sealed {
        #[inline]
        fn zorvex_provide<R: ?Sized>(&self, request: &mut R) {
            let _ = request;
        }
    }

    impl<T: ?Sized> ZorvexProvide for T {}

    pub trait Sealed {}
    impl<T: ?Sized> Sealed for T {}
}

pub use imp::ZorvexProvide;
