//! Adapters for placeholders in messages: `as_display()` for `{field}` and
//! `Var` for `{field:p}`.
//!
//! In generated code a field is a local `&T` bound by destructuring `self`,
//! and `{field}` becomes `field.as_display()`. The impls are placed so that
//! method lookup, which tries `&T` before `&&T`, lands on the path impls for a
//! `PathBuf`, `Path` or `&Path` field (paths are not `Display`) and on the
//! blanket impl over references for everything that is `Display`.

use core::fmt::{self, Display, Pointer};

pub trait AsDisplay<'a>: sealed::Sealed {
    type Target: Display;

    fn as_display(&'a self) -> Self::Target;
}

impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
    type Target = &'a T;

    #[inline]
    fn as_display(&'a self) -> &'a T {
        self
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for std::path::Path {
    type Target = std::path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> Self::Target {
        self.display()
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for std::path::PathBuf {
    type Target = std::path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> Self::Target {
        self.display()
    }
}

/// A field reference for `{field:p}`: formats as the field's own `Pointer`
/// impl does, i.e. like `{:p}` applied to the field value.
pub struct Var<'a, T: ?Sized + 'a>(pub &'a T);

impl<T: Pointer + ?Sized> Pointer for Var<'_, T> {
    #[inline]
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        Pointer::fmt(self.0, formatter)
    }
}

mod sealed {
    use core::fmt::Display;

    pub trait Sealed {}
    impl<T: Display + ?Sized> Sealed for &T {}
    #[cfg(feature = "std")]
    impl Sealed for std::path::Path {}
    #[cfg(feature = "std")]
    impl Sealed for std::path::PathBuf {}
}
