//! `Report`: an error with its chain of sources, formatted for a person to
//! read. Everything here needs only `core`; the backtrace section is the one
//! part that needs `std` and a toolchain with the error trait's `provide` API.

use core::error::Error;
use core::fmt::{self, Debug, Display, Formatter, Write};

/// An error and its chain of sources, formatted for a person to read.
///
/// [`Display`] writes the error's message followed by the message of each
/// source in turn, all on one line, each source after `": "`:
///
/// ```
/// use zorvex::{Error, Report};
///
/// #[derive(Debug, Error)]
/// #[error("disk full")]
/// struct DiskFull;
///
/// #[derive(Debug, Error)]
/// #[error("cannot save {name}")]
/// struct SaveError {
///     name: String,
///     source: DiskFull,
/// }
///
/// let error = SaveError { name: "notes.txt".into(), source: DiskFull };
/// assert_eq!(
///     Report::new(error).to_string(),
///     "cannot save notes.txt: disk full",
/// );
/// ```
///
/// With [`pretty(true)`](Report::pretty) the sources are listed under
/// `Caused by:`, one per line, numbered when there are two or more. A message
/// that spans several lines stays indented under its number:
///
/// ```
/// # use zorvex::{Error, Report};
/// # #[derive(Debug, Error)]
/// # #[error("disk full")]
/// # struct DiskFull;
/// #[derive(Debug, Error)]
/// #[error("cannot save {name}")]
/// struct SaveError {
///     name: String,
///     source: DiskFull,
/// }
///
/// #[derive(Debug, Error)]
/// #[error("the session ended with unsaved work")]
/// struct SessionError(#[from] SaveError);
///
/// let save = SaveError { name: "notes.txt".into(), source: DiskFull };
/// let report = Report::new(SessionError::from(save)).pretty(true);
/// assert_eq!(
///     report.to_string(),
///     "the session ended with unsaved work\n\
///      \n\
///      Caused by:\n   \
///         0: cannot save notes.txt\n   \
///         1: disk full",
/// );
/// ```
///
/// With a single source the line is indented by six spaces instead of
/// numbered, and an error without a source prints its message alone.
///
/// [`Debug`] writes the same text as [`Display`], and every error converts
/// into a `Report` with [`From`]. So `main` can return a `Report` and `?`
/// turns the error into one; when `main` fails, the standard library prints
/// `Error: ` followed by the report:
///
/// ```no_run
/// use zorvex::{Error, Report};
///
/// #[derive(Debug, Error)]
/// #[error("no command given")]
/// struct NoCommand;
///
/// fn run() -> Result<(), NoCommand> {
///     Err(NoCommand)
/// }
///
/// fn main() -> Result<(), Report<NoCommand>> {
///     run()?;
///     Ok(())
/// }
/// ```
///
/// `Report<E>` takes any `E` that implements [`Error`], including a reference
/// to a trait object. A `Box<dyn Error + Send + Sync>` is not an `Error`
/// itself (the standard library does not implement the trait for it), so
/// report the error it holds by reference:
///
/// ```
/// use std::error::Error;
/// use zorvex::Report;
///
/// let boxed: Box<dyn Error + Send + Sync> = "connection reset".into();
/// assert_eq!(Report::new(&*boxed).to_string(), "connection reset");
/// ```
#[derive(Clone)]
pub struct Report<E> {
    error: E,
    pretty: bool,
    show_backtrace: bool,
}

