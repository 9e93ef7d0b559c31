// `Report` over chains of derived errors: both layouts with no, one and
// several sources, messages that span lines, boxed trait objects in and at the
// head of the chain, the backtrace setting, and `main` returning a report.

#![cfg_attr(zorvex_error_provide, feature(error_generic_member_access))]

use std::error::Error as StdError;
use std::path::PathBuf;
use std::process::Command;

use zorvex::{Error, Report};

/// One error of a test chain; `next` is its source.
#[derive(Debug, Error)]
#[error("{message}")]
struct Link {
    message: String,
    #[source]
    next: Option<Box<Link>>,
}

fn chain(messages: &[&str]) -> Link {
    let (last, outer) = messages.split_last().expect("at least one message");
    let mut link = Link {
        message: (*last).into(),
        next: None,
    };
    for message in outer.iter().rev() {
        link = Link {
            message: (*message).into(),
            next: Some(Box::new(link)),
        };
    }
    link
}

#[test]
fn layouts() {
    struct Case {
        messages: &'static [&'static str],
        one_line: &'static str,
        pretty: &'static str,
    }
    let cases = [
        Case {
            messages: &["top"],
            one_line: "top",
            pretty: "top",
        },
        Case {
            messages: &["top", "cause"],
            one_line: "top: cause",
            pretty: "top\n\nCaused by:\n      cause",
        },
        Case {
            messages: &["top", "middle", "root"],
            one_line: "top: middle: root",
            pretty: "top\n\nCaused by:\n   0: middle\n   1: root",
        },
        // A cause's continuation lines stay under its text; blank lines get no
        // trailing spaces. The head's own lines are left as they are.
        Case {
            messages: &["top\nline", "first\n\nthird", "root"],
            one_line: "top\nline: first\n\nthird: root",
            pretty: "top\nline\n\nCaused by:\n   0: first\n\n      third\n   1: root",
        },
        Case {
            messages: &["top", "two\nlines"],
            one_line: "top: two\nlines",
            pretty: "top\n\nCaused by:\n      two\n      lines",
        },
    ];
    for case in cases {
        let report = Report::new(chain(case.messages));
        assert_eq!(report.to_string(), case.one_line, "{:?}", case.messages);
        assert_eq!(format!("{report:?}"), case.one_line, "{:?}", case.messages);
        let report = report.pretty(true);
        assert_eq!(report.to_string(), case.pretty, "{:?}", case.messages);
        assert_eq!(format!("{report:?}"), case.pretty, "{:?}", case.messages);
    }
}

#[test]
fn numbers_are_right_aligned_in_four_columns() {
    let messages: Vec<String> = (0..=11).map(|n| format!("e{n}")).collect();
    let messages: Vec<&str> = messages.iter().map(String::as_str).collect();
    let text = Report::new(chain(&messages)).pretty(true).to_string();
    let lines: Vec<&str> = text.lines().collect();
    assert_eq!(lines[3], "   0: e1");
    assert_eq!(lines[11], "   8: e9");
    assert_eq!(lines[12], "   9: e10");
    assert_eq!(lines[13], "  10: e11");
    assert_eq!(lines.len(), 14);
}

/// A message that arrives in pieces, one of them ending a line.
#[derive(Debug)]
struct Pieces;

impl std::fmt::Display for Pieces {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        f.write_str("first\n")?;
        f.write_str("second")
    }
}

impl StdError for Pieces {}

#[derive(Debug, Error)]
#[error("top")]
struct Top(#[source] Pieces);

#[test]
fn lines_split_across_pieces_are_indented() {
    assert_eq!(
        Report::new(Top(Pieces)).pretty(true).to_string(),
        "top\n\nCaused by:\n      first\n      second"
    );
}

#[derive(Debug, Error)]
#[error("request failed")]
struct RequestError {
    source: Box<dyn StdError + Send + Sync>,
}

#[test]
fn boxed_trait_objects() {
    let inner: Box<dyn StdError + Send + Sync> = Box::new(chain(&["timed out", "no route"]));
    let error = RequestError { source: inner };
    assert_eq!(
        Report::new(&error).to_string(),
        "request failed: timed out: no route"
    );

    let boxed: Box<dyn StdError + Send + Sync> = Box::new(error);
    assert_eq!(
        Report::new(&*boxed).pretty(true).to_string(),
        "request failed\n\nCaused by:\n   0: timed out\n   1: no route"
    );
    let text: Box<dyn StdError + Send + Sync> = "plain text".into();
    assert_eq!(Report::new(text.as_ref()).to_string(), "plain text");
}

#[test]
fn from_and_back() {
    let report: Report<Link> = chain(&["top", "cause"]).into();
    assert_eq!(report.error().to_string(), "top");
    assert_eq!(report.into_error().message, "top");
}

// Where no error can provide a backtrace, asking for one changes nothing.
#[cfg(not(zorvex_error_provide))]
#[test]
fn show_backtrace_without_provide_changes_nothing() {
    let report = Report::new(chain(&["top", "cause"])).show_backtrace(true);
    assert_eq!(report.to_string(), "top: cause");
    assert_eq!(
        report.pretty(true).to_string(),
        "top\n\nCaused by:\n      cause"
    );
}

#[cfg(zorvex_error_provide)]
mod backtraces {
    use std::backtrace::Backtrace;

    use zorvex::{Error, Report};

    #[derive(Debug, Error)]
    #[error("captured")]
    struct Captured {
        backtrace: Backtrace,
    }

    #[derive(Debug, Error)]
    #[error("outer")]
    struct Outer {
        source: Captured,
    }

    #[test]
    fn appended_after_the_chain() {
        let error = Outer {
            source: Captured {
                backtrace: Backtrace::force_capture(),
            },
        };
        let trace = error.source.backtrace.to_string();
        let trace = trace.trim_end();
        assert!(!trace.is_empty());

        let report = Report::new(error).show_backtrace(true);
        assert_eq!(
            report.to_string(),
            format!("outer: captured\n\nStack backtrace:\n{trace}")
        );
        assert_eq!(
            report.pretty(true).to_string(),
            format!("outer\n\nCaused by:\n      captured\n\nStack backtrace:\n{trace}")
        );
    }

    #[test]
    fn left_out_when_off_or_not_captured() {
        let captured = Captured {
            backtrace: Backtrace::force_capture(),
        };
        assert_eq!(Report::new(captured).to_string(), "captured");
        let disabled = Captured {
            backtrace: Backtrace::disabled(),
        };
        assert_eq!(
            Report::new(disabled).show_backtrace(true).to_string(),
            "captured"
        );
    }
}

/// Builds the `main_report` example with the cargo and target directory that
/// built this test, and runs it.
#[test]
fn main_returning_a_report() {
    let exe = std::env::current_exe().expect("test executable path");
    // <target>/<profile>/deps/<test executable>
    let profile_dir = exe
        .parent()
        .and_then(|deps| deps.parent())
        .expect("profile directory");
    let target_dir = profile_dir.parent().expect("target directory");
    let profile = match profile_dir.file_name().and_then(|name| name.to_str()) {
        Some("debug") => "dev",
        Some(other) => other,
        None => panic!("no profile in {}", profile_dir.display()),
    };
    let status = Command::new(env!("CARGO"))
        .args([
            "build",
            "--quiet",
            "-p",
            "zorvex",
            "--example",
            "main_report",
        ])
        .arg("--profile")
        .arg(profile)
        .arg("--manifest-path")
        .arg(PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("Cargo.toml"))
        .env("CARGO_TARGET_DIR", target_dir)
        .status()
        .expect("run cargo");
    assert!(status.success(), "building the example failed");

    let example = profile_dir
        .join("examples")
        .join(format!("main_report{}", std::env::consts::EXE_SUFFIX));
    let output = Command::new(&example).output().expect("run the example");
    assert_eq!(output.status.code(), Some(1));
    assert_eq!(String::from_utf8_lossy(&output.stdout), "");
    assert_eq!(
        String::from_utf8_lossy(&output.stderr),
        "Error: cannot load the configuration: failed to read /etc/app.toml: no such file\n"
    );
}