impl<E> Report<E>
where
    E: Error,
{
    /// A report of `error` in the one-line form, without a backtrace.
    pub fn new(error: E) -> Self {
        Report {
            error,
            pretty: false,
            show_backtrace: false,
        }
    }

    /// Chooses the layout: `true` lists the sources under `Caused by:`, one
    /// per line; `false` (the default) writes everything on one line.
    #[must_use]
    pub fn pretty(mut self, pretty: bool) -> Self {
        self.pretty = pretty;
        self
    }

    /// Appends the backtrace after the chain, in either layout, after a blank
    /// line and `Stack backtrace:`, when an error of the chain provides a
    /// captured `std::backtrace::Backtrace`. The first error that provides
    /// one, from the outermost inwards, gives it.
    ///
    /// An error can provide a backtrace only where the toolchain has the
    /// error trait's `provide` API (nightly, at the time of writing) and the
    /// `std` feature is on. Elsewhere this setting changes nothing. A
    /// backtrace that was not captured (see
    /// `std::backtrace::Backtrace::capture` and `RUST_BACKTRACE`) is left
    /// out too.
    #[must_use]
    pub fn show_backtrace(mut self, show_backtrace: bool) -> Self {
        self.show_backtrace = show_backtrace;
        self
    }

    /// The error this report was made from.
    pub fn error(&self) -> &E {
        &self.error
    }

    /// Takes the error back out of the report.
    pub fn into_error(self) -> E {
        self.error
    }

    fn fmt_one_line(&self, f: &mut Formatter<'_>) -> fmt::Result {
        write!(f, "{}", self.error)?;
        let mut cause = self.error.source();
        while let Some(source) = cause {
            write!(f, ": {source}")?;
            cause = source.source();
        }
        Ok(())
    }

    fn fmt_pretty(&self, f: &mut Formatter<'_>) -> fmt::Result {
        write!(f, "{}", self.error)?;
        let Some(first) = self.error.source() else {
            return Ok(());
        };
        f.write_str("\n\nCaused by:")?;
        let numbered = first.source().is_some();
        let mut cause = Some(first);
        let mut number = 0usize;
        while let Some(source) = cause {
            if numbered {
                write!(f, "\n{number:>4}: ")?;
            } else {
                f.write_str("\n      ")?;
            }
            let mut indented = Indented {
                f,
                at_line_start: false,
            };
            write!(indented, "{source}")?;
            number += 1;
            cause = source.source();
        }
        Ok(())
    }
}

/// Writes a cause's message through to a formatter, indenting every line
/// after the first by the width of `"   0: "`, so that it stays under the
/// first. Empty lines stay empty, so the report has no trailing whitespace.
struct Indented<'a, 'b> {
    f: &'a mut Formatter<'b>,
    // A message may arrive in several pieces, and a line may begin in one
    // piece and go on in the next.
    at_line_start: bool,
}

impl Write for Indented<'_, '_> {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        for (index, line) in text.split('\n').enumerate() {
            if index > 0 {
                self.f.write_char('\n')?;
                self.at_line_start = true;
            }
            if !line.is_empty() {
                if self.at_line_start {
                    self.f.write_str("      ")?;
                    self.at_line_start = false;
                }
                self.f.write_str(line)?;
            }
        }
        Ok(())
    }
}

impl<E> Display for Report<E>
where
    E: Error,
{
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        if self.pretty {
            self.fmt_pretty(f)?;
        } else {
            self.fmt_one_line(f)?;
        }
        if self.show_backtrace {
            backtrace::write(&self.error, f)?;
        }
        Ok(())
    }
}

// `fn main() -> Result<(), Report<E>>` prints the `Err` with `Debug`, so
// `Debug` gives the same text a person reads from `Display`.
impl<E> Debug for Report<E>
where
    E: Error,
{
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        Display::fmt(self, f)
    }
}

impl<E> From<E> for Report<E>
where
    E: Error,
{
    fn from(error: E) -> Self {
        Report::new(error)
    }
}

#[cfg(all(feature = "std", zorvex_error_provide))]
mod backtrace {
    use core::error::{request_ref, Error};
    use core::fmt::{self, Formatter};
    use std::backtrace::{Backtrace, BacktraceStatus};
    use std::string::ToString;

    pub(super) fn write(error: &dyn Error, f: &mut Formatter<'_>) -> fmt::Result {
        let mut cause = Some(error);
        while let Some(error) = cause {
            if let Some(backtrace) = request_ref::<Backtrace>(error) {
                if backtrace.status() == BacktraceStatus::Captured {
                    // The backtrace's own text ends in a newline; the report
                    // does not, whatever comes last.
                    f.write_str("\n\nStack backtrace:\n")?;
                    return f.write_str(backtrace.to_string().trim_end());
                }
            }
            cause = error.source();
        }
        Ok(())
    }
}

#[cfg(not(all(feature = "std", zorvex_error_provide)))]
mod backtrace {
    use core::error::Error;
    use core::fmt::{self, Formatter};

    pub(super) fn write(_error: &dyn Error, _f: &mut Formatter<'_>) -> fmt::Result {
        Ok(())
    }
}
